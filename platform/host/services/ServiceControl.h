// The service control manager's operations, with the Win32 errors Windows gives for them. The
// kernel host runs one ServiceManager for the machine; programs reach it through their port.
#pragma once

#include "base/Result.h"

#include <windef.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

template <typename T>
using WinResult = platform::Result<T, DWORD>;

// Names a manager or a service opened by one client. Zero never names one.
using ServiceHandle = std::uint32_t;

struct ServiceConfig {
    std::string name;
    std::string display_name;
    DWORD service_type = 0;
    DWORD start_type = 0;
    DWORD error_control = 0;
    std::string binary_path; // a Windows path: "C:\Program Files\Korvana\Korvdrv.sys"
};

// The fields of SERVICE_STATUS a driver service fills.
struct ServiceState {
    DWORD service_type = 0;
    DWORD current_state = 0;
    DWORD controls_accepted = 0;
    DWORD win32_exit_code = 0;
};

class ServiceControl {
public:
    virtual ~ServiceControl() = default;
    virtual WinResult<ServiceHandle> open_manager(DWORD desired_access) = 0;
    virtual WinResult<ServiceHandle> create_service(ServiceHandle manager, const ServiceConfig &config,
                                                    DWORD desired_access) = 0;
    virtual WinResult<ServiceHandle> open_service(ServiceHandle manager, std::string_view name,
                                                  DWORD desired_access) = 0;
    virtual WinResult<ServiceState> start_service(ServiceHandle service) = 0;
    virtual WinResult<ServiceState> control_service(ServiceHandle service, DWORD control) = 0;
    virtual WinResult<ServiceState> query_status(ServiceHandle service) = 0;
    // Returns ERROR_SUCCESS or the error.
    virtual DWORD delete_service(ServiceHandle service) = 0;
    virtual DWORD close_handle(ServiceHandle handle) = 0;
};

} // namespace host

// Declares every call above as an override, for a class that serves them all itself (the service
// manager, its remote view).
#define KORV_SERVICE_CONTROL_OVERRIDES                                                                                \
    ::host::WinResult<::host::ServiceHandle> open_manager(DWORD desired_access) override;                             \
    ::host::WinResult<::host::ServiceHandle> create_service(::host::ServiceHandle manager,                            \
                                                            const ::host::ServiceConfig &config,                      \
                                                            DWORD desired_access) override;                           \
    ::host::WinResult<::host::ServiceHandle> open_service(::host::ServiceHandle manager, std::string_view name,       \
                                                          DWORD desired_access) override;                             \
    ::host::WinResult<::host::ServiceState> start_service(::host::ServiceHandle service) override;                    \
    ::host::WinResult<::host::ServiceState> control_service(::host::ServiceHandle service, DWORD control) override;   \
    ::host::WinResult<::host::ServiceState> query_status(::host::ServiceHandle service) override;                     \
    DWORD delete_service(::host::ServiceHandle service) override;                                                     \
    DWORD close_handle(::host::ServiceHandle handle) override;
