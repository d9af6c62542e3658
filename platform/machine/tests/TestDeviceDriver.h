// The frame of the tests' driver images: one buffered device with its DOS link, opened and
// closed by anyone, whose device controls the image answers itself; unloading deletes both.
#pragma once

#include <ntddk.h>

namespace machine::testing {

inline UNICODE_STRING name_of(const char16_t *text)
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, text);
    return name;
}

inline NTSTATUS finish(PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

inline NTSTATUS open_or_close(PDEVICE_OBJECT, PIRP irp)
{
    return finish(irp, STATUS_SUCCESS);
}

// The device keeps its link's name in its extension, so that the unload deletes the right one
// without a global that every image loaded beside it would share.
struct TestDeviceExtension {
    const char16_t *link_path;
};

inline void delete_test_device(PDRIVER_OBJECT driver)
{
    auto *extension = static_cast<TestDeviceExtension *>(driver->DeviceObject->DeviceExtension);
    UNICODE_STRING link_name = name_of(extension->link_path);
    IoDeleteSymbolicLink(&link_name);
    IoDeleteDevice(driver->DeviceObject);
}

// Creates `device_path` with the link `link_path` and gives the device's controls to `control`.
inline NTSTATUS start_test_device(PDRIVER_OBJECT driver, const char16_t *device_path, const char16_t *link_path,
                                  PDRIVER_DISPATCH control)
{
    UNICODE_STRING device_name = name_of(device_path);
    UNICODE_STRING link_name = name_of(link_path);
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status =
        IoCreateDevice(driver, sizeof(TestDeviceExtension), &device_name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    status = IoCreateSymbolicLink(&link_name, &device_name);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(device);
        return status;
    }
    static_cast<TestDeviceExtension *>(device->DeviceExtension)->link_path = link_path;
    device->Flags |= DO_BUFFERED_IO;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    driver->MajorFunction[IRP_MJ_CREATE] = open_or_close;
    driver->MajorFunction[IRP_MJ_CLOSE] = open_or_close;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = control;
    driver->DriverUnload = delete_test_device;
    return STATUS_SUCCESS;
}

} // namespace machine::testing
