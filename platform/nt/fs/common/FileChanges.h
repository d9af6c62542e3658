#pragma once

#include "nt/Result.h"
#include "nt/fs/common/Completion.h"

#include <ntifs.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace nt::fs::common {

// The changes a set-information request can make to an open file, each a step of the file system
// over its own volume, open and node. The shell has checked the open's access for the change.
template <class Volume, class Open, class Node>
struct FileChangeSteps {
    NTSTATUS (*set_basic)(Volume &, Open &, Node &, PIRP, const FILE_BASIC_INFORMATION &);
    // Whether the node may be deleted when its last handle goes: a status, the request not completed.
    NTSTATUS (*may_delete)(Volume &, Open &, Node &);
    NTSTATUS (*rename)(Volume &, Open &, Node &, PIRP, const FILE_RENAME_INFORMATION &, ULONG length);
    // allocation tells FileAllocationInformation from FileEndOfFileInformation
    NTSTATUS (*set_end_of_file)(Volume &, Open &, Node &, PIRP, LONGLONG end, bool allocation);
};

// The path a rename names below the volume: the I/O manager gives it as such, or as a bare name
// in the directory of the open's path. A name that is empty, not whole characters or longer than
// the record is STATUS_INVALID_PARAMETER.
Result<std::u16string> rename_target(const FILE_RENAME_INFORMATION &info, ULONG length, std::u16string_view open_path);

// Decodes a set-information request of an open the volume's opens know and hands its record to
// the step of its class; an open of no file is STATUS_INVALID_PARAMETER, a record shorter than
// its class needs STATUS_INFO_LENGTH_MISMATCH, a class not served STATUS_INVALID_PARAMETER.
template <class Volume, class Opens, class Open, class Node>
NTSTATUS change_file(Volume &volume, Opens &opens, PIRP irp, const FileChangeSteps<Volume, Open, Node> &steps)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    auto found = opens.find(stack->FileObject);
    if (found == opens.end() || !found->second->node)
        return complete(irp, STATUS_INVALID_PARAMETER);
    Open &open = *found->second;
    Node &node = *open.node;
    const void *data = irp->AssociatedIrp.SystemBuffer;
    ULONG length = stack->Parameters.SetFile.Length;
    switch (stack->Parameters.SetFile.FileInformationClass) {
    case FileBasicInformation:
        if (length < sizeof(FILE_BASIC_INFORMATION))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        if (!(open.access & FILE_WRITE_ATTRIBUTES))
            return complete(irp, STATUS_ACCESS_DENIED);
        return steps.set_basic(volume, open, node, irp, *static_cast<const FILE_BASIC_INFORMATION *>(data));
    case FileDispositionInformation: {
        if (length < sizeof(FILE_DISPOSITION_INFORMATION))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        if (!(open.access & DELETE))
            return complete(irp, STATUS_ACCESS_DENIED);
        bool remove = static_cast<const FILE_DISPOSITION_INFORMATION *>(data)->DeleteFile;
        if (remove)
            if (NTSTATUS refused = steps.may_delete(volume, open, node); !NT_SUCCESS(refused))
                return complete(irp, refused);
        node.delete_pending = remove;
        return complete(irp, STATUS_SUCCESS);
    }
    case FileRenameInformation:
        if (length < offsetof(FILE_RENAME_INFORMATION, FileName))
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        if (!(open.access & DELETE))
            return complete(irp, STATUS_ACCESS_DENIED);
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
