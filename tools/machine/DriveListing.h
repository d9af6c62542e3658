// What `machine drives` shows: each letter with its type, file system, label, size and what lies
// behind it (a folder of the machine, or a disk and partition with its image), then each plugged
// disk; a disk none of whose volumes got a letter says why.
#pragma once

#include "host/kernel/KernelServices.h"
#include "host/common/MachineConfig.h"

#include <string>

namespace tools {

std::string describe_drives(host::KernelServices &kernel, const host::MachineLayout &layout,
                            const host::MachineConfig &config);

} // namespace tools
