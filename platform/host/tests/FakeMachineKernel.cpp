// The kernel the host runs until the machine's real kernel is plugged in behind KernelServices.
#include "FakeKernel.h"

#include "host/server/MachineKernel.h"

namespace host {

// The fake gives no letters to disks, so it has none to remember.
std::unique_ptr<KernelServices> make_machine_kernel(const MachineLayout &layout, const MachineConfig &config,
                                                    const std::vector<RememberedLetter> &)
{
    return std::make_unique<testing::FakeKernel>(layout, config);
}

} // namespace host
