// The volume label of an NTFS volume: $Volume's name attribute, as long as Windows lets it be.
#include "nt/fs/ntfs/Volume.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::ntfs {
namespace {

constexpr std::size_t longest_label = MAXIMUM_VOLUME_LABEL_LENGTH / sizeof(WCHAR);

NTSTATUS set_label(Volume &volume, std::u16string_view label)
{
    if (label.size() > longest_label)
        return STATUS_INVALID_VOLUME_LABEL;
    if (auto renamed = volume.ntfs->set_label(label); !renamed)
        return status_of(renamed.error());
    volume.label = std::u16string(label);
    show_label(volume);
    return STATUS_SUCCESS;
}

} // namespace

void show_label(Volume &volume)
{
    std::size_t characters = std::min(volume.label.size(), longest_label);
    std::memcpy(volume.vpb->VolumeLabel, volume.label.data(), characters * sizeof(WCHAR));
    volume.vpb->VolumeLabelLength = static_cast<USHORT>(characters * sizeof(WCHAR));
}

NTSTATUS set_volume(Volume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->Parameters.SetVolume.FsInformationClass != FileFsLabelInformation)
        return complete(irp, STATUS_INVALID_PARAMETER);
    ULONG length = stack->Parameters.SetVolume.Length;
    constexpr ULONG text_offset = offsetof(FILE_FS_LABEL_INFORMATION, VolumeLabel);
    if (length < text_offset)
        return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
    const auto *record = static_cast<const u8 *>(irp->AssociatedIrp.SystemBuffer);
    ULONG label_bytes = 0;
    std::memcpy(&label_bytes, record, sizeof label_bytes);
    if (label_bytes % sizeof(char16_t) != 0 || label_bytes > length - text_offset)
        return complete(irp, STATUS_INVALID_PARAMETER);
    std::u16string label(label_bytes / sizeof(char16_t), u'\0');
    std::memcpy(label.data(), record + text_offset, label_bytes);
    return complete(irp, set_label(volume, label));
}

} // namespace nt::fs::ntfs
