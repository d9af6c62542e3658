#include "nt/fs/hostfs/HeldFolder.h"

#include "nt/fs/hostfs/HostNames.h"

#include <climits>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace nt::fs::hostfs {
namespace {

constexpr std::string_view removed_mark = " (deleted)";

} // namespace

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
    // that opened it led, by its canonical path: one look, not one for every component of the
    // path. Without that view nothing is taken to lie inside. A file removed since it was opened
    // is named with a mark after its path, which is then followed the long way, as a file
    // whose name ends like the mark may be no removed one.
    std::string view = "/proc/self/fd/" + std::to_string(fd);
    char named[PATH_MAX];
    ssize_t length = ::readlink(view.c_str(), named, sizeof named);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof named || named[0] != '/')
        return false;
    std::string_view resolved(named, static_cast<std::size_t>(length));
    if (resolved.ends_with(removed_mark))
        return resolves_inside(root, view);
    return names_inside(root, resolved);
}

} // namespace nt::fs::hostfs
