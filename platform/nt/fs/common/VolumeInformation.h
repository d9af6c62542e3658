#pragma once

#include "nt/fs/common/Completion.h"

#include <ntifs.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace nt::fs::common {

// Answers with a record that ends in text: as much as the caller's buffer holds, and
// STATUS_BUFFER_OVERFLOW when the text is cut; a buffer that misses the fixed part is
// STATUS_INFO_LENGTH_MISMATCH.
template <class Record>
NTSTATUS answer_with_text(PIRP irp, ULONG length, const Record &record, std::u16string_view text, std::size_t text_offset)
{
    if (length < text_offset)
        return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
    std::size_t whole = text_offset + text.size() * sizeof(char16_t);
    std::size_t bytes = std::min<std::size_t>(length, whole);
    std::vector<unsigned char> answer(std::max(whole, sizeof record));
    std::memcpy(answer.data(), &record, sizeof record);
    std::memcpy(answer.data() + text_offset, text.data(), text.size() * sizeof(char16_t));
    std::memcpy(irp->AssociatedIrp.SystemBuffer, answer.data(), bytes);
    return complete(irp, bytes < whole ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS, bytes);
}

// FileFsVolumeInformation: the record the file system filled in, with the label after it.
inline NTSTATUS answer_volume_label(PIRP irp, ULONG length, FILE_FS_VOLUME_INFORMATION info, std::u16string_view label)
{
    info.VolumeLabelLength = static_cast<ULONG>(label.size() * sizeof(char16_t));
    return answer_with_text(irp, length, info, label, offsetof(FILE_FS_VOLUME_INFORMATION, VolumeLabel));
}

// FileFsAttributeInformation: what the file system can do, and its name.
inline NTSTATUS answer_file_system(PIRP irp, ULONG length, ULONG attributes, LONG max_component_length,
                                   std::u16string_view name)
{
    FILE_FS_ATTRIBUTE_INFORMATION info{};
    info.FileSystemAttributes = attributes;
    info.MaximumComponentNameLength = max_component_length;
    info.FileSystemNameLength = static_cast<ULONG>(name.size() * sizeof(char16_t));
    return answer_with_text(irp, length, info, name, offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName));
}

} // namespace nt::fs::common
