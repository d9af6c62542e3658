// A driver image standing in for Korvdrv where a test needs what the real one never does: it
// answers the version STANDIN_VERSION, keeps every mount record it is sent (mounting nothing),
// lists no volumes, and gives the last mount record back through standin_last_mount.
#include "StandInDriverRecords.h"

#include "common/VolDrvControl.h"

#include <ntddk.h>

#include <cstring>

namespace {

MountRequest last_mount;
ULONG last_mount_length = 0;

UNICODE_STRING name_of(const char16_t *text)
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, text);
    return name;
}

NTSTATUS finish(PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS open_or_close(PDEVICE_OBJECT, PIRP irp)
{
    return finish(irp, STATUS_SUCCESS);
}

NTSTATUS answer(PIRP irp, ULONG output_length, const void *data, ULONG size)
{
    if (output_length < size)
        return finish(irp, STATUS_INVALID_PARAMETER);
    std::memcpy(irp->AssociatedIrp.SystemBuffer, data, size);
    return finish(irp, STATUS_SUCCESS, size);
}

NTSTATUS control(PDEVICE_OBJECT, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG input_length = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG output_length = stack->Parameters.DeviceIoControl.OutputBufferLength;
    switch (stack->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_VOLDRV_GET_VERSION: {
        ULONG version = STANDIN_VERSION;
        return answer(irp, output_length, &version, sizeof version);
    }
    case IOCTL_VOLDRV_MOUNT: {
        last_mount_length = input_length;
        std::memcpy(&last_mount, irp->AssociatedIrp.SystemBuffer,
                    input_length < sizeof last_mount ? input_length : sizeof last_mount);
        MountRequest refused = last_mount;
        refused.Result = VOLDRV_ERR_BAD_PASSWORD;
        return answer(irp, output_length, &refused, sizeof refused);
    }
    case IOCTL_VOLDRV_LIST_VOLUMES: {
        VolumeList list{};
        return answer(irp, output_length, &list, sizeof list);
    }
    case IOCTL_VOLDRV_GET_ACTIVITY: {
        ActivityList activity{};
        return answer(irp, output_length, &activity, sizeof activity);
    }
    case engine::testing::standin_last_mount:
        if (last_mount_length != sizeof last_mount)
            return finish(irp, STATUS_NOT_FOUND);
        return answer(irp, output_length, &last_mount, sizeof last_mount);
    default:
        return finish(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

void unload(PDRIVER_OBJECT driver)
{
    UNICODE_STRING link_name = name_of(VOLDRV_LINK_NAME);
    IoDeleteSymbolicLink(&link_name);
    IoDeleteDevice(driver->DeviceObject);
}

} // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    UNICODE_STRING device_name = name_of(VOLDRV_DEVICE_NAME);
    UNICODE_STRING link_name = name_of(VOLDRV_LINK_NAME);
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(driver, 0, &device_name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    status = IoCreateSymbolicLink(&link_name, &device_name);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(device);
        return status;
    }
    device->Flags |= DO_BUFFERED_IO;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    driver->MajorFunction[IRP_MJ_CREATE] = open_or_close;
    driver->MajorFunction[IRP_MJ_CLOSE] = open_or_close;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = control;
    driver->DriverUnload = unload;
    return STATUS_SUCCESS;
}
