// The service manager's calls as the host answers them. Handles are the client's numbers; the
// service manager's behind them are closed when the client goes.
#pragma once

#include "host/server/Endpoint.h"
#include "host/services/ServiceCalls.h"

namespace host::services {

class Stub final : public server::Endpoint {
public:
    explicit Stub(ServiceControl &services) : services_(services) {}

    KORV_SERVER_HANDLERS(KORV_SERVICE_CALLS)
    void release(std::uint64_t target) override { services_.close_handle(static_cast<ServiceHandle>(target)); }

private:
    std::optional<ServiceHandle> target(server::Caller &caller, std::uint32_t handle) const
    {
        auto found = caller.handles.find(handle, endpoint);
        return found ? std::optional<ServiceHandle>(static_cast<ServiceHandle>(*found)) : std::nullopt;
    }
    DWORD give_handle(server::Caller &caller, const WinResult<ServiceHandle> &opened, wire::Out<HandleRecord> &reply);

    ServiceControl &services_;
};

} // namespace host::services
