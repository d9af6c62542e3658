// The volume label of a FAT volume as Windows' FAT driver keeps it: read from the root's label
// entry alone, set in that entry (renamed, written, or deleted for an empty label) and in the boot
// sector's copy of it, which older tools read.
#include "nt/fs/common/LabelRequest.h"
#include "nt/fs/fat/Directory.h"
#include "nt/fs/fat/Requests.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nt::fs::fat {
namespace {

constexpr char no_name[] = "NO NAME    ";
// Characters no FAT label holds, beside the control characters.
constexpr std::u16string_view refused_in_label = u"*?/\\|.,;:+=[]<>\"";
constexpr char16_t first_printable = u' ';
constexpr char16_t last_ascii = u'~';

// The label as the entry holds it: upper case and blank-padded. Labels are kept to ASCII here,
// so the OEM code page of the volume never matters.
Result<std::optional<ShortName>> label_field(std::u16string_view label)
{
    while (!label.empty() && label.back() == u' ')
        label.remove_suffix(1);
    if (label.empty())
        return std::optional<ShortName>{};
    if (label.size() > short_name_length)
        return fail(STATUS_INVALID_VOLUME_LABEL);
    ShortName field;
    field.fill(' ');
    for (std::size_t i = 0; i < label.size(); ++i) {
        char16_t c = label[i];
        if (c < first_printable || c > last_ascii || refused_in_label.find(c) != std::u16string_view::npos)
            return fail(STATUS_INVALID_VOLUME_LABEL);
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        field[i] = static_cast<char>(c);
    }
    return std::optional<ShortName>{field};
}

// The label the volume shows, in the VPB too.
void show_label(Volume &volume, std::u16string label)
{
    volume.label = std::move(label);
    std::size_t characters = std::min<std::size_t>(volume.label.size(), MAXIMUM_VOLUME_LABEL_LENGTH / sizeof(WCHAR));
    std::memcpy(volume.vpb->VolumeLabel, volume.label.data(), characters * sizeof(WCHAR));
    volume.vpb->VolumeLabelLength = static_cast<USHORT>(characters * sizeof(WCHAR));
}

// A boot sector without the extended record has no label field to keep up to date.
Result<void> write_boot_label(Volume &volume, u64 sector, const char *field)
{
    if (volume.geometry.label_offset == 0)
        return {};
    std::vector<u8> boot(volume.geometry.bytes_per_sector);
    if (auto read = volume.read_sectors(sector, 1, boot.data()); !read)
        return read;
    std::memcpy(boot.data() + volume.geometry.label_offset, field, short_name_length);
    return volume.write_sectors(sector, 1, boot.data());
}

Result<void> set_label(Volume &volume, std::u16string_view label)
{
    auto field = label_field(label);
    if (!field)
        return fail(field.error());
    auto root = Directory::read(volume, volume.root_directory());
    if (!root)
        return fail(root.error());
    if (auto written = root->set_label(volume, *field); !written)
        return written;
    const char *boot_field = *field ? (*field)->data() : no_name;
    if (auto written = write_boot_label(volume, 0, boot_field); !written)
        return written;
    // FAT32 keeps a copy of the boot sector that the tools compare with the first.
    if (volume.geometry.type == FatType::fat32) {
        std::vector<u8> boot(volume.geometry.bytes_per_sector);
        if (auto read = volume.read_sectors(0, 1, boot.data()); !read)
            return read;
        u16 backup = reinterpret_cast<const Fat32BootSector *>(boot.data())->fat32.backup_boot_sector;
        if (backup != 0 && backup < volume.geometry.reserved_sectors)
            if (auto written = write_boot_label(volume, backup, boot_field); !written)
                return written;
    }
    show_label(volume, *field ? label_text(**field) : std::u16string{});
    return {};
}

} // namespace

void load_label(Volume &volume)
{
    // A label in the boot sector alone is none: what erased the entry, or wrote only the boot
    // sector, left the volume without one.
    auto root = Directory::read(volume, volume.root_directory());
    show_label(volume, root && root->label() ? label_text(root->label()->short_name()) : std::u16string{});
}

NTSTATUS Volume::set_volume(PIRP irp)
{
    Volume &volume = *this;
    auto label = common::requested_label(irp);
    if (!label)
        return complete(irp, label.error());
    return complete(irp, set_label(volume, label.value()).error());
}

} // namespace nt::fs::fat
