// The volume label of an NTFS volume: $Volume's name attribute, as long as Windows lets it be.
#include "nt/fs/common/LabelRequest.h"
#include "nt/fs/ntfs/Volume.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::ntfs {
namespace {

// The constant counts bytes; in characters the limit is 32.
constexpr std::size_t longest_label = MAXIMUM_VOLUME_LABEL_LENGTH / sizeof(WCHAR);

NTSTATUS set_label(Volume &volume, std::u16string_view label)
{
    if (label.size() > longest_label)
        return STATUS_INVALID_VOLUME_LABEL;
    // The disk comes first: if the library refuses, the label in memory and the one in the
    // parameter block both stay as they were.
    if (auto renamed = volume.ntfs->set_label(label); !renamed)
        return status_of(renamed.error());
    volume.label = std::u16string(label);
    show_label(volume);
    return STATUS_SUCCESS;
}

} // namespace

void show_label(Volume &volume)
{
    // A longer label is shown cut off, which keeps the copy inside the block's fixed array.
    std::size_t characters = std::min(volume.label.size(), longest_label);
    std::memcpy(volume.vpb->VolumeLabel, volume.label.data(), characters * sizeof(WCHAR));
    // Counted in bytes, so a label of 8 characters gives 16.
    volume.vpb->VolumeLabelLength = static_cast<USHORT>(characters * sizeof(WCHAR));
}

NTSTATUS Volume::set_volume(PIRP irp)
{
    Volume &volume = *this;
    auto label = common::requested_label(irp);
    if (!label)
        return complete(irp, label.error());
    return complete(irp, set_label(volume, label.value()));
}

} // namespace nt::fs::ntfs
