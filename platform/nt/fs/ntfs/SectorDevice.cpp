/*
 * Lets libntfs-3g use a kernel volume as if it were a Unix block device. The table at the end
 * hands the library one function per device operation; each finds its volume's SectorChannel
 * through d_private, so the functions share no state between volumes. Reads and writes all end in
 * transfer, which turns byte ranges into sector requests, the positioned forms directly and the
 * plain ones with the channel's position. Failures come back as -1 with errno set, as the library
 * expects of system calls.
 */
#include "nt/fs/ntfs/SectorDevice.h"

#include "nt/fs/ntfs/Ntfs3g.h"

#include <fcntl.h>
#include <linux/fs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nt::fs::ntfs::lib {
namespace {

SectorChannel &channel_of(ntfs_device *dev)
{
    return *static_cast<SectorChannel *>(dev->d_private);
}

int open_device(ntfs_device *dev, int flags)
{
    SectorChannel &channel = channel_of(dev);
    channel.position = 0;
    // transfer reads partial sectors into this buffer, so it must have its full size before the
    // first read or write.
    channel.sector.assign(channel.device.sector_size(), 0);
    NDevSetOpen(dev);
    if ((flags & O_ACCMODE) == O_RDONLY)
        NDevSetReadOnly(dev);
    return 0;
}

int close_device(ntfs_device *dev)
{
    NDevClearOpen(dev);
    return channel_of(dev).device.flush() ? 0 : (errno = EIO, -1);
}

// Whole sectors go straight through; a request that begins or ends inside a sector reads that
// sector, and a write puts it back changed.
s64 transfer(ntfs_device *dev, void *buffer, s64 count, s64 offset, bool write)
{
    SectorChannel &channel = channel_of(dev);
    BlockDevice &device = channel.device;
    const std::uint64_t sector_size = device.sector_size();
    if (offset < 0 || count < 0) {
        errno = EINVAL;
        return -1;
    }
    // Clipped to the device's length, so a request across the end moves fewer bytes and one that
    // starts at or past the end returns 0 without an error.
    std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(count),
                                                device.length());
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    std::uint64_t at = static_cast<std::uint64_t>(offset);
    while (at < end) {
        std::uint64_t first = at / sector_size;
        std::uint64_t in_sector = at % sector_size;
        std::uint64_t left = end - at;
        bool moved = false;
        std::uint64_t piece = 0;
        // With 512-byte sectors, 1000 bytes at offset 500 go as 12 bytes out of sector 0, sector 1
        // whole, and 476 bytes out of sector 2.
        if (in_sector == 0 && left >= sector_size) {
            constexpr std::uint64_t max_sectors_per_request = 128;
            std::uint64_t sectors = std::min(left / sector_size, max_sectors_per_request);
            piece = sectors * sector_size;
            auto count_of = static_cast<std::uint32_t>(sectors);
            moved = write ? device.write_sectors(first, count_of, bytes) : device.read_sectors(first, count_of, bytes);
        } else {
            piece = std::min(left, sector_size - in_sector);
            // Read for a write too: the bytes of the sector outside the request must go back as
            // they were.
            moved = device.read_sectors(first, 1, channel.sector.data());
            if (moved && write) {
                std::memcpy(channel.sector.data() + in_sector, bytes, piece);
                moved = device.write_sectors(first, 1, channel.sector.data());
            } else if (moved) {
                std::memcpy(bytes, channel.sector.data() + in_sector, piece);
            }
        }
        // A failure on the first piece is an error; after that, the bytes already moved are
        // returned as a short count.
        if (!moved) {
            if (at == static_cast<std::uint64_t>(offset)) {
                errno = EIO;
                return -1;
            }
            break;
        }
        at += piece;
        bytes += piece;
    }
    return static_cast<s64>(at - static_cast<std::uint64_t>(offset));
}

s64 pread_device(ntfs_device *dev, void *buffer, s64 count, s64 offset)
{
    return transfer(dev, buffer, count, offset, false);
}

s64 pwrite_device(ntfs_device *dev, const void *buffer, s64 count, s64 offset)
{
    if (NDevReadOnly(dev)) {
        errno = EROFS;
        return -1;
    }
    // Marked before anything is written, so that a write failing halfway still leaves the device
    // dirty until a sync succeeds.
    NDevSetDirty(dev);
    // The const can go because transfer reads from the buffer, and doesn't change it, when write
    // is true.
    return transfer(dev, const_cast<void *>(buffer), count, offset, true);
}

s64 seek_device(ntfs_device *dev, s64 offset, int whence)
{
    SectorChannel &channel = channel_of(dev);
    switch (whence) {
    case SEEK_SET:
        channel.position = offset;
        break;
    case SEEK_CUR:
        channel.position += offset;
        break;
    case SEEK_END:
        channel.position = static_cast<s64>(channel.device.length()) + offset;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    return channel.position;
}

s64 read_device(ntfs_device *dev, void *buffer, s64 count)
{
    s64 done = pread_device(dev, buffer, count, channel_of(dev).position);
    // Moves by what was really transferred: a short count advances that far, and an error leaves
    // the position alone.
    if (done > 0)
        channel_of(dev).position += done;
    return done;
}

s64 write_device(ntfs_device *dev, const void *buffer, s64 count)
{
    s64 done = pwrite_device(dev, buffer, count, channel_of(dev).position);
    if (done > 0)
        channel_of(dev).position += done;
    return done;
}

int sync_device(ntfs_device *dev)
{
    if (!channel_of(dev).device.flush()) {
        errno = EIO;
        return -1;
    }
    // Cleared after the flush has succeeded; a failed one leaves the device dirty.
    NDevClearDirty(dev);
    return 0;
}

// A block device of the volume's size, as libntfs-3g asks of what it mounts.
int stat_device(ntfs_device *dev, struct stat *buffer)
{
    std::memset(buffer, 0, sizeof *buffer);
    buffer->st_mode = S_IFBLK;
    buffer->st_size = static_cast<off_t>(channel_of(dev).device.length());
    buffer->st_blksize = static_cast<blksize_t>(channel_of(dev).device.sector_size());
    return 0;
}

int ioctl_device(ntfs_device *dev, unsigned long request, void *argument)
{
    BlockDevice &device = channel_of(dev).device;
    switch (request) {
    case BLKGETSIZE64:
        *static_cast<std::uint64_t *>(argument) = device.length();
        return 0;
    // This request counts in units of 512 bytes whatever the sector size: 1 MiB on 4096-byte
    // sectors is still 2048.
    case BLKGETSIZE:
        *static_cast<unsigned long *>(argument) = static_cast<unsigned long>(device.length() / 512);
        return 0;
    case BLKSSZGET:
        *static_cast<int *>(argument) = static_cast<int>(device.sector_size());
        return 0;
    // ENOTTY is the usual errno for a request that a device doesn't know.
    default:
        errno = ENOTTY;
        return -1;
    }
}

ntfs_device_operations operations{
    .open = open_device,
    .close = close_device,
    .seek = seek_device,
    .read = read_device,
    .write = write_device,
    .pread = pread_device,
    .pwrite = pwrite_device,
    .sync = sync_device,
    .stat = stat_device,
    .ioctl = ioctl_device,
};

} // namespace

ntfs_device_operations &sector_operations()
{
    return operations;
}

} // namespace nt::fs::ntfs::lib
