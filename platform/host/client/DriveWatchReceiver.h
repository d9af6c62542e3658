// The client's side of a watch socket: a thread of its own reads the host's event frames and
// tells the listener of each broadcast, until the watch goes or the host ends the stream.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/common/UniqueFd.h"

#include <thread>

namespace host {

class DriveWatchReceiver final : public DriveWatch {
public:
    DriveWatchReceiver(UniqueFd socket, BroadcastListener listener);
    ~DriveWatchReceiver() override;

private:
    void receive(const BroadcastListener &listener);

    UniqueFd socket_;
    std::thread reader_;
};

} // namespace host
