/*
 * Lets one driver open another device by name and send it a control request, waiting for the
 * answer. OpenDevice::open supplies the device and file object that send_control takes.
 */
#include "nt/drivers/SendControl.h"

#include <string>
#include <utility>

namespace nt::drivers {

NTSTATUS send_control(PDEVICE_OBJECT device, PFILE_OBJECT file, ULONG code, const void *input, ULONG input_length,
                      void *output, ULONG output_length, ULONG_PTR *information)
{
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK status_block{};
    PIRP irp = IoBuildDeviceIoControlRequest(code, device, const_cast<void *>(input), input_length, output,
                                             output_length, FALSE, &done, &status_block);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    // The next stack location is the one the called driver will see as its current one, so the
    // file object has to be set before the call.
    IoGetNextIrpStackLocation(irp)->FileObject = file;
    NTSTATUS status = IoCallDriver(device, irp);
    if (status == STATUS_PENDING) {
        // The event and status block live in this stack frame, so a pending request must finish
        // before the function returns.
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
        status = status_block.Status;
    }
    if (information)
        *information = status_block.Information;
    return status;
}

Result<OpenDevice> OpenDevice::open(std::u16string_view name)
{
    std::u16string text(name);
    UNICODE_STRING unicode{static_cast<USHORT>(text.size() * sizeof(WCHAR)),
                           static_cast<USHORT>(text.size() * sizeof(WCHAR)), text.data()};
    PFILE_OBJECT file = nullptr;
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoGetDeviceObjectPointer(&unicode, FILE_READ_ATTRIBUTES, &file, &device);
    if (!NT_SUCCESS(status))
        return fail(status);
    return OpenDevice(file, device);
}

OpenDevice::OpenDevice(OpenDevice &&other) noexcept
    : file_(std::exchange(other.file_, nullptr)), device_(std::exchange(other.device_, nullptr))
{
}

OpenDevice::~OpenDevice()
{
    // A moved-from value holds null and releases nothing. Only the file object is dereferenced, as
    // IoGetDeviceObjectPointer takes its reference on that and not on the device.
    if (file_)
        ObDereferenceObject(file_);
}

} // namespace nt::drivers
