// The broadcasts as the host passes them on to every watch of every session.
#pragma once

#include "host/broadcasts/BroadcastCalls.h"
#include "host/server/Endpoint.h"

namespace host::broadcasts {

class Stub final : public server::Endpoint {
public:
    explicit Stub(BroadcastControl &broadcasts) : broadcasts_(broadcasts) {}

    KORV_SERVER_HANDLERS(KORV_BROADCAST_CALLS)
    // A broadcast holds no handle.
    void release(std::uint64_t) override {}

private:
    BroadcastControl &broadcasts_;
};

} // namespace host::broadcasts
