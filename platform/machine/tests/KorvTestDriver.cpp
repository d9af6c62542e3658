// A driver image for the machine's tests: \Device\KorvTest with \DosDevices\KorvTest, answering
// one buffered IOCTL that turns a TransformRequest into a TransformAnswer.
#include "KorvTestRecords.h"

#include "TestDeviceDriver.h"

#include <ntddk.h>

#include <algorithm>
#include <cstring>

namespace {

using machine::testing::finish;

using machine::testing::TransformAnswer;
using machine::testing::TransformRequest;

constexpr const char16_t *device_path = u"\\Device\\KorvTest";
constexpr const char16_t *link_path = u"\\DosDevices\\KorvTest";

// The answer's head fits a short output buffer and comes back with STATUS_BUFFER_OVERFLOW; less
// than its size field is too small for anything.
NTSTATUS transform(PIRP irp, ULONG input_length, ULONG output_length)
{
    TransformRequest request{};
    if (input_length < sizeof request)
        return finish(irp, STATUS_INVALID_PARAMETER);
    std::memcpy(&request, irp->AssociatedIrp.SystemBuffer, sizeof request);
    if (request.size != sizeof request)
        return finish(irp, STATUS_INVALID_PARAMETER);
    TransformAnswer answer{};
    answer.size = sizeof answer;
    answer.doubled = request.value * 2;
    answer.text_length = static_cast<ULONG>(std::find(request.text, request.text + sizeof request.text, '\0') - request.text);
    for (ULONG i = 0; i < answer.text_length; ++i)
        answer.upper[i] = (request.text[i] >= 'a' && request.text[i] <= 'z') ? static_cast<char>(request.text[i] - 32)
                                                                              : request.text[i];
    if (output_length < sizeof answer.size)
        return finish(irp, STATUS_BUFFER_TOO_SMALL);
    ULONG given = std::min<ULONG>(output_length, sizeof answer);
    std::memcpy(irp->AssociatedIrp.SystemBuffer, &answer, given);
    return finish(irp, given < sizeof answer ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS, given);
}

NTSTATUS control(PDEVICE_OBJECT, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->Parameters.DeviceIoControl.IoControlCode != machine::testing::korvtest_transform)
        return finish(irp, STATUS_INVALID_DEVICE_REQUEST);
    return transform(irp, stack->Parameters.DeviceIoControl.InputBufferLength,
                     stack->Parameters.DeviceIoControl.OutputBufferLength);
}

} // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    return machine::testing::start_test_device(driver, device_path, link_path, control);
}
