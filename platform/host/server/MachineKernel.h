// The kernel a host process runs for its machine. The kernel host executable calls this; which
// kernel answers is decided by the library linked into it.
#pragma once

#include "host/common/MachineConfig.h"
#include "host/kernel/KernelServices.h"
#include "host/registry/MountedDevices.h"

#include <memory>

namespace host {

// `letters` are those the machine's registry remembers: a volume arriving, at boot or later,
// gets its own back.
std::unique_ptr<KernelServices> make_machine_kernel(const MachineLayout &layout, const MachineConfig &config,
                                                    const std::vector<RememberedLetter> &letters);

} // namespace host
