#include "nt/fs/hostfs/HeldFolder.h"

#include "nt/fs/hostfs/HostNames.h"

#include <fcntl.h>
#include <unistd.h>

namespace nt::fs::hostfs {

HostDescriptor &HostDescriptor::operator=(HostDescriptor &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

HostDescriptor::~HostDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HeldFolder hold_folder_of(const std::string &root, const std::string &path)
{
    std::size_t slash = path.rfind('/');
    bool is_root = path == root; // the root has no folder inside itself: it is held as "."
    std::string folder = is_root ? root : slash == 0 ? std::string("/") : path.substr(0, slash);
    HostDescriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held && !opened_inside(root, held.get()))
        held = HostDescriptor();
    return {std::move(held), is_root ? std::string(".") : path.substr(slash + 1)};
}

bool opened_inside(const std::string &root, int fd)
{
    // The process's view of its own descriptors names the file as it is now, wherever the path
    // that opened it led; without that view nothing is taken to lie inside.
    return lies_inside(root, "/proc/self/fd/" + std::to_string(fd));
}

} // namespace nt::fs::hostfs
