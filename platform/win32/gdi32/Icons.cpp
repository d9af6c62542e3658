// Icons as objects, and the calls that make, copy, inspect and destroy them.
#include "win32/gdi32/Icons.h"

#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Pixels.h"

#include <windows.h>

#include <cstdint>

namespace gdi {
namespace {

// Builds icons from bitmaps or decoded images, resizes them, and keeps them in the object table
// behind handles. An icon owns its mask and colour bitmaps: they are copied in from the caller's
// bitmaps and copied out again for inspection, so neither side sees later changes by the other. A
// monochrome icon has no colour bitmap and carries a mask of double height, which resizing and the
// size check must both allow for.
constexpr std::size_t alpha_byte = 3;

bool has_alpha(const Bitmap &colour)
{
    if (colour.bits_per_pixel != 32)
        return false;
    // Looks at the fourth byte of each 4-byte pixel. A 32-bit bitmap with zero in all of them is
    // treated as having no alpha, since it would otherwise be wholly transparent.
    for (std::size_t i = alpha_byte; i < colour.bits.size(); i += 4)
        if (colour.bits[i] != 0)
            return true;
    return false;
}

Bitmap *bitmap_of(HBITMAP handle, std::shared_ptr<Entry> &holder)
{
    return find_or_fail<Bitmap>(handle, holder);
}

HBITMAP insert_bitmap_copy(const Bitmap &bitmap)
{
    return static_cast<HBITMAP>(insert_object(bitmap));
}

} // namespace

HICON insert_icon(Icon icon)
{
    return static_cast<HICON>(insert_object(std::move(icon)));
}

Icon icon_from_image(images::DecodedIconImage image)
{
    Icon icon;
    icon.alpha = image.colour.has_alpha;
    icon.colour = std::move(image.colour.bitmap);
    icon.mask = std::move(image.mask);
    // Comes after the bitmaps are in place, because the icon's size depends on them.
    icon.hotspot = {icon.width() / 2, icon.height() / 2};
    return icon;
}

std::optional<Icon> resized(Icon icon, LONG width, LONG height)
{
    if (icon.width() == width && icon.height() == height)
        return icon;
    // Multiplies in 64 bits so that large sizes do not overflow. A hotspot at 16 in a width of 32
    // moves to 16 * 48 / 32 = 24 when the width becomes 48.
    auto scale = [](LONG at, LONG to, LONG from) { return static_cast<LONG>(std::int64_t{at} * to / from); };
    // Must run before the bitmaps are moved out below, while the icon still knows its old size.
    icon.hotspot = {scale(icon.hotspot.x, width, icon.width()), scale(icon.hotspot.y, height, icon.height())};
    auto mask = stretched(std::move(icon.mask), width, icon.monochrome ? height * 2 : height);
    // A monochrome icon gets an empty bitmap here, so that the check below fails only on a real
    // stretching failure.
    auto colour = icon.monochrome ? std::optional<Bitmap>(Bitmap{}) : stretched(std::move(icon.colour), width, height);
    if (!mask || !colour)
        return std::nullopt;
    icon.mask = std::move(*mask);
    icon.colour = std::move(*colour);
    return icon;
}

} // namespace gdi

HICON WINAPI CreateIconIndirect(PICONINFO piconinfo)
{
    if (!piconinfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<gdi::Entry> mask_holder;
    std::shared_ptr<gdi::Entry> colour_holder;
    gdi::Bitmap *mask = gdi::bitmap_of(piconinfo->hbmMask, mask_holder);
    if (!mask)
        return nullptr;
    gdi::Icon icon;
    // A copy, so the caller still owns its bitmap and may delete it.
    icon.mask = *mask;
    icon.monochrome = piconinfo->hbmColor == nullptr;
    if (!icon.monochrome) {
        gdi::Bitmap *colour = gdi::bitmap_of(piconinfo->hbmColor, colour_holder);
        if (!colour)
            return nullptr;
        icon.colour = *colour;
        icon.alpha = gdi::has_alpha(*colour);
    }
    // Without a colour bitmap the mask holds two images, one above the other, so its height must
    // be even: 64 rows make an icon 32 high.
    bool sizes_agree = icon.monochrome ? mask->height % 2 == 0
                                       : icon.colour.width == mask->width && icon.colour.height == mask->height;
    if (!sizes_agree) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    icon.is_icon = piconinfo->fIcon != FALSE;
    // The caller's hotspot counts only for cursors; an icon's is its centre.
    icon.hotspot = icon.is_icon ? POINT{icon.width() / 2, icon.height() / 2}
                                : POINT{static_cast<LONG>(piconinfo->xHotspot), static_cast<LONG>(piconinfo->yHotspot)};
    return gdi::insert_icon(std::move(icon));
}

// The bitmaps handed out are new ones, which the caller deletes.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    std::shared_ptr<gdi::Entry> holder;
    const gdi::Icon *icon = gdi::find_or_fail<gdi::Icon>(hIcon, holder);
    if (!icon)
        return FALSE;
    // Nothing is written or created until both arguments have passed.
    if (!piconinfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    piconinfo->fIcon = icon->is_icon ? TRUE : FALSE;
    piconinfo->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    piconinfo->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    piconinfo->hbmMask = gdi::insert_bitmap_copy(icon->mask);
    piconinfo->hbmColor = icon->monochrome ? nullptr : gdi::insert_bitmap_copy(icon->colour);
    return TRUE;
}

BOOL WINAPI DestroyIcon(HICON hIcon)
{
    std::shared_ptr<gdi::Entry> holder;
    if (!gdi::find_or_fail<gdi::Icon>(hIcon, holder))
        return FALSE;
    // Stock icons are shared, so destroying one reports success and leaves it in the table.
    if (!holder->stock)
        gdi::remove_object(hIcon);
    return TRUE;
}

HICON WINAPI CopyIcon(HICON hIcon)
{
    std::shared_ptr<gdi::Entry> holder;
    const gdi::Icon *icon = gdi::find_or_fail<gdi::Icon>(hIcon, holder);
    // The icon is passed by value, so the new handle has its own bitmaps and is destroyed
    // separately.
    return icon ? gdi::insert_icon(*icon) : nullptr;
}
