// \Device\Null, which \DosDevices\NUL names: every open succeeds, what is written is taken and
// dropped, and a read finds the end at once.
#include "nt/BuiltInDrivers.h"
#include "nt/fs/common/Completion.h"

#include <ntddk.h>

namespace nt::drivers::null {
namespace {

constexpr const char16_t *device_name = u"\\Device\\Null";
constexpr const char16_t *dos_name = u"\\DosDevices\\NUL";

using fs::common::complete;

// Each request is completed before the call returns, so none is ever left pending.
NTSTATUS dispatch(PDEVICE_OBJECT, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MajorFunction) {
    case IRP_MJ_CREATE:
    case IRP_MJ_CLEANUP:
    case IRP_MJ_CLOSE:
    case IRP_MJ_FLUSH_BUFFERS:
        return complete(irp, STATUS_SUCCESS);
    case IRP_MJ_READ:
        return complete(irp, STATUS_END_OF_FILE);
    // Reporting the full requested length tells the writer that everything was taken; the buffer
    // itself is never looked at.
    case IRP_MJ_WRITE:
        return complete(irp, STATUS_SUCCESS, stack->Parameters.Write.Length);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

void unload(PDRIVER_OBJECT driver)
{
    // The link goes before the device, so that the name does not outlive what it points to.
    UNICODE_STRING link;
    RtlInitUnicodeString(&link, dos_name);
    (void)IoDeleteSymbolicLink(&link);
    IoDeleteDevice(driver->DeviceObject);
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_FLUSH_BUFFERS, IRP_MJ_READ, IRP_MJ_WRITE})
        driver->MajorFunction[major] = dispatch;
    driver->DriverUnload = unload;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, device_name);
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_NULL, 0, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    UNICODE_STRING link;
    RtlInitUnicodeString(&link, dos_name);
    status = IoCreateSymbolicLink(&link, &name);
    // Unload is not called for a driver whose entry fails, so the device has to be deleted here.
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(device);
        return status;
    }
    // IoCreateDevice sets this flag, and the device cannot be opened while it stands, so it is
    // cleared only once the link exists.
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

// Constructed during static initialization, this hands over the driver's name, entry point and
// start stage.
const BuiltInDriverRegistration registration{{u"\\Driver\\Null", DriverEntry, StartStage::device}};

} // namespace
} // namespace nt::drivers::null
