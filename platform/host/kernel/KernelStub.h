// The kernel's calls as the host answers them, over the machine's kernel. Handles are the
// client's numbers (server/Handles.h); the kernel's behind them are closed when the client goes.
#pragma once

#include "host/kernel/KernelCalls.h"
#include "host/server/Endpoint.h"

namespace host::kernel {

class Stub final : public server::Endpoint {
public:
    explicit Stub(KernelServices &kernel) : kernel_(kernel) {}

    KORV_SERVER_HANDLERS(KORV_KERNEL_CALLS)
    void release(std::uint64_t target) override { kernel_.close(target); }
    bool for_administrators(std::uint8_t call) const override;

private:
    std::optional<KernelHandle> target(server::Caller &caller, std::uint32_t handle) const
    {
        return caller.handles.find(handle, endpoint);
    }
    NTSTATUS give_control(ControlResult result, std::uint32_t output_length, wire::Out<ControlOutput> &reply);

    KernelServices &kernel_;
};

} // namespace host::kernel
