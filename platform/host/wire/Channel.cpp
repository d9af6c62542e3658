/*
 * Makes and maps a lane's shared memory, with the futex calls and descriptor passing that go with
 * it. The creating side sizes a memory file, maps it and starts the control words; a process that
 * receives the descriptor maps the same pages and leaves those words alone. A Channel owns both
 * descriptor and mapping, and is empty while base_ is null. Descriptors travel beside a message's
 * first bytes, and whatever a partial transfer leaves over follows as plain stream data.
 */
#include "host/wire/Channel.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace host {
Channel Channel::create()
{
    Channel channel;
    UniqueFd file(memfd_create("korvana-channel", MFD_CLOEXEC));
    // A memfd starts at length zero and touching mapped pages beyond the end raises SIGBUS, so the
    // size is set before mapping.
    if (!file || ftruncate(file.get(), static_cast<off_t>(channel_size)) != 0)
        return channel;
    channel = map(std::move(file));
    // The control words are constructed here and not in map, where a second mapping would reset
    // sequence numbers already in use.
    if (channel)
        new (channel.base_) ChannelControl{};
    return channel;
}

Channel Channel::map(UniqueFd file)
{
    Channel channel;
    void *base = mmap(nullptr, channel_size, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
    if (base == MAP_FAILED)
        return channel;
    // The descriptor moves into the channel only after mmap has succeeded, so a failed map returns
    // an empty channel that holds neither.
    channel.file_ = std::move(file);
    channel.base_ = static_cast<std::byte *>(base);
    return channel;
}

// Nulling the source's base_ keeps its destructor from unmapping pages that now belong to this
// object.
Channel::Channel(Channel &&other) noexcept
    : file_(std::move(other.file_)), base_(std::exchange(other.base_, nullptr))
{
}

Channel &Channel::operator=(Channel &&other) noexcept
{
    if (this != &other) {
        // The old mapping goes first, since overwriting base_ would lose the only address by which
        // it can be unmapped.
        if (base_)
            munmap(base_, channel_size);
        file_ = std::move(other.file_);
        base_ = std::exchange(other.base_, nullptr);
    }
    return *this;
}

Channel::~Channel()
{
    if (base_)
        munmap(base_, channel_size);
}

// The shared file is mapped in two processes, so the futex is a shared (not private) one.
void futex_wait(std::atomic<std::uint32_t> &word, std::uint32_t seen, std::chrono::milliseconds timeout)
{
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500,000,000 ns.
    timespec limit{static_cast<time_t>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000) * 1'000'000};
    // The kernel sleeps only if the word still equals `seen`, so a change just before the call is
    // not missed. The result is dropped; callers must read the word again to learn why they woke.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAIT, seen, &limit, nullptr, 0);
}

void futex_wake(std::atomic<std::uint32_t> &word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

bool send_with_descriptors(int socket, std::span<const std::byte> bytes, std::span<const int> descriptors)
{
    // A stream socket carries descriptors only beside at least one byte of data, and `space` has
    // room for max_passed_descriptors.
    if (bytes.empty() || descriptors.size() > max_passed_descriptors)
        return false;
    iovec part{const_cast<std::byte *>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char space[CMSG_SPACE(max_passed_descriptors * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (!descriptors.empty()) {
        message.msg_control = space;
        message.msg_controllen = CMSG_SPACE(descriptors.size() * sizeof(int));
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        // The length leaves out the trailing padding that CMSG_SPACE counts: on 64-bit Linux one
        // descriptor gives 20 here and 24 there. The receiver derives its count from this field.
        header->cmsg_len = CMSG_LEN(descriptors.size() * sizeof(int));
        std::memcpy(CMSG_DATA(header), descriptors.data(), descriptors.size() * sizeof(int));
    }
    ssize_t sent;
    do {
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent <= 0)
        return false;
    // The descriptors went with the first part, so the remainder must not carry them again.
    return write_fully(socket, bytes.subspan(static_cast<size_t>(sent)));
}

bool send_with_descriptor(int socket, std::span<const std::byte> bytes, int descriptor)
{
    return send_with_descriptors(socket, bytes, std::span(&descriptor, 1));
}

// True means that first_bytes was filled, not that descriptors came: slots without an arrival keep
// their old value, so the caller checks them.
bool receive_with_descriptors(int socket, std::span<std::byte> first_bytes, std::span<UniqueFd> descriptors)
{
    iovec part{first_bytes.data(), first_bytes.size()};
    alignas(cmsghdr) char space[CMSG_SPACE(max_passed_descriptors * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof(space);
    ssize_t got;
    do {
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    // Descriptors beyond what the caller takes are closed, not leaked.
    std::size_t taken = 0;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // With one descriptor on 64-bit Linux this is (20 - 16) / 4 = 1.
        std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            UniqueFd received(fd);
            if (taken < descriptors.size())
                descriptors[taken++] = std::move(received);
        }
    }
    return read_fully(socket, first_bytes.subspan(static_cast<size_t>(got)));
}

bool receive_with_descriptor(int socket, std::span<std::byte> first_bytes, UniqueFd &descriptor)
{
    return receive_with_descriptors(socket, first_bytes, std::span(&descriptor, 1));
}

} // namespace host
