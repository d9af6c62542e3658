// Icons from the resource forms: an RT_ICON image, and the choice among an RT_GROUP_ICON's entries.
#include "win32/gdi32/Icons.h"
#include "win32/gdi32/images/IconDirectory.h"
#include "win32/gdi32/images/ImageRecords.h"

#include <windows.h>

namespace {

// A cursor resource starts with its hotspot, two WORDs, before the image.
constexpr std::size_t cursor_hotspot_bytes = 4;
constexpr WORD display_depth = 32;

// An explicit size wins. Zero means the system's size with LR_DEFAULTSIZE and the image's own size
// otherwise.
LONG wanted_side(int asked, UINT flags, LONG own)
{
    if (asked != 0)
        return asked;
    return (flags & LR_DEFAULTSIZE) ? gdi::icon_side : own;
}

} // namespace

HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                                      int cyDesired, UINT Flags)
{
    std::size_t skip = fIcon ? 0 : cursor_hotspot_bytes;
    // The size check ensures that a cursor's four hotspot bytes exist before they are skipped here
    // and read below.
    if (!presbits || dwVer != gdi::icon_resource_version || dwResSize < skip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::span<const BYTE> bytes(presbits, dwResSize);
    auto image = gdi::images::decode_icon_entry_image(bytes.subspan(skip));
    if (!image) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    gdi::Icon icon = gdi::icon_from_image(std::move(*image));
    icon.is_icon = fIcon != FALSE;
    // Replaces the centred hotspot set by icon_from_image. The words are little-endian, so bytes
    // 16 and 1 give 16 + 256 = 272. This must precede resizing, which scales the hotspot with the
    // image.
    if (!fIcon)
        icon.hotspot = {presbits[0] | (presbits[1] << 8), presbits[2] | (presbits[3] << 8)};
    // Both sides are worked out before the icon is moved into `resized`.
    LONG width = wanted_side(cxDesired, Flags, icon.width());
    LONG height = wanted_side(cyDesired, Flags, icon.height());
    auto sized = gdi::resized(std::move(icon), width, height);
    if (!sized) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return gdi::insert_icon(std::move(*sized));
}

// The call is given no length: the directory's own count says how far it reaches.
int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags)
{
    if (!presbits || !fIcon) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto *directory = reinterpret_cast<const gdi::images::IconDirectory *>(presbits);
    std::size_t length = sizeof(gdi::images::IconDirectory) +
                         std::size_t{directory->count} * sizeof(gdi::images::GroupIconDirectoryEntry);
    auto entries = gdi::images::read_group_icon_directory(std::span<const BYTE>(presbits, length));
    if (!entries) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // Zero means the system size here with or without LR_DEFAULTSIZE, as there is no single image
    // whose own size could be used.
    LONG width = cxDesired != 0 ? cxDesired : gdi::icon_side;
    LONG height = cyDesired != 0 ? cyDesired : gdi::icon_side;
    WORD depth = (Flags & LR_MONOCHROME) ? 1 : display_depth;
    // closest_entry gives a position in the list; what is returned is that entry's image number,
    // by which LoadImageA's resource path then finds the RT_ICON. Zero is the failure value.
    return static_cast<int>((*entries)[gdi::images::closest_entry(*entries, width, height, depth)].image);
}
