// The shared memory of a thread's lane, for the calls of files (wire::Path::memory). A round trip over the socket costs two
// sleeps and wake-ups; through shared memory the two sides hand a request and its reply over by
// sequence numbers, each waiting a short while spinning before it sleeps (the host in poll on
// the socket, the client on a futex). Frames in the lane are the protocol's own frames.
//
// Layout of the shared file: the control words, each on its own cache line, then the request
// area, then the reply area.
#pragma once

#include "base/Spin.h"
#include "host/wire/Frame.h"
#include "host/common/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

struct ChannelControl {
    alignas(64) std::atomic<std::uint32_t> request_sequence;
    alignas(64) std::atomic<std::uint32_t> reply_sequence;
    // Set by a side about to sleep; the other side then wakes it (doorbell frame or futex).
    alignas(64) std::atomic<std::uint32_t> host_sleeping;
    alignas(64) std::atomic<std::uint32_t> client_sleeping;
    // Set by the client before it sends a frame on the socket, so that a host spinning on the lane
    // turns to the socket at once.
    alignas(64) std::atomic<std::uint32_t> socket_frame_pending;
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

constexpr std::size_t channel_control_size = 4096;
// Room for a call's record beside the data it carries.
constexpr std::size_t channel_record_room = 256;
constexpr std::size_t channel_request_size = sizeof(wire::FrameHeader) + channel_record_room + wire::max_transfer;
constexpr std::size_t channel_reply_size = sizeof(wire::FrameHeader) + channel_record_room + wire::max_transfer;
constexpr std::size_t channel_size = channel_control_size + channel_request_size + channel_reply_size;
static_assert(sizeof(ChannelControl) <= channel_control_size);

// How long a side spins for the other before it sleeps: longer than a hand-over between the two
// takes, so a stream of transfers does not pay for a wake-up between one request and the next,
// but shorter than the driver takes to decrypt max_transfer bytes. A client whose last reply
// took longer than this waits for the next asleep at once: spinning through a volume's cipher
// would keep a core busy for a wake-up that costs a few per cent of the wait.
constexpr auto channel_spin_time = std::chrono::microseconds(200);

class Channel {
public:
    // Makes the shared file (the host side); an empty channel when that fails.
    static Channel create();
    // Maps a shared file received from the host.
    static Channel map(UniqueFd file);

    Channel() = default;
    Channel(Channel &&other) noexcept;
    Channel &operator=(Channel &&other) noexcept;
    ~Channel();

    explicit operator bool() const { return base_ != nullptr; }
    int file() const { return file_.get(); }
    ChannelControl &control() { return *reinterpret_cast<ChannelControl *>(base_); }
    std::span<std::byte> request_area() { return {base_ + channel_control_size, channel_request_size}; }
    std::span<std::byte> reply_area() { return {base_ + channel_control_size + channel_request_size, channel_reply_size}; }

private:
    UniqueFd file_;
    std::byte *base_ = nullptr;
};

// Spins until `ready()` or the spin time is over; whether it became ready.
template <typename Ready>
bool spin_until(Ready ready)
{
    return base::spin_until(std::chrono::steady_clock::now() + channel_spin_time, ready);
}
// Sleeps until `word` differs from `seen`, a wake, or `timeout`, whichever comes first.
void futex_wait(std::atomic<std::uint32_t> &word, std::uint32_t seen, std::chrono::milliseconds timeout);
void futex_wake(std::atomic<std::uint32_t> &word);

// Sending and receiving descriptors with the first byte of a frame: a lane's socket and shared
// file, a watch's socket.
constexpr std::size_t max_passed_descriptors = 2;
bool send_with_descriptors(int socket, std::span<const std::byte> bytes, std::span<const int> descriptors);
bool receive_with_descriptors(int socket, std::span<std::byte> first_bytes, std::span<UniqueFd> descriptors);
bool send_with_descriptor(int socket, std::span<const std::byte> bytes, int descriptor);
bool receive_with_descriptor(int socket, std::span<std::byte> first_bytes, UniqueFd &descriptor);

} // namespace host
