// A machine is its owner's, the user its kernel host runs as: no one else may reach the host, no
// one else may have planted the host a program reaches, and no one else may write in the folders
// that hold its secrets and its socket.
#pragma once

#include "host/common/MachineConfig.h"

#include <sys/socket.h>

#include <optional>
#include <string>

namespace host {

// The process at the other end of a connected Unix socket, as the kernel vouches for it.
std::optional<ucred> peer_of(int socket);
// Why the machine may not be trusted with its owner's secrets, in one line: its folder or its run/
// folder belongs to another user, or others may write in it. Nothing when it is sound.
std::optional<std::string> unsound_machine_folder(const MachineLayout &layout);

} // namespace host
