// The disk, storage and mount-device queries a mounted volume answers from its record, so that
// file systems, the mount manager and disk tools take it for an ordinary disk.
#include "driver/Korvdrv.h"

#include <mountdev.h>
#include <ntdddisk.h>
#include <ntddstor.h>

namespace {

// Seven bytes of prefix and one drive letter.
#define UNIQUE_ID_LENGTH 8

// Zeroes the structure first, because it lies in the request's buffer and goes back whole, padding
// included.
void FillGeometry(PVOLUME_EXTENSION Volume, PDISK_GEOMETRY Geometry)
{
    RtlZeroMemory(Geometry, sizeof(*Geometry));
    Geometry->Cylinders.QuadPart = static_cast<LONGLONG>(Volume->Cylinders);
    Geometry->MediaType = Volume->Removable ? RemovableMedia : FixedMedia;
    Geometry->TracksPerCylinder = Volume->TracksPerCylinder;
    Geometry->SectorsPerTrack = Volume->SectorsPerTrack;
    Geometry->BytesPerSector = Volume->BytesPerSector;
}

// Describes the volume as a single partition that starts at offset 0 and covers its full size.
// Used both for the partition query and for the one entry of the drive layout.
void FillPartition(PVOLUME_EXTENSION Volume, PPARTITION_INFORMATION Partition)
{
    RtlZeroMemory(Partition, sizeof(*Partition));
    Partition->StartingOffset.QuadPart = 0;
    Partition->PartitionLength.QuadPart = static_cast<LONGLONG>(Volume->VolumeSize);
    Partition->HiddenSectors = 1;
    Partition->PartitionType = Volume->PartitionType;
    Partition->BootIndicator = FALSE;
    Partition->RecognizedPartition = TRUE;
    Partition->RewritePartition = FALSE;
}

// The three mount-device answers share one shape: a head that carries the full length, then the
// bytes. A buffer that holds only the head gets the head and STATUS_BUFFER_OVERFLOW.
void AnswerSized(PDEVICE_OBJECT Device, PIRP Irp, ULONG OutputLength, const UCHAR *Answer, ULONG HeadSize,
                 ULONG FullSize)
{
    PVOID Out = Irp->AssociatedIrp.SystemBuffer;
    // Too small even for the head: nothing is copied and 0 bytes are reported.
    if (OutputLength < HeadSize) {
        CompleteRequest(Device, Irp, STATUS_BUFFER_OVERFLOW, 0);
        return;
    }
    // The head holds the length field, from which the caller can work out the size for a second
    // try. For the unique id the head is 4 bytes and the full answer 2 + 8 = 10, so a buffer of 4
    // to 9 bytes gets 4.
    if (OutputLength < FullSize) {
        RtlCopyMemory(Out, Answer, HeadSize);
        CompleteRequest(Device, Irp, STATUS_BUFFER_OVERFLOW, HeadSize);
        return;
    }
    RtlCopyMemory(Out, Answer, FullSize);
    CompleteRequest(Device, Irp, STATUS_SUCCESS, FullSize);
}

void AnswerUniqueId(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp, ULONG OutputLength)
{
    // Built on the stack because the caller's buffer may be too small for it; AnswerSized decides
    // how much is copied. The alignment lets the byte array be used as the structure.
    alignas(8) UCHAR Answer[offsetof(MOUNTDEV_UNIQUE_ID, UniqueId) + UNIQUE_ID_LENGTH];
    auto *Id = reinterpret_cast<PMOUNTDEV_UNIQUE_ID>(Answer);
    Id->UniqueIdLength = UNIQUE_ID_LENGTH;
    RtlCopyMemory(Id->UniqueId, VOLDRV_UNIQUE_ID_PREFIX, UNIQUE_ID_LENGTH - 1);
    // The letter makes the id differ from drive to drive and stay the same for a given drive
    // number: drive 2 ends in 'C'.
    Id->UniqueId[UNIQUE_ID_LENGTH - 1] = static_cast<UCHAR>('A' + Volume->DriveNumber);
    AnswerSized(Device, Irp, OutputLength, Answer, sizeof(MOUNTDEV_UNIQUE_ID), sizeof(Answer));
}

void AnswerDeviceName(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp, ULONG OutputLength)
{
    WCHAR Text[32];
    UNICODE_STRING Name;
    BuildVolumeDeviceName(Volume->DriveNumber, Text, &Name);
    // Has room for the longest name Text can hold. Only the part up to Name.Length is ever sent,
    // so the unused tail stays here.
    alignas(8) UCHAR Answer[offsetof(MOUNTDEV_NAME, Name) + sizeof(Text)];
    auto *Head = reinterpret_cast<PMOUNTDEV_NAME>(Answer);
    // Counted in bytes, as UNICODE_STRING does, and without a closing NUL.
    Head->NameLength = Name.Length;
    RtlCopyMemory(Answer + offsetof(MOUNTDEV_NAME, Name), Name.Buffer, Name.Length);
    AnswerSized(Device, Irp, OutputLength, Answer, sizeof(MOUNTDEV_NAME),
                offsetof(MOUNTDEV_NAME, Name) + Name.Length);
}

void AnswerSuggestedLink(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp, ULONG OutputLength)
{
    WCHAR Text[20];
    UNICODE_STRING Name;
    BuildDriveLinkName(Volume->DriveNumber, Text, &Name);
    alignas(8) UCHAR Answer[offsetof(MOUNTDEV_SUGGESTED_LINK_NAME, Name) + sizeof(Text)];
    // The structure has a padding byte between its BOOLEAN and the 16-bit length. It is sent with
    // the head, so without this a stray stack byte would reach the caller.
    RtlZeroMemory(Answer, sizeof(Answer));
    auto *Head = reinterpret_cast<PMOUNTDEV_SUGGESTED_LINK_NAME>(Answer);
    Head->UseOnlyIfThereAreNoOtherLinks = FALSE;
    Head->NameLength = Name.Length;
    RtlCopyMemory(Answer + offsetof(MOUNTDEV_SUGGESTED_LINK_NAME, Name), Name.Buffer, Name.Length);
    // The name starts at offset 4, so a name of 14 characters has NameLength 28 and a full size of
    // 32. Smaller buffers that still hold the head get the head alone.
    AnswerSized(Device, Irp, OutputLength, Answer, sizeof(MOUNTDEV_SUGGESTED_LINK_NAME),
                offsetof(MOUNTDEV_SUGGESTED_LINK_NAME, Name) + Name.Length);
}

} // namespace

// Answers from the volume's record without any disk access. Each case completes the request
// exactly once, directly or through AnswerSized, so neither this function nor its caller may use
// Irp afterwards.
void HandleDeviceControl(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    ULONG OutputLength = Stack->Parameters.DeviceIoControl.OutputBufferLength;
    // The answer is written straight into the request's buffer, so each case that uses Out
    // compares OutputLength with its structure first.
    PVOID Out = Irp->AssociatedIrp.SystemBuffer;
    switch (Stack->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_DISK_GET_DRIVE_GEOMETRY:
    case IOCTL_DISK_GET_MEDIA_TYPES:
        // Both codes get a single geometry. There is no partial answer: a short buffer is refused
        // with 0 bytes.
        if (OutputLength < sizeof(DISK_GEOMETRY)) {
            CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
            return;
        }
        FillGeometry(Volume, static_cast<PDISK_GEOMETRY>(Out));
        CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(DISK_GEOMETRY));
        return;
    case IOCTL_DISK_VERIFY:
    case IOCTL_DISK_CHECK_VERIFY:
    case IOCTL_STORAGE_CHECK_VERIFY:
        // No data is returned; the success status alone tells the caller that the media is there.
        CompleteRequest(Device, Irp, STATUS_SUCCESS, 0);
        return;
    case IOCTL_DISK_IS_WRITABLE:
        // The answer is the status itself, and a write-protected volume is reported as an error
        // code.
        CompleteRequest(Device, Irp, Volume->ReadOnly ? STATUS_MEDIA_WRITE_PROTECTED : STATUS_SUCCESS, 0);
        return;
    case IOCTL_DISK_GET_PARTITION_INFO:
        if (OutputLength < sizeof(PARTITION_INFORMATION)) {
            CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
            return;
        }
        FillPartition(Volume, static_cast<PPARTITION_INFORMATION>(Out));
        CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(PARTITION_INFORMATION));
        return;
    case IOCTL_DISK_GET_DRIVE_LAYOUT: {
        // The structure already includes one PartitionEntry, so this size is enough for the single
        // partition reported.
        if (OutputLength < sizeof(DRIVE_LAYOUT_INFORMATION)) {
            CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
            return;
        }
        auto *Layout = static_cast<PDRIVE_LAYOUT_INFORMATION>(Out);
        Layout->PartitionCount = 1;
        Layout->Signature = 0;
        FillPartition(Volume, &Layout->PartitionEntry[0]);
        CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(DRIVE_LAYOUT_INFORMATION));
        return;
    }
    case IOCTL_DISK_GET_LENGTH_INFO:
        // Unlike the geometry and partition queries, a short buffer is answered here with
        // STATUS_BUFFER_OVERFLOW, still with 0 bytes.
        if (OutputLength < sizeof(GET_LENGTH_INFORMATION)) {
            CompleteRequest(Device, Irp, STATUS_BUFFER_OVERFLOW, 0);
            return;
        }
        static_cast<PGET_LENGTH_INFORMATION>(Out)->Length.QuadPart = static_cast<LONGLONG>(Volume->VolumeSize);
        CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(GET_LENGTH_INFORMATION));
        return;
    case IOCTL_MOUNTDEV_QUERY_UNIQUE_ID:
        // No length check here or in the next two cases, because AnswerSized makes it once the
        // full size of the answer is known.
        AnswerUniqueId(Device, Volume, Irp, OutputLength);
        return;
    case IOCTL_MOUNTDEV_QUERY_DEVICE_NAME:
        AnswerDeviceName(Device, Volume, Irp, OutputLength);
        return;
    case IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME:
        AnswerSuggestedLink(Device, Volume, Irp, OutputLength);
        return;
    default:
        // The driver's own codes among them: they belong to the control device alone.
        CompleteRequest(Device, Irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    }
}
