// Making device contexts, selecting objects into them and the state they keep.
#include "win32/gdi32/DeviceContexts.h"

#include <windows.h>

namespace {

// Windows' fixed screen: what GetDeviceCaps reports for every device context.
constexpr int screen_width = 1024;
constexpr int screen_height = 768;
// Programs turn points into pixels with this: 12 points come to 12 * 96 / 72 = 16 pixels.
constexpr int pixels_per_inch = 96;

// Stock objects fill the slots so that pen, brush and font can be looked up before a program
// selects its own. The bitmap is left to the caller, as only memory contexts need one.
gdi::DcState initial_state()
{
    gdi::DcState state;
    state.brush = gdi::stock_object(WHITE_BRUSH);
    state.pen = gdi::stock_object(BLACK_PEN);
    state.font = gdi::stock_object(SYSTEM_FONT);
    return state;
}

// A memory device context draws on the bitmap selected into it.
void draw_on_selected_bitmap(gdi::DeviceContext &dc)
{
    // The canvas is tied to one bitmap's pixels, so this must run after each change of the
    // selected bitmap. Without pixels a null canvas stands in, and drawing calls still have an
    // object to call.
    auto pixels = gdi::selected_pixels(dc);
    dc.canvas = pixels ? gdi::current_painting().canvas_over(*pixels) : gdi::make_null_canvas();
    dc.size = pixels ? SIZE{pixels->width, pixels->height} : SIZE{};
}

// A bitmap is drawn on by one device context at a time.
bool selected_elsewhere(HGDIOBJ bitmap, const gdi::DeviceContext &into)
{
    // The context's own bitmap is let through, so selecting it again succeeds.
    return into.state.bitmap != bitmap && gdi::is_selected(bitmap);
}

// Refuses contexts that are not memory ones. A refusal leaves both the selection and the canvas as
// they were.
HGDIOBJ select_bitmap(gdi::DeviceContext &dc, HGDIOBJ bitmap)
{
    if (!dc.memory || selected_elsewhere(bitmap, dc))
        return nullptr;
    HGDIOBJ previous = dc.state.bitmap;
    dc.state.bitmap = bitmap;
    // Comes after the new handle is stored, because the canvas is made from the state's bitmap.
    draw_on_selected_bitmap(dc);
    return previous;
}

// Hands back the old handle, which a program selects again when it has finished drawing.
HGDIOBJ swap(HGDIOBJ &slot, HGDIOBJ object)
{
    HGDIOBJ previous = slot;
    slot = object;
    return previous;
}

template <typename T>
T swap_value(T &slot, T value)
{
    T previous = slot;
    slot = value;
    return previous;
}

// No clip at all counts as SIMPLEREGION; NULLREGION means a clip that lets nothing through.
int region_kind(const gdi::Clip &clip)
{
    return clip && gdi::empty(*clip) ? NULLREGION : SIMPLEREGION;
}

// The pointer to member lets the viewport and window setters share one body.
bool set_origin(HDC hdc, POINT gdi::DcState::*origin, int x, int y, LPPOINT previous)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return false;
    POINT &slot = target.dc->state.*origin;
    // Must be read before the slot is overwritten; a caller may pass null if it does not want the
    // old origin.
    if (previous)
        *previous = slot;
    slot = {x, y};
    return true;
}

} // namespace

namespace gdi {

// Takes over the canvas and selects no bitmap, since the pixels go wherever that canvas puts them.
HDC create_dc_over(std::unique_ptr<Canvas> canvas, SIZE size)
{
    DeviceContext dc;
    dc.state = initial_state();
    dc.canvas = std::move(canvas);
    dc.size = size;
    return static_cast<HDC>(insert_object(std::move(dc)));
}

} // namespace gdi

// The given context is only checked for validity and nothing is copied from it; null is accepted.
HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    if (hdc && !gdi::find_dc(hdc))
        return nullptr;
    gdi::DeviceContext dc;
    dc.memory = true;
    dc.state = initial_state();
    dc.state.bitmap = gdi::default_bitmap();
    draw_on_selected_bitmap(dc);
    return static_cast<HDC>(gdi::insert_object(std::move(dc)));
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    // Looking the handle up as a device context first keeps a handle of another kind, such as a
    // brush, from being removed here.
    if (!gdi::find_dc(hdc))
        return FALSE;
    gdi::remove_object(hdc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    auto target = gdi::find_dc(hdc);
    // The object is looked up only once the context is found, so a bad handle on either side ends
    // in the same error.
    auto entry = target ? gdi::find_object(h) : nullptr;
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    gdi::DcState &state = target.dc->state;
    if (std::holds_alternative<gdi::Bitmap>(entry->object))
        return select_bitmap(*target.dc, h);
    if (std::holds_alternative<gdi::Brush>(entry->object))
        return swap(state.brush, h);
    if (std::holds_alternative<gdi::Pen>(entry->object))
        return swap(state.pen, h);
    if (std::holds_alternative<gdi::Font>(entry->object))
        return swap(state.font, h);
    if (auto *region = std::get_if<gdi::Region>(&entry->object)) {
        // Only the box is copied, so the context does not depend on the region afterwards. The
        // result is a region kind and not a previous handle, so it must not be selected back.
        state.clip = region->box;
        return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(region_kind(state.clip)));
    }
    // Reached by objects that cannot be selected, such as another device context.
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return nullptr;
    // The clip is kept as a rectangle without a handle, so asking for a region ends in the default
    // case.
    const gdi::DcState &state = target.dc->state;
    switch (type) {
    case OBJ_BITMAP: return state.bitmap;
    case OBJ_BRUSH: return state.brush;
    case OBJ_PEN: return state.pen;
    case OBJ_FONT: return state.font;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

int WINAPI SaveDC(HDC hdc)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return 0;
    // The level is the stack's size after the push: the first save returns 1, which leaves 0 to
    // mean failure.
    target.dc->saved.push_back(target.dc->state);
    return static_cast<int>(target.dc->saved.size());
}

// A positive level goes back to the state SaveDC numbered so; a negative one counts back
// from the latest. Either drops the states kept after it.
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    auto &saved = target.dc->saved;
    // With three states saved, -1 gives 3 + 1 - 1 = level 3 and -3 gives level 1; -4 gives 0 and
    // is refused.
    int level = nSavedDC < 0 ? static_cast<int>(saved.size()) + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > static_cast<int>(saved.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HGDIOBJ bitmap = target.dc->state.bitmap;
    // Copied out before the resize, which destroys the restored level as well: going back to level
    // 2 of 3 leaves one state saved.
    target.dc->state = saved[static_cast<std::size_t>(level - 1)];
    saved.resize(static_cast<std::size_t>(level - 1));
    // The canvas is not part of the saved state, so it is rebuilt when the restored bitmap differs
    // from the one it was made over.
    if (target.dc->memory && target.dc->state.bitmap != bitmap)
        draw_on_selected_bitmap(*target.dc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return 0;
    switch (index) {
    case HORZRES: return screen_width;
    case VERTRES: return screen_height;
    // Follows the selected bitmap, so a memory context holding a 1-bit bitmap reports 1 while the
    // resolution stays the screen's.
    case BITSPIXEL: return gdi::depth_of(*target.dc);
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return pixels_per_inch;
    default: return 0;
    }
}

// Logical units are pixels, and stay so: no program here asks for another mapping.
int WINAPI SetMapMode(HDC hdc, int iMode)
{
    if (!gdi::find_dc(hdc))
        return 0;
    if (iMode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The return value is the previous mode, which can only have been MM_TEXT.
    return MM_TEXT;
}

int WINAPI GetMapMode(HDC hdc)
{
    return gdi::find_dc(hdc) ? MM_TEXT : 0;
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return set_origin(hdc, &gdi::DcState::viewport_origin, x, y, lppt);
}

// Works against the viewport origin: raising this one moves drawing left and up.
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return set_origin(hdc, &gdi::DcState::window_origin, x, y, lppt);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return ERROR;
    // The clip is kept in device coordinates, so moving an origin later does not move it.
    RECT box = gdi::to_device(*target.dc, RECT{left, top, right, bottom});
    gdi::Clip &clip = target.dc->state.clip;
    // Boxes that do not meet leave an inverted rectangle, not a missing clip: 0..10 with 20..30
    // gives 20..10, which is reported as NULLREGION.
    clip = clip ? gdi::intersection(*clip, box) : box;
    return region_kind(clip);
}

// The region is in device coordinates; none takes the clip away.
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return ERROR;
    if (!hrgn) {
        target.dc->state.clip.reset();
        return SIMPLEREGION;
    }
    // Keeps the region alive while its box is copied. The box replaces the old clip instead of
    // narrowing it.
    std::shared_ptr<gdi::Entry> holder;
    const gdi::Region *region = gdi::find_or_fail<gdi::Region>(hrgn, holder);
    if (!region)
        return ERROR;
    target.dc->state.clip = region->box;
    return region_kind(target.dc->state.clip);
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    auto target = gdi::find_dc(hdc);
    // Only the red, green and blue bytes are kept: 0x02FF8000 is stored as 0x00FF8000. A colour
    // stored this way can never equal CLR_INVALID, so a later return of it still means failure.
    return target ? swap_value(target.dc->state.text_colour, color & 0xffffff) : CLR_INVALID;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    auto target = gdi::find_dc(hdc);
    return target ? target.dc->state.text_colour : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    auto target = gdi::find_dc(hdc);
    return target ? swap_value(target.dc->state.background_colour, color & 0xffffff) : CLR_INVALID;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    auto target = gdi::find_dc(hdc);
    return target ? target.dc->state.background_colour : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return 0;
    // A refused mode leaves the old one in force. The failure value 0 is neither TRANSPARENT nor
    // OPAQUE.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return swap_value(target.dc->state.background_mode, mode);
}

int WINAPI GetBkMode(HDC hdc)
{
    auto target = gdi::find_dc(hdc);
    return target ? target.dc->state.background_mode : 0;
}
