#include "host/DriveWatchReceiver.h"

#include "host/Protocol.h"

#include <sys/socket.h>

namespace host {

DriveWatchReceiver::DriveWatchReceiver(UniqueFd socket, DriveChangeListener listener) : socket_(std::move(socket))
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
void DriveWatchReceiver::receive(const DriveChangeListener &listener)
{
    using namespace wire;
    while (true) {
        FrameHeader header{};
        if (!read_fully(socket_.get(), std::as_writable_bytes(std::span(&header, 1))) || !check_event_header(header))
            return;
        std::byte body[sizeof(DriveChangeRecord)];
        if (!read_fully(socket_.get(), body))
            return;
        auto change = decode_drive_change(body);
        if (!change)
            return;
        listener(change.value());
    }
}

} // namespace host
