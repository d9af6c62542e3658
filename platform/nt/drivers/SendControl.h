#pragma once

#include "nt/Result.h"

#include <ntddk.h>

#include <string_view>

namespace nt::drivers {

// A synchronous device control from one built-in driver to another device, as a driver builds it;
// gives the final status, with the bytes answered in *information.
NTSTATUS send_control(PDEVICE_OBJECT device, PFILE_OBJECT file, ULONG code, const void *input, ULONG input_length,
                      void *output, ULONG output_length, ULONG_PTR *information = nullptr);

// The device behind a name, opened for attributes only (no file system is mounted for it), with
// the file object that keeps it; both are released when the value goes.
class OpenDevice {
public:
    static Result<OpenDevice> open(std::u16string_view name);
    OpenDevice(OpenDevice &&other) noexcept;
    OpenDevice &operator=(OpenDevice &&) = delete;
    OpenDevice(const OpenDevice &) = delete;
    ~OpenDevice();

    PDEVICE_OBJECT device() const { return device_; }
    PFILE_OBJECT file() const { return file_; }

private:
    OpenDevice(PFILE_OBJECT file, PDEVICE_OBJECT device) : file_(file), device_(device) {}
    PFILE_OBJECT file_ = nullptr;
    PDEVICE_OBJECT device_ = nullptr;
};

} // namespace nt::drivers
