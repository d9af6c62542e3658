// The scratch images a format makes of a whole volume, before it writes them through the device:
// they hold what the volume will hold, so they are made in the machine's own 0700 tmp/ folder,
// never in a temporary folder others can read. The process making one keeps it locked while it
// lives, so one a killed format left behind is told from one in use and removed at the next start.
#pragma once

#include "host/common/MachineConfig.h"
#include "host/common/UniqueFd.h"

#include <filesystem>

namespace host {

struct ScratchFile {
    std::filesystem::path path;
    UniqueFd file; // 0600, locked by this process until closed
};

// A new empty scratch file; an empty descriptor with errno set when none could be made.
ScratchFile make_scratch_file(const MachineLayout &layout);
// Removes those whose making process has gone.
void remove_stale_scratch_files(const MachineLayout &layout);

} // namespace host
