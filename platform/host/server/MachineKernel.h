// The kernel a host process runs for its machine. The kernel host executable calls this; which
// kernel answers is decided by the library linked into it.
#pragma once

#include "host/kernel/KernelServices.h"
#include "host/common/MachineConfig.h"

#include <memory>

namespace host {

std::unique_ptr<KernelServices> make_machine_kernel(const MachineLayout &layout, const MachineConfig &config);

} // namespace host
