// The Static class: text, images, rectangles and frames. It lets the mouse through to what lies
// below unless SS_NOTIFY asks it to tell its parent of clicks. An icon or bitmap static paints
// its image itself, and loads the one a dialog template names by ordinal when it is made.
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <windows.h>

using namespace win32::ui;

namespace {

struct StaticState {
    HFONT font = nullptr;
    HANDLE icon = nullptr;
    HANDLE bitmap = nullptr;
};

// A dialog hands a control a title given as a resource ordinal as a 0xFF mark, then the
// ordinal's low and high bytes (either may be zero), as Windows' ANSI dialogs do.
constexpr char ordinal_text_mark = '\xFF';

DWORD type_of(HWND label)
{
    return style_of(label) & SS_TYPEMASK;
}

bool shows_image(HWND label)
{
    DWORD type = type_of(label);
    return type == SS_ICON || type == SS_BITMAP;
}

bool notifies(HWND label)
{
    return style_of(label) & SS_NOTIFY;
}

HANDLE *image_slot(StaticState &state, WPARAM type)
{
    switch (type) {
    case IMAGE_ICON:
    case IMAGE_CURSOR:
        return &state.icon;
    case IMAGE_BITMAP:
        return &state.bitmap;
    default:
        return nullptr;
    }
}

SIZE bitmap_size(HBITMAP bitmap)
{
    BITMAP described{};
    if (!bitmap || !GetObjectA(bitmap, sizeof described, &described))
        return {0, 0};
    return {described.bmWidth, described.bmHeight};
}

// A monochrome icon's mask holds the AND and XOR halves one above the other.
SIZE icon_size(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return {0, 0};
    SIZE size = bitmap_size(info.hbmColor ? info.hbmColor : info.hbmMask);
    if (!info.hbmColor)
        size.cy /= 2;
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return size;
}

SIZE image_size(HWND label, const StaticState &state)
{
    if (type_of(label) == SS_ICON)
        return icon_size(static_cast<HICON>(state.icon));
    return bitmap_size(static_cast<HBITMAP>(state.bitmap));
}

// The control takes its image's size, unless SS_CENTERIMAGE or SS_REALSIZECONTROL keep its own.
void fit_to_image(HWND label, const StaticState &state)
{
    if (!shows_image(label) || (style_of(label) & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        return;
    SIZE size = image_size(label, state);
    if (size.cx > 0 && size.cy > 0)
        SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT set_image(HWND label, StaticState &state, WPARAM type, HANDLE image)
{
    HANDLE *slot = image_slot(state, type);
    if (slot == nullptr)
        return 0;
    HANDLE previous = *slot;
    *slot = image;
    fit_to_image(label, state);
    show_changed(label);
    InvalidateRect(label, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

// A template's `ICON 5, ...` or `CONTROL 5, ..., SS_BITMAP` names the image in the dialog's
// module; a dialog made with no module is the program's own.
void load_named_image(HWND label, StaticState &state, const CREATESTRUCTA &create)
{
    const char *name = create.lpszName;
    if (!shows_image(label) || !name || name[0] != ordinal_text_mark)
        return;
    auto ordinal = static_cast<WORD>(static_cast<unsigned char>(name[1]) | static_cast<unsigned char>(name[2]) << 8);
    UINT type = type_of(label) == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    UINT sizing = type == IMAGE_ICON ? LR_DEFAULTSIZE : LR_DEFAULTCOLOR;
    HINSTANCE module = create.hInstance ? create.hInstance : GetModuleHandleA(nullptr);
    if (HANDLE image = LoadImageA(module, MAKEINTRESOURCEA(ordinal), type, 0, 0, sizing))
        set_image(label, state, type, image);
}

void draw_bitmap(HDC dc, HBITMAP bitmap, POINT at)
{
    SIZE size = bitmap_size(bitmap);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, bitmap);
    BitBlt(dc, at.x, at.y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

// The brush the parent gives for statics, the button face when it gives none.
void fill_static_background(HWND label, HDC dc, const RECT &client)
{
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
}

// On the brush the parent gives for statics; SS_CENTERIMAGE puts the image in the middle.
LRESULT paint_image(HWND label, const StaticState &state)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(label, &paint);
    RECT client{};
    GetClientRect(label, &client);
    fill_static_background(label, dc, client);
    POINT at{0, 0};
    if (style_of(label) & SS_CENTERIMAGE) {
        SIZE size = image_size(label, state);
        at = {(client.right - size.cx) / 2, (client.bottom - size.cy) / 2};
    }
    if (type_of(label) == SS_ICON && state.icon)
        DrawIconEx(dc, at.x, at.y, static_cast<HICON>(state.icon), 0, 0, 0, nullptr, DI_NORMAL);
    else if (type_of(label) == SS_BITMAP && state.bitmap)
        draw_bitmap(dc, static_cast<HBITMAP>(state.bitmap), at);
    EndPaint(label, &paint);
    return 0;
}

// The colour of a rectangle or frame static: the window frame's, the desktop's or the window's.
int shape_colour(DWORD type)
{
    switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return COLOR_BACKGROUND;
    default:
        return COLOR_WINDOW;
    }
}

bool shows_shape(HWND label)
{
    DWORD type = type_of(label);
    return type >= SS_BLACKRECT && type <= SS_WHITEFRAME;
}

// A rectangle is filled; a frame is a line round the parent's static background, which stands
// for what lies beneath it.
LRESULT paint_shape(HWND label)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(label, &paint);
    RECT client{};
    GetClientRect(label, &client);
    DWORD type = type_of(label);
    HBRUSH colour = GetSysColorBrush(shape_colour(type));
    if (type <= SS_WHITERECT) {
        FillRect(dc, &client, colour);
    } else {
        fill_static_background(label, dc, client);
        FrameRect(dc, &client, colour);
    }
    EndPaint(label, &paint);
    return 0;
}

LRESULT get_image(StaticState &state, WPARAM type)
{
    HANDLE *slot = image_slot(state, type);
    return slot ? reinterpret_cast<LRESULT>(*slot) : 0;
}

void tell_if_notifying(HWND label, WORD notification)
{
    if (notifies(label))
        notify_parent(label, notification);
}

LRESULT handle(HWND label, StaticState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        return set_font(label, state.font, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_CREATE:
        load_named_image(label, state, *reinterpret_cast<const CREATESTRUCTA *>(lParam));
        return 0;
    case WM_PAINT:
        if (shows_shape(label))
            return paint_shape(label);
        if (!shows_image(label))
            return DefWindowProcA(label, message, wParam, lParam);
        return paint_image(label, state);
    case STM_SETICON:
        return set_image(label, state, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON:
        return get_image(state, IMAGE_ICON);
    case STM_SETIMAGE:
        return set_image(label, state, wParam, reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
        return get_image(state, wParam);
    case WM_NCHITTEST:
        return notifies(label) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        tell_if_notifying(label, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        tell_if_notifying(label, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        show_changed(label);
        tell_if_notifying(label, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_SETTEXT: {
        LRESULT set = DefWindowProcA(label, message, wParam, lParam);
        show_changed(label);
        return set;
    }
    default:
        return DefWindowProcA(label, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass static_class{"Static", CS_DBLCLKS | CS_PARENTDC, control_procedure<StaticState, handle>};

} // namespace win32::ui
