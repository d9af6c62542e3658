#pragma once

#include <string>
#include <utility>

namespace nt::fs::hostfs {

// A descriptor of the host that closes itself.
class HostDescriptor {
public:
    HostDescriptor() = default;
    explicit HostDescriptor(int fd) : fd_(fd) {}
    HostDescriptor(HostDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HostDescriptor &operator=(HostDescriptor &&other) noexcept;
    HostDescriptor(const HostDescriptor &) = delete;
    HostDescriptor &operator=(const HostDescriptor &) = delete;
    ~HostDescriptor();

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The folder a host path is in, held open, and the path's last name: what the host then does
// with the name it does in that folder alone, so a folder of the path swapped for a link after it
// was checked cannot carry the call somewhere else.
struct HeldFolder {
    HostDescriptor folder; // none when the folder could not be opened or lies outside the root
    std::string name;
};
HeldFolder hold_folder_of(const std::string &root, const std::string &path);

// Whether what a descriptor has open lies inside the root, by the path the host knows it under.
bool opened_inside(const std::string &root, int fd);

} // namespace nt::fs::hostfs
