// The registry's calls as the host answers them. A predefined key's number stands for itself;
// other handles are the client's numbers, whose keys are closed when the client goes.
#pragma once

#include "host/registry/RegistryCalls.h"
#include "host/server/Endpoint.h"

namespace host::registry {

class Stub final : public server::Endpoint {
public:
    explicit Stub(RegistryControl &registry) : registry_(registry) {}

    KORV_SERVER_HANDLERS(KORV_REGISTRY_CALLS)
    void release(std::uint64_t target) override { registry_.close_key(static_cast<RegistryHandle>(target)); }

private:
    // The registry's key for a client's handle; zero when it names none.
    RegistryHandle key(server::Caller &caller, std::uint32_t handle) const;

    RegistryControl &registry_;
};

} // namespace host::registry
