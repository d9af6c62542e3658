#include "host/server/RequestReading.h"

#include "host/common/UniqueFd.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host::server {
namespace {

// What a header alone may make the host allocate; the buffer doubles each time it fills.
constexpr std::size_t first_body_block = 4096;
// A buffer up to this size stays with the stream for its next request.
constexpr std::size_t kept_body_capacity = 64 * 1024;

// One read that may wait as long as the stream's pause limit; the bytes read, 0 at the end of
// the stream, negative on an error or a pause past the limit.
ssize_t read_some(int fd, std::byte *into, std::size_t size)
{
    ssize_t got;
    do {
        got = ::read(fd, into, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

void limit_request_pauses(int fd, std::chrono::milliseconds pause)
{
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(pause).count();
    timeval limit{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

bool read_request_header(int fd, wire::FrameHeader &header)
{
    auto bytes = std::as_writable_bytes(std::span(&header, 1));
    ssize_t got;
    // A pause past the limit before the first byte is a client with nothing to ask yet.
    do {
        got = read_some(fd, bytes.data(), bytes.size());
    } while (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    if (got <= 0)
        return false;
    return read_fully(fd, bytes.subspan(static_cast<std::size_t>(got)));
}

bool read_request_body(int fd, std::uint32_t length, base::WipedBytes &body)
{
    body.clear();
    std::size_t filled = 0;
    while (filled < length) {
        if (filled == body.size())
            body.resize(std::min<std::size_t>(length, std::max(first_body_block, 2 * body.size())));
        ssize_t got = read_some(fd, body.data() + filled, body.size() - filled);
        if (got <= 0)
            return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

void release_request_body(base::WipedBytes &body)
{
    if (body.capacity() > kept_body_capacity)
        base::WipedBytes().swap(body);
}

} // namespace host::server
