// The image-list calls that make, fill, empty and inspect lists.
#include "win32/comctl32/ImageList.h"

#include "win32/gdi32/Bitmaps.h"

#include <windows.h>

#include <utility>

namespace {

using comctl::ImageList;
using comctl::ImageLists;

// Puts the public image-list calls on top of the ImageLists table. A call that takes a list handle
// does its work in a lambda run by ImageLists::with under the table's lock, and value_or turns an
// unknown handle into that call's failure value. Bitmaps and icons are looked up before the lock
// is taken, so a bad one fails without touching the list. New images reach a list through append,
// which gives the index of the first one added, or -1 for none.
int append(ImageList &list, std::vector<comctl::ListImage> images)
{
    if (images.empty())
        return -1;
    int first = static_cast<int>(list.images.size());
    for (auto &image : images)
        list.images.push_back(std::move(image));
    return first;
}

bool in_range(const ImageList &list, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < list.images.size();
}

int add_bitmap(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask, std::optional<COLORREF> mask_colour)
{
    // The holders live until the function returns, so they outlast the use of the raw pointers
    // inside the lambda.
    std::shared_ptr<gdi::Entry> image_holder, mask_holder;
    gdi::Bitmap *image = gdi::find_or_fail<gdi::Bitmap>(hbmImage, image_holder);
    if (!image)
        return -1;
    // A null mask is allowed and means none; a mask handle that is given but names no bitmap fails
    // the whole call.
    gdi::Bitmap *mask = hbmMask ? gdi::find_or_fail<gdi::Bitmap>(hbmMask, mask_holder) : nullptr;
    if (hbmMask && !mask)
        return -1;
    // A bitmap 70 wide added to a list of 16-wide images holds 4 of them; if the list had 3, the
    // answer is 3 and the count becomes 7.
    return ImageLists::instance()
        .with(himl, [&](ImageList &list) { return append(list, images_from_bitmap(list, *image, mask, mask_colour)); })
        .value_or(-1);
}

} // namespace

// The initial and growth counts only size Windows' own storage, which grows here as needed.
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
    if (cx <= 0 || cy <= 0 || cx > gdi::largest_side || cy > gdi::largest_side) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ImageList list;
    list.cx = cx;
    list.cy = cy;
    list.depth = comctl::depth_of_flags(flags);
    list.masked = (flags & ILC_MASK) != 0;
    return ImageLists::instance().add(std::move(list));
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST himl)
{
    // The condition asks whether the handle named a list at all, not for the true inside. The lock
    // is released again before remove is called.
    if (!ImageLists::instance().with(himl, [](ImageList &) { return true; }))
        return FALSE;
    ImageLists::instance().remove(himl);
    return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl)
{
    // An unknown handle gives 0, the same as an empty list.
    return ImageLists::instance().with(himl, [](ImageList &list) { return static_cast<int>(list.images.size()); }).value_or(0);
}

int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    return add_bitmap(himl, hbmImage, hbmMask, std::nullopt);
}

int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    return add_bitmap(himl, hbmImage, nullptr, crMask);
}

// Index -1 adds the icon at the end; any other index replaces the image there.
int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    std::shared_ptr<gdi::Entry> holder;
    gdi::Icon *icon = gdi::find_or_fail<gdi::Icon>(hicon, holder);
    if (!icon)
        return -1;
    return ImageLists::instance()
        .with(himl,
              [&](ImageList &list) {
                  // The index is checked before the icon is stretched; negative values other than
                  // -1 are refused.
                  if (i != -1 && !in_range(list, i))
                      return -1;
                  auto image = image_from_icon(list, *icon);
                  if (!image)
                      return -1;
                  if (i == -1)
                      return append(list, {std::move(*image)});
                  // Replacing in place leaves the other images' indexes as they were.
                  list.images[static_cast<std::size_t>(i)] = std::move(*image);
                  return i;
              })
        .value_or(-1);
}

// Index -1 empties the list.
BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i)
{
    return ImageLists::instance()
        .with(himl,
              [&](ImageList &list) {
                  if (i == -1) {
                      list.images.clear();
                      return TRUE;
                  }
                  if (!in_range(list, i))
                      return FALSE;
                  // Later images move down by one: removing index 1 of 4 makes the old 2 and 3
                  // into 1 and 2. Indexes kept elsewhere, such as HeaderItem's image, are not
                  // adjusted here.
                  list.images.erase(list.images.begin() + i);
                  return TRUE;
              })
        .value_or(FALSE);
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    // Returns the colour that was set before; CLR_NONE can mean either no background or an unknown
    // handle.
    return ImageLists::instance()
        .with(himl, [&](ImageList &list) { return std::exchange(list.background, clrBk); })
        .value_or(CLR_NONE);
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl)
{
    return ImageLists::instance().with(himl, [](ImageList &list) { return list.background; }).value_or(CLR_NONE);
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy)
{
    // Both pointers are required, even if the caller wants one size. For an unknown handle neither
    // is written, so the values are good only after TRUE.
    if (!cx || !cy)
        return FALSE;
    return ImageLists::instance()
        .with(himl,
              [&](ImageList &list) {
                  *cx = list.cx;
                  *cy = list.cy;
                  return TRUE;
              })
        .value_or(FALSE);
}
