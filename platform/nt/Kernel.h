#pragma once

#include "nt/Result.h"
#include "nt/io/IoManager.h"
#include "nt/ob/HandleTable.h"
#include "nt/ob/Namespace.h"
#include "nt/ps/ThreadRegistry.h"

#include <ntddk.h>

#include <mutex>
#include <string_view>
#include <vector>

namespace nt {

// The kernel of one machine: its object namespace, handle table, drivers, file systems and system
// threads. One kernel lives in a process at a time; the Windows-facing calls reach it through
// Kernel::current(). Destroying it unloads the drivers, waits for every system thread and frees
// every object, so each test can start from a fresh one.
class Kernel {
public:
    Kernel();
    ~Kernel();
    Kernel(const Kernel &) = delete;
    Kernel &operator=(const Kernel &) = delete;

    static Kernel &current();

    // Creates the driver object (object_name such as "\Driver\Korvdrv") and calls its entry point.
    Result<PDRIVER_OBJECT> load_driver(std::u16string_view object_name, PDRIVER_INITIALIZE entry);
    // Calls the driver's unload routine; a driver without one cannot be unloaded.
    Result<void> unload_driver(PDRIVER_OBJECT driver);

    // Sends IRP_MJ_SHUTDOWN to every device registered for the shutdown notification.
    void shutdown();

    ob::Namespace &names() { return names_; }
    ob::HandleTable &handles() { return handles_; }
    io::IoManager &io() { return io_; }
    ps::ThreadRegistry &threads() { return threads_; }

private:
    ob::Namespace names_;
    ob::HandleTable handles_;
    io::IoManager io_;
    ps::ThreadRegistry threads_;
    std::mutex drivers_lock_;
    std::vector<PDRIVER_OBJECT> drivers_; // loaded drivers, each referenced, in load order
};

} // namespace nt
