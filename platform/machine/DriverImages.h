// The .sys images of loaded drivers: shared objects exporting DriverEntry, each kept open while
// its driver is loaded, so that its dispatch routines stay in memory.
#pragma once

#include "nt/Kernel.h"

#include <ntddk.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace machine {

// A shared object opened with dlopen and closed when it goes.
class SharedObject {
public:
    SharedObject() = default;
    explicit SharedObject(void *library) : library_(library) {}
    SharedObject(SharedObject &&other) noexcept;
    SharedObject &operator=(SharedObject &&other) noexcept;
    SharedObject(const SharedObject &) = delete;
    SharedObject &operator=(const SharedObject &) = delete;
    ~SharedObject();

    explicit operator bool() const { return library_ != nullptr; }
    void *symbol(const char *name) const;

private:
    void *library_ = nullptr;
};

class DriverImages {
public:
    // Opens the image, finds its DriverEntry and has the kernel load the driver under `driver_name`.
    NTSTATUS load(nt::Kernel &kernel, std::u16string_view driver_name, const std::filesystem::path &image);
    // Calls the driver's unload routine and closes its image; a driver without one stays loaded.
    NTSTATUS unload(nt::Kernel &kernel, std::u16string_view driver_name);
    // Unloads every driver that can be, newest first.
    void unload_all(nt::Kernel &kernel);

private:
    struct Image {
        SharedObject library;
        PDRIVER_OBJECT driver = nullptr;
        unsigned long order = 0; // load order, for unloading newest first
    };

    std::mutex lock_; // held across DriverEntry and unload routines: one driver changes at a time
    std::map<std::u16string, Image> images_; // by upcased driver name
    unsigned long loads_ = 0;
};

} // namespace machine
