/*
 * Answers the device control requests sent to a disk, partition or floppy unit. device_control
 * wraps the unit, the IRP and its system buffer in a Control, turns away a disk that is no longer
 * present, and picks a handler by control code; the handler checks the lengths, fills the buffer
 * and completes the IRP. One buffer carries both input and output, so input has to be read before
 * the answer is written. Eject state, change count and removal preventions belong to the Disk, are
 * shared by its units and are used here under media_lock.
 */
#include "nt/drivers/disk/Disk.h"

#include "nt/drivers/disk/PartitionTable.h"

#include <mountdev.h>
#include <ntddstor.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace nt::drivers::disk {
namespace {

constexpr UCHAR direct_access_device = 0x00; // SCSI peripheral type of a disk
constexpr ULONG no_partitions = 0xFFFFFFFF;

// Carries one request through its handler. Each path ends in a single call to complete, directly
// or through answer and answer_sized; after that the IRP and its buffer are no longer the
// handler's to touch.
struct Control {
    Unit &unit;
    PIRP irp;
    void *buffer;
    ULONG input_length;
    ULONG output_length;

    Disk &disk() const { return *unit.disk; }

    // Answers with a whole record, or with STATUS_BUFFER_TOO_SMALL and nothing when it does not fit.
    template <class Record>
    NTSTATUS answer(const Record &record, ULONG bytes = sizeof(Record))
    {
        // A handler may pass fewer bytes than the record holds to send only its leading part, as
        // geometry_ex does.
        if (output_length < bytes)
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        std::memcpy(buffer, &record, bytes);
        return complete(irp, STATUS_SUCCESS, bytes);
    }

    // A counted answer of the mount-device queries: the head alone when the whole does not fit.
    NTSTATUS answer_sized(const void *head, ULONG head_size, ULONG body_offset, const void *body, ULONG body_size)
    {
        if (output_length < head_size)
            return complete(irp, STATUS_INVALID_PARAMETER);
        // The body starts inside the head structure, at its one-element array, so the head is
        // copied first and the body then overwrites its tail. A 12-byte unique id at offset 2
        // makes 14 bytes in all; a 4-byte buffer gets the head alone, whose length field tells the
        // caller how much to ask for.
        std::memcpy(buffer, head, head_size);
        ULONG whole = body_offset + body_size;
        if (output_length < whole)
            return complete(irp, STATUS_BUFFER_OVERFLOW, head_size);
        std::memcpy(static_cast<char *>(buffer) + body_offset, body, body_size);
        return complete(irp, STATUS_SUCCESS, whole);
    }
};

PARTITION_INFORMATION partition_information(const Unit &unit)
{
    PARTITION_INFORMATION info{};
    info.StartingOffset.QuadPart = static_cast<LONGLONG>(unit.offset);
    info.PartitionLength.QuadPart = static_cast<LONGLONG>(unit.length);
    info.HiddenSectors = unit.hidden_sectors;
    info.PartitionNumber = unit.partition_number;
    info.PartitionType = unit.type;
    info.BootIndicator = unit.boot;
    // Number 0 is the whole disk, which is not reported as recognized whatever its type byte says.
    info.RecognizedPartition = unit.partition_number != 0 && IsRecognizedPartition(unit.type);
    return info;
}

NTSTATUS partition_info_ex(Control &c)
{
    PARTITION_INFORMATION_EX info{};
    // A numbered partition reports MBR even on a disk without a table, as with a superfloppy; RAW
    // is left for the whole-disk unit of such a disk.
    info.PartitionStyle = c.disk().partitioned || c.unit.partition_number ? PARTITION_STYLE_MBR : PARTITION_STYLE_RAW;
    info.StartingOffset.QuadPart = static_cast<LONGLONG>(c.unit.offset);
    info.PartitionLength.QuadPart = static_cast<LONGLONG>(c.unit.length);
    info.PartitionNumber = c.unit.partition_number;
    info.Mbr.PartitionType = c.unit.type;
    info.Mbr.BootIndicator = c.unit.boot;
    info.Mbr.RecognizedPartition = c.unit.partition_number != 0 && IsRecognizedPartition(c.unit.type);
    info.Mbr.HiddenSectors = c.unit.hidden_sectors;
    return c.answer(info);
}

NTSTATUS drive_layout(Control &c)
{
    std::vector<const Unit *> partitions;
    for (const auto &unit : c.disk().units)
        if (unit->partition_number)
            partitions.push_back(unit.get());
    // Room for one entry is asked for even when there are none, matching the array's declared
    // single element. With an 8-byte header and 32-byte entries, three partitions need 104 bytes
    // and an empty disk 40.
    std::size_t bytes = offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry) +
                        std::max<std::size_t>(partitions.size(), 1) * sizeof(PARTITION_INFORMATION);
    if (c.output_length < bytes)
        return complete(c.irp, STATUS_BUFFER_TOO_SMALL);
    std::memset(c.buffer, 0, bytes);
    auto *layout = static_cast<PDRIVE_LAYOUT_INFORMATION>(c.buffer);
    layout->PartitionCount = static_cast<ULONG>(partitions.size());
    // The disk signature is reported even when the partition count is 0.
    layout->Signature = c.disk().signature;
    for (std::size_t i = 0; i < partitions.size(); ++i)
        layout->PartitionEntry[i] = partition_information(*partitions[i]);
    return complete(c.irp, STATUS_SUCCESS, bytes);
}

NTSTATUS geometry_ex(Control &c)
{
    DISK_GEOMETRY_EX geometry{};
    geometry.Geometry = c.disk().geometry;
    geometry.DiskSize.QuadPart = static_cast<LONGLONG>(c.disk().image.size());
    // Stops before Data, so the caller gets the geometry and exact byte size without the optional
    // partition and detection records. DiskSize comes from the image and also counts the tail that
    // whole cylinders leave out.
    return c.answer(geometry, offsetof(DISK_GEOMETRY_EX, Data));
}

NTSTATUS check_verify(Control &c)
{
    // Shared is enough to read the eject state and the counter together; change_media alters both
    // under the exclusive lock.
    std::shared_lock media(c.disk().media_lock);
    if (c.disk().ejected)
        return complete(c.irp, STATUS_NO_MEDIA_IN_DEVICE);
    // A caller with room for it learns how often the medium changed.
    if (c.output_length >= sizeof(ULONG)) {
        std::memcpy(c.buffer, &c.disk().media_changes, sizeof(ULONG));
        return complete(c.irp, STATUS_SUCCESS, sizeof(ULONG));
    }
    return complete(c.irp, STATUS_SUCCESS);
}

NTSTATUS media_removal(Control &c)
{
    if (!c.disk().removable)
        return complete(c.irp, STATUS_INVALID_DEVICE_REQUEST);
    if (c.input_length < sizeof(PREVENT_MEDIA_REMOVAL))
        return complete(c.irp, STATUS_INVALID_PARAMETER);
    bool prevent = static_cast<PPREVENT_MEDIA_REMOVAL>(c.buffer)->PreventMediaRemoval;
    std::unique_lock media(c.disk().media_lock);
    // Preventions are counted per disk, not per handle: after two prevents, two allows are needed
    // before an eject goes through. A surplus allow is accepted and leaves the count at 0 rather
    // than wrapping it.
    if (prevent)
        ++c.disk().removal_preventions;
    else if (c.disk().removal_preventions)
        --c.disk().removal_preventions;
    return complete(c.irp, STATUS_SUCCESS);
}

NTSTATUS change_media(Control &c, bool eject)
{
    if (!c.disk().removable)
        return complete(c.irp, STATUS_INVALID_DEVICE_REQUEST);
    std::unique_lock media(c.disk().media_lock);
    // Preventions hold back an eject only; loading goes ahead regardless of them.
    if (eject && c.disk().removal_preventions)
        return complete(c.irp, STATUS_DEVICE_BUSY);
    // The count moves only on a real change of state, so a repeated eject or load succeeds without
    // effect. An eject followed by a load adds 2.
    if (c.disk().ejected != eject) {
        c.disk().ejected = eject;
        ++c.disk().media_changes;
    }
    return complete(c.irp, STATUS_SUCCESS);
}

NTSTATUS query_property(Control &c)
{
    if (c.input_length < offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters))
        return complete(c.irp, STATUS_INVALID_PARAMETER);
    STORAGE_PROPERTY_QUERY query{};
    // Copied out because the answer later overwrites the same buffer. The fixed part is all a
    // caller must supply, so AdditionalParameters is left out of both the length check and the
    // copy.
    std::memcpy(&query, c.buffer, offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters));
    if (query.PropertyId != StorageDeviceProperty)
        return complete(c.irp, STATUS_NOT_SUPPORTED);
    // An existence query needs no output room; success alone says that the device descriptor is
    // available.
    if (query.QueryType == PropertyExistsQuery)
        return complete(c.irp, STATUS_SUCCESS);
    if (query.QueryType != PropertyStandardQuery)
        return complete(c.irp, STATUS_INVALID_PARAMETER);

    const Disk &disk = c.disk();
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    std::string strings;
    // Appends a terminated string and returns its offset from the start of the descriptor, where
    // readers count from. RawDeviceProperties is at 36, so a three-letter vendor lies at 36 and
    // the product at 40. An empty string still gets its own terminator and offset.
    auto add = [&strings](std::string_view text) {
        auto offset = static_cast<ULONG>(offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties) + strings.size());
        strings.append(text);
        strings.push_back('\0');
        return offset;
    };
    descriptor.Version = sizeof(STORAGE_DEVICE_DESCRIPTOR);
    descriptor.DeviceType = direct_access_device;
    descriptor.RemovableMedia = disk.removable;
    descriptor.VendorIdOffset = add(disk.vendor);
    descriptor.ProductIdOffset = add(disk.product);
    descriptor.ProductRevisionOffset = add(product_revision);
    descriptor.SerialNumberOffset = add(disk.serial);
    descriptor.BusType = disk.removable ? BusTypeUsb : BusTypeAta;
    // Taken after the last add, since each one lengthens the block.
    descriptor.Size = static_cast<ULONG>(offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties) + strings.size());

    // A caller with room for the header alone learns the size to ask with.
    if (c.output_length < sizeof(STORAGE_DESCRIPTOR_HEADER))
        return complete(c.irp, STATUS_BUFFER_TOO_SMALL);
    std::vector<unsigned char> whole(descriptor.Size);
    // Only the part before RawDeviceProperties is copied; the strings start right there, and
    // copying the padded structure whole would not match the offsets handed out by add.
    std::memcpy(whole.data(), &descriptor, offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties));
    std::memcpy(whole.data() + offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties), strings.data(),
                strings.size());
    // A short buffer gets a truncated descriptor with success, while its Size field still holds
    // the full length.
    ULONG bytes = std::min<ULONG>(c.output_length, descriptor.Size);
    std::memcpy(c.buffer, whole.data(), bytes);
    return complete(c.irp, STATUS_SUCCESS, bytes);
}

NTSTATUS device_number(Control &c)
{
    // A floppy has no partitions, so it reports the all-ones number instead of 0, which would mean
    // the whole of a partitionable disk.
    STORAGE_DEVICE_NUMBER number{FILE_DEVICE_DISK, c.disk().number,
                                 c.disk().floppy ? no_partitions : c.unit.partition_number};
    return c.answer(number);
}

NTSTATUS mountdev_query(Control &c, ULONG code)
{
    // Only volumes answer; the whole disk of a partitioned disk is none.
    if (c.unit.unique_id.empty())
        return complete(c.irp, STATUS_INVALID_DEVICE_REQUEST);
    if (code == IOCTL_MOUNTDEV_QUERY_UNIQUE_ID) {
        // Only the length matters in this head; answer_sized puts the id bytes over the array
        // element.
        MOUNTDEV_UNIQUE_ID head{static_cast<USHORT>(c.unit.unique_id.size()), {}};
        return c.answer_sized(&head, sizeof head, offsetof(MOUNTDEV_UNIQUE_ID, UniqueId), c.unit.unique_id.data(),
                              head.UniqueIdLength);
    }
    if (code == IOCTL_MOUNTDEV_QUERY_DEVICE_NAME) {
        // NameLength counts bytes, without a terminator: a name of 23 two-byte characters gives
        // 46, and 48 for the whole answer.
        MOUNTDEV_NAME head{static_cast<USHORT>(c.unit.device_name.size() * sizeof(WCHAR)), {}};
        return c.answer_sized(&head, sizeof head, offsetof(MOUNTDEV_NAME, Name), c.unit.device_name.data(),
                              head.NameLength);
    }
    // Disk volumes suggest no letter: the mount manager gives the next free one.
    return complete(c.irp, STATUS_NOT_FOUND);
}

} // namespace

NTSTATUS device_control(Unit &unit, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    Control c{unit, irp, irp->AssociatedIrp.SystemBuffer, stack->Parameters.DeviceIoControl.InputBufferLength,
              stack->Parameters.DeviceIoControl.OutputBufferLength};
    // Zero lengths make the handlers' size checks fail before they would read or write through a
    // null buffer.
    if (!c.buffer)
        c.input_length = c.output_length = 0;
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    {
        // The inner scope drops the lock before the switch. Handlers take media_lock again, some
        // of them exclusively, and would deadlock if it were still held here.
        std::shared_lock media(unit.disk->media_lock);
        if (!unit.disk->present)
            return complete(irp, STATUS_NO_SUCH_DEVICE);
    }
    switch (code) {
    case IOCTL_DISK_GET_DRIVE_GEOMETRY:
        return c.answer(c.disk().geometry);
    case IOCTL_DISK_GET_DRIVE_GEOMETRY_EX:
        return geometry_ex(c);
    case IOCTL_DISK_GET_PARTITION_INFO:
        if (c.disk().floppy)
            return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
        return c.answer(partition_information(unit));
    case IOCTL_DISK_GET_PARTITION_INFO_EX:
        if (c.disk().floppy)
            return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
        return partition_info_ex(c);
    case IOCTL_DISK_GET_DRIVE_LAYOUT:
        if (c.disk().floppy)
            return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
        return drive_layout(c);
    case IOCTL_DISK_GET_LENGTH_INFO: {
        GET_LENGTH_INFORMATION length{};
        // The length is the unit's own, so a partition reports its size, whereas the geometry
        // requests describe the whole disk.
        length.Length.QuadPart = static_cast<LONGLONG>(unit.length);
        return c.answer(length);
    }
    case IOCTL_DISK_IS_WRITABLE:
        return complete(irp, c.disk().image.read_only() ? STATUS_MEDIA_WRITE_PROTECTED : STATUS_SUCCESS);
    case IOCTL_DISK_CHECK_VERIFY:
    case IOCTL_STORAGE_CHECK_VERIFY:
    case IOCTL_STORAGE_CHECK_VERIFY2:
        return check_verify(c);
    case IOCTL_DISK_MEDIA_REMOVAL:
    case IOCTL_STORAGE_MEDIA_REMOVAL:
        return media_removal(c);
    case IOCTL_DISK_EJECT_MEDIA:
    case IOCTL_STORAGE_EJECT_MEDIA:
        return change_media(c, true);
    case IOCTL_STORAGE_LOAD_MEDIA:
        return change_media(c, false);
    case IOCTL_STORAGE_GET_DEVICE_NUMBER:
        return device_number(c);
    case IOCTL_STORAGE_QUERY_PROPERTY:
        return query_property(c);
    case IOCTL_MOUNTDEV_QUERY_UNIQUE_ID:
    case IOCTL_MOUNTDEV_QUERY_DEVICE_NAME:
    case IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME:
        return mountdev_query(c, code);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

} // namespace nt::drivers::disk
