// A file descriptor that closes itself, and the full-length reads and writes a stream socket needs.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace host {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Both retry on EINTR and stop at an error or end of stream; false unless every byte moved.
bool read_fully(int fd, std::span<std::byte> into);
bool write_fully(int fd, std::span<const std::byte> from);

} // namespace host
