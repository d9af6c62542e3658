// The host's side of a watch socket: the kernel's drive changes and the broadcasts of programs
// written to a client as event frames. The host never waits for a receiver: one that has gone or stopped reading until its
// socket is full loses the rest of its broadcasts (its end is shut down, so it learns that), and
// the host and every other receiver go on as before.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/common/UniqueFd.h"

#include <sys/types.h>

#include <memory>

namespace host {

struct DriveBroadcast {
    std::unique_ptr<DriveWatch> watch; // the host keeps it; broadcasts stop when it goes
    UniqueFd receiver;                 // the client's end, for passing with the reply
};

// The watch of a session of `process`: it hears every broadcast and the window pushes meant for that process.
NtResult<DriveBroadcast> open_drive_broadcast(BroadcastControl &broadcasts, pid_t process);

} // namespace host
