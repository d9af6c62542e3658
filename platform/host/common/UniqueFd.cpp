#include "host/common/UniqueFd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace host {

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

bool read_fully(int fd, std::span<std::byte> into)
{
    size_t done = 0;
    while (done < into.size()) {
        ssize_t got = ::read(fd, into.data() + done, into.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool write_fully(int fd, std::span<const std::byte> from)
{
    size_t done = 0;
    while (done < from.size()) {
        // MSG_NOSIGNAL: a peer that went away is an error to handle, not a signal that kills us.
        ssize_t put = ::send(fd, from.data() + done, from.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

} // namespace host
