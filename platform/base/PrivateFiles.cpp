#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int open_private_file(const std::filesystem::path &path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, private_file_mode);
    if (fd >= 0 && ::fchmod(fd, private_file_mode) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool write_private_file(const std::filesystem::path &path, std::string_view content)
{
    int fd = open_private_file(path, O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t put = ::write(fd, content.data() + done, content.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    bool whole = done == content.size();
    int error = errno;
    bool closed = ::close(fd) == 0;
    if (!whole)
        errno = error;
    return whole && closed;
}

int make_private_folder(const std::filesystem::path &path)
{
    if (::mkdir(path.c_str(), private_folder_mode) != 0)
        return -1;
    return ::chmod(path.c_str(), private_folder_mode);
}

bool make_private_folders(const std::filesystem::path &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    std::filesystem::path parent = path.parent_path();
    if (parent != path && !parent.empty() && !make_private_folders(parent))
        return false;
    // Another process making the same machine at the same moment may have won the race.
    return make_private_folder(path) == 0 || (errno == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

} // namespace platform
