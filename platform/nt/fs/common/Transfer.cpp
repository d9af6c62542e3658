/*
 * Checks a read or write in a fixed order, and the first test that fails decides the status.
 */
#include "nt/fs/common/Transfer.h"

#include "nt/drivers/IrpBuffer.h"

namespace nt::fs::common {
namespace {

constexpr LONG current_position_high_part = -1;

} // namespace

Result<Transfer> take_transfer(PIRP irp, bool of_data)
{
    if (!of_data)
        return fail(STATUS_INVALID_DEVICE_REQUEST);
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    bool read = stack->MajorFunction == IRP_MJ_READ;
    PFILE_OBJECT file = stack->FileObject;
    if (read ? !file->ReadAccess : !file->WriteAccess)
        return fail(STATUS_ACCESS_DENIED);
    // Parameters.Read serves writes too, as both requests lay out length and offset alike.
    ULONG length = stack->Parameters.Read.Length;
    LARGE_INTEGER at = stack->Parameters.Read.ByteOffset;
    // Leaves before the buffer and offset are looked at, so an empty transfer succeeds even at
    // offset -5.
    if (length == 0)
        return fail(STATUS_SUCCESS);
    auto *data = static_cast<unsigned char *>(drivers::transfer_buffer_of(irp));
    if (!data)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    // Both halves set make QuadPart -1, so this case must be picked out before the negative test.
    // A read at -1 is refused.
    bool to_end = !read && at.HighPart == current_position_high_part && at.LowPart == FILE_WRITE_TO_END_OF_FILE;
    if (!to_end && at.QuadPart < 0)
        return fail(STATUS_INVALID_PARAMETER);
    return Transfer{read, length, to_end, to_end ? 0 : static_cast<std::uint64_t>(at.QuadPart), data};
}

} // namespace nt::fs::common
