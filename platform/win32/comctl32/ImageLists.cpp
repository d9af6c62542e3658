// The process's image lists by handle.
#include "win32/comctl32/ImageList.h"

#include "win32/gdi32/Bitmaps.h"

#include <windows.h>

namespace comctl {
namespace {

// Image-list handles lie apart from the window, menu and GDI handles, so a handle of another
// kind given as one fails as one.
constexpr std::uintptr_t first_list_handle = 0x00C00000;
// Handles are handed out four apart, so serial 2 becomes 0x00C00008.
constexpr std::uintptr_t list_handle_step = 4;
// Alpha is the last of a 32-bit pixel's four bytes, after blue, green and red.
constexpr std::size_t alpha_byte = 3;

} // namespace

// The mask drops ILC_MASK, so ILC_COLOR24 | ILC_MASK still gives 24; flags that name no depth give
// 32.
WORD depth_of_flags(UINT flags)
{
    constexpr UINT depth_bits = 0xFE;
    switch (flags & depth_bits) {
    case ILC_COLOR16:
        return 16;
    case ILC_COLOR24:
    case ILC_COLOR4:
    case ILC_COLOR8:
        return 24;
    default:
        return 32;
    }
}

// Works for 32-bit bitmaps only, as it steps four bytes a pixel. In a bottom-up bitmap 16 rows
// tall, y 0 is stored row 15.
BYTE &alpha_at(gdi::Bitmap &bitmap, LONG x, LONG y)
{
    LONG row = bitmap.bottom_up ? bitmap.height - 1 - y : y;
    return bitmap.bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.stride) +
                       static_cast<std::size_t>(x) * 4 + alpha_byte];
}

ListImage ImageList::blank_image() const
{
    ListImage image;
    // The negative height asks for a top-down bitmap.
    image.colour = *gdi::make_dib(cx, -cy, depth, {});
    image.transparent.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), false);
    return image;
}

ImageLists &ImageLists::instance()
{
    static ImageLists lists;
    return lists;
}

HIMAGELIST ImageLists::add(ImageList list)
{
    std::lock_guard guard(lock_);
    // The serial only grows, so a removed list's handle is not given out again.
    auto handle = reinterpret_cast<HIMAGELIST>(first_list_handle + list_handle_step * next_serial_++);
    lists_.emplace(handle, std::make_unique<ImageList>(std::move(list)));
    return handle;
}

void ImageLists::remove(HIMAGELIST handle)
{
    std::lock_guard guard(lock_);
    lists_.erase(handle);
}

// Takes no lock itself, unlike add and remove, and the pointer is good only until the list is
// removed.
ImageList *ImageLists::find(HIMAGELIST handle)
{
    auto found = lists_.find(handle);
    if (found == lists_.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return found->second.get();
}

} // namespace comctl
