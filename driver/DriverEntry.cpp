// Loading and unloading the driver: the control device, its link and the end of every device.
#include "driver/Korvdrv.h"

#include <initializer_list>

KMUTEX DeviceListMutex;

namespace {

void DeleteControlLink()
{
    UNICODE_STRING LinkName;
    RtlInitUnicodeString(&LinkName, VOLDRV_LINK_NAME);
    IoDeleteSymbolicLink(&LinkName);
}

} // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT Driver, PUNICODE_STRING RegistryPath)
{
    for (UCHAR Major : {IRP_MJ_CREATE, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_FLUSH_BUFFERS,
                        IRP_MJ_DEVICE_CONTROL, IRP_MJ_SHUTDOWN, IRP_MJ_CLEANUP})
        Driver->MajorFunction[Major] = DispatchRequest;
    Driver->DriverUnload = DriverUnload;

    KeInitializeMutex(&DeviceListMutex, 1);

    UNICODE_STRING DeviceName;
    RtlInitUnicodeString(&DeviceName, VOLDRV_DEVICE_NAME);
    PDEVICE_OBJECT Control = nullptr;
    NTSTATUS Status = IoCreateDevice(Driver, sizeof(ULONG), &DeviceName, FILE_DEVICE_UNKNOWN, 0, FALSE, &Control);
    if (!NT_SUCCESS(Status))
        return Status;
    Control->Flags |= DO_DIRECT_IO;
    Control->AlignmentRequirement = FILE_WORD_ALIGNMENT;
    *static_cast<PULONG>(Control->DeviceExtension) = DEVICE_KIND_CONTROL;

    UNICODE_STRING LinkName;
    RtlInitUnicodeString(&LinkName, VOLDRV_LINK_NAME);
    Status = IoCreateSymbolicLink(&LinkName, &DeviceName);
    if (!NT_SUCCESS(Status)) {
        IoDeleteDevice(Control);
        return Status;
    }
    Control->Flags &= ~DO_DEVICE_INITIALIZING;

    // Without the notification volumes are still dismounted at unload; nothing to refuse over.
    IoRegisterShutdownNotification(Control);
    return STATUS_SUCCESS;
}

void DriverUnload(PDRIVER_OBJECT Driver)
{
    if (Driver->DeviceObject != nullptr)
        DismountAllVolumes(Driver->DeviceObject, TRUE);
    PDEVICE_OBJECT Device = Driver->DeviceObject;
    while (Device != nullptr)
        Device = DeleteDevice(Device);
}

PDEVICE_OBJECT DeleteDevice(PDEVICE_OBJECT Device)
{
    if (DeviceKind(Device) == DEVICE_KIND_CONTROL) {
        IoUnregisterShutdownNotification(Device);
        DeleteControlLink();
    } else {
        PVOLUME_EXTENSION Volume = VolumeOf(Device);
        // A volume still mounted here was refused by its dismount; its letter and mount point
        // must not outlive the device they name.
        if (!Volume->Dismounting) {
            Volume->Dismounting = 1;
            if (Volume->MountManager)
                DeleteMountPoint(Volume->DriveNumber);
            WCHAR LinkText[20];
            UNICODE_STRING LinkName;
            BuildDriveLinkName(Volume->DriveNumber, LinkText, &LinkName);
            IoDeleteSymbolicLink(&LinkName);
        }
        StopVolumeThread(Device, Volume);
    }
    PDEVICE_OBJECT Next = Device->NextDevice;
    IoDeleteDevice(Device);
    return Next;
}
