/*
 * Carries sector reads, writes and flushes to the device below as IRPs, each waited for before the
 * call returns. Reads and writes share one routine that checks the range and turns sectors into
 * byte offsets. Callers learn only whether it worked, not why it failed.
 */
#include "nt/fs/ntfs/Volume.h"

#include "nt/io/IoManager.h"

namespace nt::fs::ntfs {

bool DeviceSectors::transfer(UCHAR major, u64 first, u32 count, void *data)
{
    // The length is in bytes: 1,048,576 bytes of 512-byte sectors make 2048 sectors, so 8 sectors
    // from 2040 pass and 9 do not.
    if (!target_ || first + count > length_ / sector_size_)
        return false; // nothing is written outside the volume, nor to a device let go
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(first * sector_size_);
    IO_STATUS_BLOCK status_block{};
    PIRP irp = IoBuildSynchronousFsdRequest(major, target_, data, count * sector_size_, &offset, nullptr, &status_block);
    if (!irp)
        return false;
    return NT_SUCCESS(io::call_and_wait(target_, irp));
}

bool DeviceSectors::read_sectors(u64 first, u32 count, void *data)
{
    return transfer(IRP_MJ_READ, first, count, data);
}

bool DeviceSectors::write_sectors(u64 first, u32 count, const void *data)
{
    return transfer(IRP_MJ_WRITE, first, count, const_cast<void *>(data));
}

bool DeviceSectors::flush()
{
    if (!target_)
        return false;
    IO_STATUS_BLOCK status_block{};
    PIRP irp = IoBuildSynchronousFsdRequest(IRP_MJ_FLUSH_BUFFERS, target_, nullptr, 0, nullptr, nullptr, &status_block);
    if (!irp)
        return false;
    NTSTATUS status = io::call_and_wait(target_, irp);
    // A device that keeps no cache has nothing to flush.
    return NT_SUCCESS(status) || status == STATUS_INVALID_DEVICE_REQUEST;
}

} // namespace nt::fs::ntfs
