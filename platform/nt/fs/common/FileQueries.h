#pragma once

#include "nt/Result.h"
#include "nt/fs/common/Completion.h"
#include "nt/fs/common/OpenNodes.h"

#include <ntifs.h>

namespace nt::fs::common {

// The records a query-information request can ask of an open file, each made by a step of the
// file system over its own volume, open and node.
template <class Volume, class Open, class Node>
struct FileQuerySteps {
    Result<FILE_BASIC_INFORMATION> (*basic)(Volume &, Open &, Node &);
    // The shell fills in DeletePending.
    Result<FILE_STANDARD_INFORMATION> (*standard)(Volume &, Open &, Node &);
};

// Answers a query-information request of an open the volume's opens know with the record of its
// class; an open of no file, or a class not served, is STATUS_INVALID_PARAMETER.
template <class Volume, class Opens, class Open, class Node>
NTSTATUS query_file(Volume &volume, Opens &opens, PIRP irp, const FileQuerySteps<Volume, Open, Node> &steps)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    auto found = opened(opens, stack->FileObject);
    if (!found.node)
        return complete(irp, STATUS_INVALID_PARAMETER);
    ULONG length = stack->Parameters.QueryFile.Length;
    switch (stack->Parameters.QueryFile.FileInformationClass) {
    case FileBasicInformation: {
        auto basic = steps.basic(volume, *found.open, *found.node);
        if (!basic)
            return complete(irp, basic.error());
        return answer(irp, length, *basic);
    }
    case FileStandardInformation: {
        auto standard = steps.standard(volume, *found.open, *found.node);
        if (!standard)
            return complete(irp, standard.error());
        standard->DeletePending = found.node->delete_pending || found.open->delete_on_close;
        return answer(irp, length, *standard);
    }
    default:
        return complete(irp, STATUS_INVALID_PARAMETER);
    }
}

} // namespace nt::fs::common
