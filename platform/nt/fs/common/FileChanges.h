#pragma once

#include "nt/Result.h"
#include "nt/fs/common/Completion.h"

#include <ntifs.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace nt::fs::common {

// The changes a set-information request can make to an open file, each a step of the file system
// over its own volume, open and node.
template <class Volume, class Open, class Node>
struct FileChangeSteps {
    NTSTATUS (*set_basic)(Volume &, Open &, Node &, PIRP, const FILE_BASIC_INFORMATION &);
    NTSTATUS (*set_disposition)(Volume &, Open &, Node &, PIRP, bool remove);
    NTSTATUS (*rename)(Volume &, Open &, Node &, PIRP, const FILE_RENAME_INFORMATION &, ULONG length);
    // allocation tells FileAllocationInformation from FileEndOfFileInformation
    NTSTATUS (*set_end_of_file)(Volume &, Open &, Node &, PIRP, LONGLONG end, bool allocation);
};

// The path a rename names below the volume: the I/O manager gives it as such, or as a bare name
// in the directory of the open's path. A name that is empty, not whole characters or longer than
// the record is STATUS_INVALID_PARAMETER.
Result<std::u16string> rename_target(const FILE_RENAME_INFORMATION &info, ULONG length, std::u16string_view open_path);

// Decodes a set-information request and hands its record to the step of its class; a record
// shorter than its class needs is STATUS_INFO_LENGTH_MISMATCH, a class not served
// STATUS_INVALID_PARAMETER.
template <class Volume, class Open, class Node>
NTSTATUS change_file(Volume &volume, Open &open, Node &node, PIRP irp, const FileChangeSteps<Volume, Open, Node> &steps)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const void *data = irp->AssociatedIrp.SystemBuffer;
    ULONG length = stack->Parameters.SetFile.Length;
    switch (stack->Parameters.SetFile.FileInformationClass) {
    case FileBasicInformation:
        if (length < sizeof(FILE_BASIC_INFORMATION))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        return steps.set_basic(volume, open, node, irp, *static_cast<const FILE_BASIC_INFORMATION *>(data));
    case FileDispositionInformation:
        if (length < sizeof(FILE_DISPOSITION_INFORMATION))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        return steps.set_disposition(volume, open, node, irp,
                                     static_cast<const FILE_DISPOSITION_INFORMATION *>(data)->DeleteFile);
    case FileRenameInformation:
        if (length < offsetof(FILE_RENAME_INFORMATION, FileName))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        return steps.rename(volume, open, node, irp, *static_cast<const FILE_RENAME_INFORMATION *>(data), length);
    case FileEndOfFileInformation:
        if (length < sizeof(FILE_END_OF_FILE_INFORMATION))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        return steps.set_end_of_file(volume, open, node, irp,
                                     static_cast<const FILE_END_OF_FILE_INFORMATION *>(data)->EndOfFile.QuadPart, false);
    case FileAllocationInformation:
        if (length < sizeof(LARGE_INTEGER))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        return steps.set_end_of_file(volume, open, node, irp, static_cast<const LARGE_INTEGER *>(data)->QuadPart, true);
    default:
        return complete(irp, STATUS_INVALID_PARAMETER);
    }
}

} // namespace nt::fs::common
