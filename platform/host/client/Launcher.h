// Reaching a machine's kernel host: connect to its socket, and when no host is running, start
// one first. The first program that needs the machine starts it; a lock in run/ makes sure two
// programs starting at once end up with one host.
#pragma once

#include "base/Result.h"
#include "host/common/UniqueFd.h"

#include <filesystem>
#include <string>

namespace host {

// The host executable: $KORVANA_KERNEL_HOST when set, else the one built with this library.
std::string kernel_host_executable();

// Connects without starting anything. The host must be a process of this program's user: a
// socket another user planted is left before a word is sent to it, with the error saying so. The
// descriptor is empty when no host listens.
platform::Result<UniqueFd, std::string> connect_to_own_host(const std::filesystem::path &machine);
// The same with the refusal's words dropped: an empty descriptor when no host of this user listens.
UniqueFd connect_to_host(const std::filesystem::path &machine);
// The same on the owner's socket: the connection of the one who runs the machine, not of a program in it.
UniqueFd connect_as_owner(const std::filesystem::path &machine);

struct HostConnection {
    UniqueFd socket;
    // What the host wrote to the machine's log while it started (a damaged hive it set aside, a
    // disk it could not plug); empty when it was running already.
    std::string start_log;
};
// When the host cannot start, the error holds what it logged about why. A machine folder another
// user owns or may write in is refused before anything is started or sent.
platform::Result<HostConnection, std::string> connect_or_start_host(const std::filesystem::path &machine);

} // namespace host
