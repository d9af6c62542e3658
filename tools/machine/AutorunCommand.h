// `machine ui autorun X: [VERB]`: the entries a shell offers from the drive's autorun.inf, listed,
// or the one of VERB ("default" for the default) started as the shell starts it: the program
// relative to the drive's root, the root its current directory.
#pragma once

#include "host/client/RemoteKernel.h"
#include "host/common/MachineConfig.h"

#include <string>
#include <vector>

namespace tools {

// The exit status.
int run_autorun_command(host::RemoteKernel &kernel, const host::MachineLayout &layout,
                        const host::MachineConfig &config, const std::vector<std::string> &operands);

} // namespace tools
