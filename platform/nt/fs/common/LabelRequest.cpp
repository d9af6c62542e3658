/*
 * Checks a set-label request and copies the label out of its system buffer as a string of its own.
 */
#include "nt/fs/common/LabelRequest.h"

#include <cstddef>
#include <cstring>

namespace nt::fs::common {

Result<std::u16string> requested_label(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->Parameters.SetVolume.FsInformationClass != FileFsLabelInformation)
        return fail(STATUS_INVALID_PARAMETER);
    ULONG length = stack->Parameters.SetVolume.Length;
    constexpr ULONG text_offset = offsetof(FILE_FS_LABEL_INFORMATION, VolumeLabel);
    // This has to come first: it makes the length field readable and keeps length - text_offset
    // below from wrapping.
    if (length < text_offset)
        return fail(STATUS_INFO_LENGTH_MISMATCH);
    const auto *record = static_cast<const unsigned char *>(irp->AssociatedIrp.SystemBuffer);
    ULONG label_bytes = 0;
    std::memcpy(&label_bytes, record, sizeof label_bytes);
    // The text starts at 4, so a 10-byte record holds at most 6 label bytes, 3 characters; 0 bytes
    // give an empty label.
    if (label_bytes % sizeof(char16_t) != 0 || label_bytes > length - text_offset)
        return fail(STATUS_INVALID_PARAMETER);
    std::u16string label(label_bytes / sizeof(char16_t), u'\0');
    std::memcpy(label.data(), record + text_offset, label_bytes);
    return label;
}

} // namespace nt::fs::common
