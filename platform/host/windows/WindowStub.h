// The window station as the host serves it to every process of the session. A process that has
// joined leaves the station when its session ends, whatever became of it; its mutex handles are
// closed with its other handles.
#pragma once

#include "host/server/Endpoint.h"
#include "host/windows/WindowCalls.h"
#include "host/windows/WindowStation.h"

namespace host::windows {

class Stub final : public server::Endpoint {
public:
    explicit Stub(WindowStation &station) : station_(station) {}

    KORV_SERVER_HANDLERS(KORV_WINDOWS_CALLS)
    void release(std::uint64_t target) override;

private:
    std::optional<std::uint64_t> mutex_of(server::Caller &caller, std::uint32_t handle) const;

    WindowStation &station_;
};

} // namespace host::windows
