// The machine's service database of driver services, over the kernel's driver loading. One lives
// in the kernel host; a test process may run one over an in-process kernel.
#pragma once

#include "host/kernel/KernelServices.h"
#include "host/services/ServiceControl.h"

#include <map>
#include <mutex>
#include <string>

namespace host {

class ServiceManager final : public ServiceControl {
public:
    // `administrator`: whether the logged-on user of the machine is one; others may only look.
    ServiceManager(KernelServices &kernel, bool administrator);

    KORV_SERVICE_CONTROL_OVERRIDES

private:
    struct Service {
        ServiceConfig config;
        bool running = false;
        bool marked_for_delete = false;
        int open_handles = 0;
    };
    struct OpenHandle {
        std::string service_key; // empty for a manager handle
        DWORD granted = 0;
    };

    WinResult<OpenHandle *> find_service_handle(ServiceHandle handle, DWORD needed);
    ServiceHandle insert_handle(OpenHandle handle);
    // A deleted service leaves the database once it is stopped and its last handle is closed.
    void forget_if_done(const std::string &key);
    static ServiceState state_of(const Service &service);

    KernelServices &kernel_;
    const bool administrator_;
    std::mutex lock_;
    std::map<std::string, Service> services_; // by upper-cased name: names are case-insensitive
    std::map<ServiceHandle, OpenHandle> handles_;
    ServiceHandle next_handle_ = 1;
};

} // namespace host
