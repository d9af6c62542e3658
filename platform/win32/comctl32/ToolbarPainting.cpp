// How a toolbar looks: raised buttons (flat ones show an edge only while pressed or checked),
// sunken while pressed or checked, the picture centred and pushed a pixel when pressed, a split
// button's arrow beside it.
#include "win32/comctl32/ToolbarState.h"

namespace win32::ui {
namespace {

bool flat(HWND toolbar)
{
    return GetWindowLongPtrA(toolbar, GWL_STYLE) & TBSTYLE_FLAT;
}

// A button whose picture its parent gives asks for it each time it is drawn, unless the parent
// said to keep the answer.
int image_of(HWND toolbar, TBBUTTON &button)
{
    if (button.iBitmap != I_IMAGECALLBACK)
        return button.iBitmap;
    NMTBDISPINFOA asked{};
    asked.hdr.hwndFrom = toolbar;
    asked.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(toolbar));
    asked.hdr.code = TBN_GETDISPINFOA;
    asked.dwMask = TBNF_IMAGE;
    asked.idCommand = button.idCommand;
    asked.lParam = button.dwData;
    asked.iImage = I_IMAGENONE;
    SendMessageA(GetParent(toolbar), WM_NOTIFY, asked.hdr.idFrom, reinterpret_cast<LPARAM>(&asked));
    if (asked.dwMask & TBNF_DI_SETITEM)
        button.iBitmap = asked.iImage;
    return asked.iImage;
}

void paint_separator(HWND toolbar, RECT rect, HDC dc)
{
    if (!flat(toolbar))
        return;
    int middle = (rect.left + rect.right) / 2;
    RECT line{middle - 1, rect.top, middle + 1, rect.bottom};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
}

void paint_arrow(HDC dc, const RECT &area)
{
    int middle_x = (area.left + area.right) / 2;
    int middle_y = (area.top + area.bottom) / 2;
    HGDIOBJ before = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int row = 0; row < 3; ++row) {
        MoveToEx(dc, middle_x - 2 + row, middle_y - 1 + row, nullptr);
        LineTo(dc, middle_x + 3 - row, middle_y - 1 + row);
    }
    SelectObject(dc, before);
}

void paint_edge(HWND toolbar, HDC dc, RECT rect, BYTE state)
{
    bool down = state & (TBSTATE_PRESSED | TBSTATE_CHECKED);
    if (down)
        DrawEdge(dc, &rect, flat(toolbar) ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat(toolbar))
        DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
}

void paint_button(HWND toolbar, ToolbarState &state, TBBUTTON &button, RECT rect, HDC dc)
{
    RECT main = rect;
    if (has_split_arrow(state, button)) {
        main.right -= dropdown_arrow_width;
        RECT arrow{main.right, rect.top, rect.right, rect.bottom};
        paint_edge(toolbar, dc, arrow, button.fsState & TBSTATE_PRESSED);
        paint_arrow(dc, arrow);
    }
    paint_edge(toolbar, dc, main, button.fsState);
    int shift = (button.fsState & TBSTATE_PRESSED) ? 1 : 0;
    SIZE image = state.images.image_size;
    POINT at{main.left + (main.right - main.left - image.cx) / 2 + shift,
             main.top + (main.bottom - main.top - image.cy) / 2 + shift};
    draw_button_image(dc, state.images, image_of(toolbar, button), at, button.fsState & TBSTATE_ENABLED);
}

} // namespace

void paint_toolbar(HWND toolbar, ToolbarState &state, HDC dc)
{
    RECT client{};
    GetClientRect(toolbar, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (std::size_t index = 0; index < state.buttons.size(); ++index) {
        auto rect = button_rect(state, index);
        if (!rect)
            continue;
        TBBUTTON &button = state.buttons[index];
        if (is_separator(button))
            paint_separator(toolbar, *rect, dc);
        else
            paint_button(toolbar, state, button, *rect, dc);
    }
}

} // namespace win32::ui
