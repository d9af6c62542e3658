// Announcing a volume to the mount manager and taking its letter back.
#include "driver/Korvdrv.h"

#include <mountmgr.h>

namespace {

#define DELETE_POINTS_OUTPUT_SIZE 300

// Sends one control request and waits for its end, so it must run where waiting is allowed. The
// event and the status block live on this stack; the wait therefore has no timeout, as returning
// early would leave the manager writing into a dead frame.
NTSTATUS SendMountManagerIoctl(PCWSTR ManagerName, ULONG Code, PVOID Input, ULONG InputLength, PVOID Output,
                               ULONG OutputLength)
{
    UNICODE_STRING Name;
    RtlInitUnicodeString(&Name, ManagerName);
    PFILE_OBJECT FileObject = nullptr;
    PDEVICE_OBJECT Manager = nullptr;
    // Only the file object comes back referenced, and that reference is what keeps Manager valid.
    // It is dropped on each path after this point, and not before the request has ended.
    NTSTATUS Status = IoGetDeviceObjectPointer(&Name, FILE_READ_ATTRIBUTES, &FileObject, &Manager);
    if (!NT_SUCCESS(Status))
        return Status;
    KEVENT Done;
    KeInitializeEvent(&Done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK Io;
    PIRP Irp = IoBuildDeviceIoControlRequest(Code, Manager, Input, InputLength, Output, OutputLength, FALSE, &Done,
                                             &Io);
    if (Irp == nullptr) {
        ObDereferenceObject(FileObject);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    Status = IoCallDriver(Manager, Irp);
    // The status block is read only after a pending request has finished; otherwise the return
    // value of IoCallDriver is already the final status.
    if (Status == STATUS_PENDING) {
        KeWaitForSingleObject(&Done, Executive, KernelMode, FALSE, nullptr);
        Status = Io.Status;
    }
    ObDereferenceObject(FileObject);
    return Status;
}

// Copies the characters without a terminator and returns the byte count for the length field
// beside the name. The caller must have checked the room beforehand.
USHORT CopyName(PUNICODE_STRING Name, UCHAR *At)
{
    RtlCopyMemory(At, Name->Buffer, Name->Length);
    return Name->Length;
}

} // namespace

ULONG BuildArrivalInput(ULONG DriveNumber, UCHAR *Input, ULONG InputSize)
{
    WCHAR DeviceText[32];
    UNICODE_STRING DeviceName;
    BuildVolumeDeviceName(DriveNumber, DeviceText, &DeviceName);
    // The offset of the name is used rather than the size of the structure, which already includes
    // one character of it. A 40-byte name gives 2 + 40 = 42 bytes.
    ULONG Length = offsetof(MOUNTMGR_TARGET_NAME, DeviceName) + DeviceName.Length;
    if (Length > InputSize)
        return 0;
    auto *Target = reinterpret_cast<PMOUNTMGR_TARGET_NAME>(Input);
    Target->DeviceNameLength = CopyName(&DeviceName, Input + offsetof(MOUNTMGR_TARGET_NAME, DeviceName));
    return Length;
}

ULONG BuildCreatePointInput(ULONG DriveNumber, UCHAR *Input, ULONG InputSize)
{
    DriveNames Names;
    BuildDriveNames(DriveNumber, &Names);
    // Both names follow the fixed part, the link first. With a 28-byte link and a 40-byte device
    // name, the link lies at 8, the device name at 36, and the length is 76.
    ULONG Length = sizeof(MOUNTMGR_CREATE_POINT_INPUT) + Names.Link.Length + Names.Device.Length;
    if (Length > InputSize)
        return 0;
    auto *Point = reinterpret_cast<PMOUNTMGR_CREATE_POINT_INPUT>(Input);
    Point->SymbolicLinkNameOffset = sizeof(MOUNTMGR_CREATE_POINT_INPUT);
    Point->SymbolicLinkNameLength = CopyName(&Names.Link, Input + Point->SymbolicLinkNameOffset);
    Point->DeviceNameOffset = static_cast<USHORT>(Point->SymbolicLinkNameOffset + Point->SymbolicLinkNameLength);
    Point->DeviceNameLength = CopyName(&Names.Device, Input + Point->DeviceNameOffset);
    return Length;
}

ULONG BuildDeletePointsInput(ULONG DriveNumber, UCHAR *Input, ULONG InputSize)
{
    WCHAR LinkText[20];
    UNICODE_STRING LinkName;
    BuildDriveLinkName(DriveNumber, LinkText, &LinkName);
    ULONG Length = sizeof(MOUNTMGR_MOUNT_POINT) + LinkName.Length;
    if (Length > InputSize)
        return 0;
    // The zeroed fields leave the unique id and the device name empty, so the points to delete are
    // matched by the link name alone.
    RtlZeroMemory(Input, sizeof(MOUNTMGR_MOUNT_POINT));
    auto *Point = reinterpret_cast<PMOUNTMGR_MOUNT_POINT>(Input);
    Point->SymbolicLinkNameOffset = sizeof(MOUNTMGR_MOUNT_POINT);
    Point->SymbolicLinkNameLength = CopyName(&LinkName, Input + Point->SymbolicLinkNameOffset);
    return Length;
}

void RegisterMountPoint(const MountRequest *Request)
{
    alignas(8) UCHAR Input[128];
    ULONG Length = BuildArrivalInput(Request->DriveNumber, Input, sizeof(Input));
    // The mount manager answers for itself; the link below makes the letter either way.
    SendMountManagerIoctl(MOUNTMGR_DEVICE_NAME, IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, Input, Length,
                          nullptr, 0);
    // The buffer can be used again because the first request has ended by the time
    // SendMountManagerIoctl returns.
    Length = BuildCreatePointInput(Request->DriveNumber, Input, sizeof(Input));
    SendMountManagerIoctl(MOUNTMGR_DEVICE_NAME, IOCTL_MOUNTMGR_CREATE_POINT, Input, Length, nullptr, 0);
}

void DeleteMountPoint(ULONG DriveNumber)
{
    alignas(8) UCHAR Input[64];
    ULONG Length = BuildDeletePointsInput(DriveNumber, Input, sizeof(Input));
    // The manager answers with the points it removed. Nobody reads that answer, but the request
    // needs room for it. If the allocation fails nothing is sent, and callers get no status, so
    // their teardown goes on.
    auto *Output = static_cast<UCHAR *>(ExAllocatePoolWithTag(NonPagedPool, DELETE_POINTS_OUTPUT_SIZE,
                                                               VOLDRV_POOL_TAG));
    if (Output == nullptr)
        return;
    SendMountManagerIoctl(MOUNTMGR_DEVICE_NAME, IOCTL_MOUNTMGR_DELETE_POINTS, Input, Length, Output,
                          DELETE_POINTS_OUTPUT_SIZE);
    ExFreePoolWithTag(Output, VOLDRV_POOL_TAG);
}
