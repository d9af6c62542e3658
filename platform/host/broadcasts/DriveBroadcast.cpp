/*
 * Forwards the broadcasts of a BroadcastControl into one end of a socket pair and hands out the
 * other. The listener shares ownership of the sending end, so that end closes when the last copy
 * of the listener is gone.
 */
#include "host/broadcasts/DriveBroadcast.h"

#include "host/broadcasts/BroadcastEvents.h"

#include <sys/socket.h>

#include <mutex>

namespace host {
namespace {

class WatchSocket {
public:
    explicit WatchSocket(UniqueFd socket) : socket_(std::move(socket)) {}

    void send(const Broadcast &broadcast)
    {
        // One lock covers numbering and sending, so frames from several threads go out in the
        // order of their numbers, 1 first.
        std::lock_guard guard(lock_);
        if (broken_)
            return;
        auto frame = broadcasts::encode_event(broadcast, ++sequence_);
        // A frame written in part would leave the receiver's stream unreadable, so a short write
        // ends the broadcasts as surely as a failed one.
        ssize_t sent = ::send(socket_.get(), frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent != static_cast<ssize_t>(frame.size())) {
            broken_ = true;
            ::shutdown(socket_.get(), SHUT_RDWR);
        }
    }

private:
    std::mutex lock_;
    UniqueFd socket_;
    std::uint32_t sequence_ = 0;
    bool broken_ = false;
};

} // namespace

NtResult<DriveBroadcast> open_drive_broadcast(BroadcastControl &broadcasts, pid_t process)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return platform::fail(STATUS_INSUFFICIENT_RESOURCES);
    UniqueFd receiver(ends[1]);
    auto socket = std::make_shared<WatchSocket>(UniqueFd(ends[0]));
    auto watch = broadcasts.watch_broadcasts([socket, process](const Broadcast &broadcast) {
        // Pushes for other processes are dropped before they are numbered, so they leave no gap in
        // the receiver's sequence.
        if (const auto *push = std::get_if<WindowPush>(&broadcast); push && push->process != process)
            return;
        socket->send(broadcast);
    });
    if (!watch)
        return platform::fail(watch.error());
    return DriveBroadcast{std::move(watch.value()), std::move(receiver)};
}

} // namespace host
