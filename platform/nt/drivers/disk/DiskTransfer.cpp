/*
 * Completes IRPs for the driver and carries out sector reads and writes. transfer checks the
 * disk's state, then the range, then write access, and only then fetches the buffer and moves data
 * between it and the image.
 */
#include "nt/drivers/disk/Disk.h"

#include "nt/drivers/IrpBuffer.h"
#include "nt/drivers/disk/PartitionTable.h"

#include <mutex>
#include <span>

namespace nt::drivers::disk {

// The status is returned as well, so a dispatch routine can finish with it without reading the
// IRP, which is gone after IoCompleteRequest.
NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, NT_SUCCESS(status) ? IO_DISK_INCREMENT : IO_NO_INCREMENT);
    return status;
}

// Whole sectors within the unit, as the disk's own driver takes them.
NTSTATUS transfer(Unit &unit, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    bool read = stack->MajorFunction == IRP_MJ_READ;
    ULONG length = stack->Parameters.Read.Length;
    LONGLONG offset = stack->Parameters.Read.ByteOffset.QuadPart;
    Disk &disk = *unit.disk;
    // Held until the transfer ends, so an eject, which needs the lock exclusively, waits for it.
    std::shared_lock media(disk.media_lock);
    if (!disk.present)
        return complete(irp, STATUS_NO_SUCH_DEVICE);
    if (disk.ejected)
        return complete(irp, STATUS_NO_MEDIA_IN_DEVICE);
    // The sign is checked before the cast, and the sum is 64-bit so it cannot wrap. In a
    // 1048576-byte unit, 512 bytes at 1048064 fit; 1024 are refused whole, not shortened.
    if (offset < 0 || offset % sector_size || length % sector_size ||
        static_cast<std::uint64_t>(offset) + length > unit.length)
        return complete(irp, STATUS_INVALID_PARAMETER);
    if (length == 0)
        return complete(irp, STATUS_SUCCESS);
    if (!read && disk.image.read_only())
        return complete(irp, STATUS_MEDIA_WRITE_PROTECTED);
    auto *data = static_cast<std::byte *>(transfer_buffer_of(irp));
    if (!data)
        return complete(irp, STATUS_INSUFFICIENT_RESOURCES);
    std::uint64_t at = unit.offset + static_cast<std::uint64_t>(offset);
    Result<void> done = read ? disk.image.read(at, std::span(data, length))
                             : disk.image.write(at, std::span<const std::byte>(data, length));
    if (!done)
        return complete(irp, done.error());
    return complete(irp, STATUS_SUCCESS, length);
}

} // namespace nt::drivers::disk
