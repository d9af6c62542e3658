#include "host/client/DriveWatchReceiver.h"

#include "host/broadcasts/BroadcastEvents.h"

#include <sys/socket.h>

#include <vector>

namespace host {

DriveWatchReceiver::DriveWatchReceiver(UniqueFd socket, BroadcastListener listener) : socket_(std::move(socket))
{
    reader_ = std::thread([this, listener = std::move(listener)] { receive(listener); });
}

DriveWatchReceiver::~DriveWatchReceiver()
{
    // Ends the reader's wait for the next frame; the descriptor itself stays valid until it has left.
    ::shutdown(socket_.get(), SHUT_RDWR);
    reader_.join();
}

// A frame that does not decode means the stream cannot be trusted further, so it ends the watch.
void DriveWatchReceiver::receive(const BroadcastListener &listener)
{
    using namespace wire;
    using namespace broadcasts;
    std::vector<std::byte> body;
    while (true) {
        FrameHeader header{};
        if (!read_fully(socket_.get(), std::as_writable_bytes(std::span(&header, 1))))
            return;
        auto event = check_event_header(header);
        if (!event)
            return;
        body.resize(header.body_length);
        if (!read_fully(socket_.get(), body))
            return;
        auto broadcast = decode_event(event.value(), body);
        if (!broadcast)
            return;
        listener(broadcast.value());
    }
}

} // namespace host
