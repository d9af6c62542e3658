/*
 * Gives positioned reads and writes on a host file that serves as a disk's medium. open settles
 * the descriptor, size and write access once; moves hand the descriptor on, so that one object
 * owns it, and close or the destructor releases it.
 */
#include "nt/drivers/disk/DiskImage.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nt::drivers::disk {

Result<DiskImage> DiskImage::open(const std::filesystem::path &path)
{
    bool read_only = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // EPERM: an immutable image, which can still be read.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        read_only = true;
    }
    // errno here belongs to the last open tried, the read-only one if the first was refused.
    if (fd < 0)
        return fail(errno == ENOENT ? STATUS_OBJECT_NAME_NOT_FOUND : STATUS_ACCESS_DENIED);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(STATUS_INVALID_PARAMETER);
    }
    return DiskImage(fd, static_cast<std::uint64_t>(status.st_size), read_only);
}

// The source is left with -1, so its destructor does not close the descriptor now owned here.
DiskImage::DiskImage(DiskImage &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), read_only_(other.read_only_)
{
}

DiskImage &DiskImage::operator=(DiskImage &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        read_only_ = other.read_only_;
    }
    return *this;
}

DiskImage::~DiskImage()
{
    close();
}

void DiskImage::close()
{
    // Resetting to -1 makes a second close, or the destructor after it, do nothing.
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

Result<void> DiskImage::read(std::uint64_t offset, std::span<std::byte> into) const
{
    std::size_t done = 0;
    while (done < into.size()) {
        // pread takes its own offset and leaves the file position alone, so concurrent transfers
        // can share the descriptor. Short reads continue where they stopped.
        ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the span was filled, which counts as an error.
        if (n <= 0)
            return fail(STATUS_DEVICE_DATA_ERROR);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> DiskImage::write(std::uint64_t offset, std::span<const std::byte> from) const
{
    if (read_only_)
        return fail(STATUS_MEDIA_WRITE_PROTECTED);
    std::size_t done = 0;
    while (done < from.size()) {
        ssize_t n = ::pwrite(fd_, from.data() + done, from.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A full host can show up even inside the image's size, when a sparse file needs new
        // blocks.
        if (n <= 0)
            return fail(errno == ENOSPC ? STATUS_DISK_FULL : STATUS_DEVICE_DATA_ERROR);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace nt::drivers::disk
