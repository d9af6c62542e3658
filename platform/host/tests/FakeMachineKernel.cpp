// The kernel the host runs until the machine's real kernel is plugged in behind KernelServices.
#include "FakeKernel.h"

#include "host/server/MachineKernel.h"

namespace host {

std::unique_ptr<KernelServices> make_machine_kernel(const MachineLayout &layout, const MachineConfig &config)
{
    return std::make_unique<testing::FakeKernel>(layout, config);
}

} // namespace host
