// A header draws itself: raised items in their order, each with its text placed as its format
// says, its image, and the sort arrow of HDF_SORTUP or HDF_SORTDOWN at the right; an item with
// HDF_OWNERDRAW is drawn by the parent through WM_DRAWITEM instead. WM_PAINT with a device
// context in wParam draws into that one. Without a font of its own it draws in the GUI font.
#include "win32/comctl32/Header.h"

#include "win32/user32/controls/Control.h"

#include <windows.h>

namespace comctl {
namespace {

constexpr int text_margin = 6;
constexpr int arrow_half_width = 4;
constexpr int arrow_height = 4;
constexpr int pressed_shift = 1;

void draw_by_owner(HWND header, HDC dc, const HeaderState &state, int index, const RECT &box)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_HEADER;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(header));
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state.grip == HeaderGrip::pressed && state.held == index ? ODS_SELECTED : 0;
    item.hwndItem = header;
    item.hDC = dc;
    item.rcItem = box;
    item.itemData = static_cast<ULONG_PTR>(state.items[static_cast<std::size_t>(index)].data);
    SendMessageA(GetParent(header), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// A small triangle, its point up for an ascending sort.
void draw_sort_arrow(HDC dc, const RECT &box, bool up)
{
    int middle_x = box.right - text_margin - arrow_half_width;
    int top = (box.top + box.bottom - arrow_height) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int row = 0; row < arrow_height; ++row) {
        int half = up ? row : arrow_height - 1 - row;
        MoveToEx(dc, middle_x - half, top + row, nullptr);
        LineTo(dc, middle_x + half + 1, top + row);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

UINT alignment_of(int format)
{
    switch (format & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        return DT_RIGHT;
    case HDF_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

void draw_item(HWND header, HDC dc, const HeaderState &state, int index, RECT box)
{
    const HeaderItem &item = state.items[static_cast<std::size_t>(index)];
    if (item.format & HDF_OWNERDRAW) {
        draw_by_owner(header, dc, state, index, box);
        return;
    }
    bool pressed = state.grip == HeaderGrip::pressed && state.held == index;
    RECT edge = box;
    DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int shift = pressed ? pressed_shift : 0;
    RECT text = {box.left + text_margin + shift, box.top + shift, box.right - text_margin + shift, box.bottom + shift};
    int image_width = 0, image_height = 0;
    if ((item.format & HDF_IMAGE) && state.images && ImageList_GetIconSize(state.images, &image_width, &image_height)) {
        ImageList_Draw(state.images, item.image, dc, text.left, (box.top + box.bottom - image_height) / 2,
                       ILD_TRANSPARENT);
        text.left += image_width + text_margin / 2;
    }
    bool sorted = item.format & (HDF_SORTUP | HDF_SORTDOWN);
    if (sorted) {
        draw_sort_arrow(dc, box, item.format & HDF_SORTUP);
        text.right -= 2 * arrow_half_width + text_margin;
    }
    if (!item.text.empty())
        DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  alignment_of(item.format) | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

} // namespace

LRESULT paint_header(HWND header, HeaderState &state, HDC given)
{
    PAINTSTRUCT ps{};
    HDC dc = given ? given : BeginPaint(header, &ps);
    if (dc) {
        RECT client{};
        GetClientRect(header, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ old_font = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        for (int index : state.order)
            draw_item(header, dc, state, index, state.rect_of(index));
        SelectObject(dc, old_font);
    }
    if (!given)
        EndPaint(header, &ps);
    return 0;
}

} // namespace comctl
