// A status bar's parts: sunken panels (raised for SBT_POPOUT, none for SBT_NOBORDERS), their
// text split at tabs into left, centred and right pieces, owner-drawn parts drawn by the parent,
// and the size grip in the bottom-right corner.
#include "win32/comctl32/StatusBarState.h"

#include <commctrl.h>

#include <algorithm>

namespace win32::ui {
namespace {

constexpr int text_inset = 3;

// A maximized parent can't be sized by dragging, so the grip is left out while it is zoomed.
bool has_grip(HWND bar)
{
    HWND parent = GetParent(bar);
    return (GetWindowLongPtrA(bar, GWL_STYLE) & SBARS_SIZEGRIP) && !(parent && IsZoomed(parent));
}

// The limit for all parts, which keeps them off the grip: a bar 400 wide with a grip of 17 ends
// its parts at 383.
int usable_right(HWND bar)
{
    RECT client{};
    GetClientRect(bar, &client);
    return client.right - (has_grip(bar) ? size_grip_width() : 0);
}

// "a\tb\tc" draws a at the left, b centred and c at the right, all in the same rectangle. Without
// tabs, or without parsing, the whole text goes left. There are three places, so anything after a
// third tab is not drawn.
void draw_pieces(HDC dc, RECT inside, const std::string &text, bool parse_tabs)
{
    static constexpr UINT alignment[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    std::size_t start = 0;
    for (UINT align : alignment) {
        std::size_t tab = parse_tabs ? text.find('\t', start) : std::string::npos;
        std::string piece = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        DrawTextA(dc, piece.c_str(), static_cast<int>(piece.size()), &inside,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (tab == std::string::npos)
            return;
        start = tab + 1;
    }
}

// The parent gets the index as itemID, or SB_SIMPLEID for simple mode's part, and the value from
// SB_SETTEXT as itemData.
void draw_owner_part(HWND bar, HDC dc, std::size_t index, const StatusPart &part, RECT rect)
{
    DRAWITEMSTRUCT item{};
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(bar));
    item.itemID = static_cast<UINT>(index);
    item.hwndItem = bar;
    item.hDC = dc;
    item.rcItem = rect;
    item.itemData = static_cast<ULONG_PTR>(part.data);
    SendMessageA(GetParent(bar), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void draw_part(HWND bar, HDC dc, std::size_t index, const StatusPart &part, RECT rect)
{
    // Without BF_ADJUST the edge leaves the rectangle as it is, so an owner-drawn part's parent
    // receives the area with the border included.
    if (!(part.type & SBT_NOBORDERS))
        DrawEdge(dc, &rect, (part.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    if (part.type & SBT_OWNERDRAW) {
        draw_owner_part(bar, dc, index, part, rect);
        return;
    }
    RECT inside{rect.left + text_inset, rect.top, rect.right - text_inset, rect.bottom};
    draw_pieces(dc, inside, part.text, !(part.type & SBT_NOTABPARSING));
}

void draw_grip(HWND bar, HDC dc)
{
    RECT client{};
    GetClientRect(bar, &client);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ before = SelectObject(dc, shadow);
    // Diagonals four pixels apart, from the bottom edge up to the right edge: a grip 17 wide gets
    // them at 4, 8, 12 and 16. LineTo leaves out its end point, so aiming at client.right still
    // draws up to the last column.
    for (int step = 4; step < size_grip_width(); step += 4) {
        MoveToEx(dc, client.right - step, client.bottom - 1, nullptr);
        LineTo(dc, client.right, client.bottom - 1 - step);
    }
    // The pen has to leave the DC before it can be deleted.
    SelectObject(dc, before);
    DeleteObject(shadow);
}

} // namespace

std::optional<RECT> part_rect(HWND bar, const StatusBarState &state, std::size_t index)
{
    RECT client{};
    GetClientRect(bar, &client);
    int top = status_border_vertical;
    // Keeps the rectangle from turning upside down in a bar lower than its two borders.
    int bottom = std::max<int>(top, client.bottom - status_border_vertical);
    int end = usable_right(bar);
    if (state.simple)
        return index == 0 || index == SB_SIMPLEID ? std::optional<RECT>(RECT{0, top, end, bottom}) : std::nullopt;
    if (index >= state.parts.size())
        return std::nullopt;
    // A part begins 2 after the previous one's right edge. With edges 100, 200 and -1 and an end
    // of 383, part 1 spans 102 to 200 and part 2 spans 202 to 383.
    int left = index == 0 ? 0 : std::min(end, std::max(0, state.parts[index - 1].right)) + status_border_between;
    int right = state.parts[index].right < 0 ? end : std::min(end, state.parts[index].right);
    // A part pushed past the end collapses to no width instead of a negative one: with the
    // previous edge at 500 and the end at 383, left would be 385 and is brought back to 383.
    return RECT{std::min(left, right), top, right, bottom};
}

void paint_status_bar(HWND bar, const StatusBarState &state, HDC dc)
{
    RECT client{};
    GetClientRect(bar, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ before = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    // part_rect has a value in both branches: simple mode accepts SB_SIMPLEID, and the loop stays
    // within the parts.
    if (state.simple)
        draw_part(bar, dc, SB_SIMPLEID, state.simple_part, *part_rect(bar, state, SB_SIMPLEID));
    else
        for (std::size_t index = 0; index < state.parts.size(); ++index)
            draw_part(bar, dc, index, state.parts[index], *part_rect(bar, state, index));
    SelectObject(dc, before);
    // Drawn last, so that it lies on top of whatever the parts painted.
    if (has_grip(bar))
        draw_grip(bar, dc);
}

} // namespace win32::ui
