// An image list: images of one size and depth, each with the pixels it was given and which of
// them are transparent. Handles name entries of one table, guarded by one lock that no drawing
// or window call is ever made under for longer than the call itself.
#pragma once

#include "win32/gdi32/Objects.h"

#include <commctrl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace comctl {

struct ListImage {
    // cx by cy, top-down, of the list's depth; a 32-bit one keeps the alpha it was given.
    gdi::Bitmap colour;
    // One flag a pixel, row by row: where a masked list shows what lies beneath.
    std::vector<bool> transparent;
    // A 32-bit image whose fourth bytes say how opaque each pixel is; its mask follows them.
    bool alpha = false;
};

struct ImageList {
    LONG cx = 0;
    LONG cy = 0;
    WORD depth = 32;
    bool masked = false;
    COLORREF background = CLR_NONE;
    std::vector<ListImage> images;

    ListImage blank_image() const;
};

// The depth an ILC_COLOR* flag asks for. The palette depths are kept in 24 bits, so no colour
// given to such a list is lost; the display's depth is 32.
WORD depth_of_flags(UINT flags);

// A pixel's alpha byte in a 32-bit bitmap, whichever way its rows run.
BYTE &alpha_at(gdi::Bitmap &bitmap, LONG x, LONG y);

class ImageLists {
public:
    static ImageLists &instance();

    HIMAGELIST add(ImageList list);
    void remove(HIMAGELIST handle);
    // Runs `work` on the list under the lock; nothing (and ERROR_INVALID_HANDLE set) for a
    // handle that names none.
    template <typename Work>
    auto with(HIMAGELIST handle, Work work) -> std::optional<decltype(work(std::declval<ImageList &>()))>
    {
        std::lock_guard guard(lock_);
        ImageList *list = find(handle);
        if (!list)
            return std::nullopt;
        return work(*list);
    }

private:
    ImageList *find(HIMAGELIST handle);

    std::mutex lock_;
    std::unordered_map<HIMAGELIST, std::unique_ptr<ImageList>> lists_;
    std::uintptr_t next_serial_ = 1;
};

// Images cut from a bitmap, as many as its width holds; `mask` (white = transparent) or
// `mask_colour` gives their transparency in a masked list, and a list without a mask takes
// every pixel as it is.
std::vector<ListImage> images_from_bitmap(const ImageList &list, gdi::Bitmap &bitmap, gdi::Bitmap *mask,
                                          std::optional<COLORREF> mask_colour);
// The icon stretched to the list's size; none when it cannot be.
std::optional<ListImage> image_from_icon(const ImageList &list, gdi::Icon icon);

// What ImageList_DrawEx puts down, as a 32-bit top-down bitmap with alpha over the target.
struct DrawRequest {
    LONG width = 0;
    LONG height = 0;
    COLORREF background = CLR_DEFAULT;
    COLORREF foreground = CLR_DEFAULT;
    UINT style = ILD_NORMAL;
};
gdi::Bitmap composed(const ImageList &list, ListImage &image, const DrawRequest &request);
gdi::Icon icon_of(const ImageList &list, ListImage &image, UINT style);

} // namespace comctl
