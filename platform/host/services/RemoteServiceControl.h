// The machine's service manager as a program sees it through the host.
#pragma once

#include "host/services/ServiceProxy.h"

namespace host {

class RemoteServiceControl : public ServiceControl {
public:
    explicit RemoteServiceControl(client::Connection &connection) : proxy_(connection) {}

    WinResult<ServiceHandle> open_manager(DWORD desired_access) override;
    WinResult<ServiceHandle> create_service(ServiceHandle manager, const ServiceConfig &config,
                                            DWORD desired_access) override;
    WinResult<ServiceHandle> open_service(ServiceHandle manager, std::string_view name,
                                          DWORD desired_access) override;
    WinResult<ServiceState> start_service(ServiceHandle service) override;
    WinResult<ServiceState> control_service(ServiceHandle service, DWORD control) override;
    WinResult<ServiceState> query_status(ServiceHandle service) override;
    DWORD delete_service(ServiceHandle service) override;
    DWORD close_handle(ServiceHandle handle) override;

private:
    services::Proxy proxy_;
};

} // namespace host
