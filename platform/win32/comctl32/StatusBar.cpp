// msctls_statusbar32: a row of text parts along its parent's bottom edge. A program sets the
// parts' right edges and texts; simple mode shows one text across the whole bar (a menu item's
// prompt, say) and keeps the parts for when it ends.
#include "win32/comctl32/StatusBarState.h"
#include "win32/comctl32/ControlPaint.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

using namespace win32::ui;

namespace {

constexpr std::size_t most_parts = 256;
// SB_SETTEXT packs two things into wParam: the part's index in the low byte and the SBT_ flags in
// the high byte. 0x0201 is part 1 with SBT_POPOUT.
constexpr WORD type_bits = 0xFF00;
// Used when no DC can be had or the font can't be measured.
constexpr int default_text_height = 13;
constexpr int text_padding = 3;

// SB_SIMPLEID is tested first, so simple mode's text can be set and read whether or not the mode
// is on. The pointer leads into the vector and holds only until set_parts resizes it.
StatusPart *part_of(StatusBarState &state, std::size_t index)
{
    if (index == SB_SIMPLEID)
        return &state.simple_part;
    return index < state.parts.size() ? &state.parts[index] : nullptr;
}

void repaint(HWND bar)
{
    InvalidateRect(bar, nullptr, TRUE);
    show_changed(bar);
}

LRESULT set_text(HWND bar, StatusBarState &state, WPARAM wParam, LPARAM lParam)
{
    StatusPart *part = part_of(state, LOBYTE(wParam));
    if (part == nullptr)
        return FALSE;
    part->type = static_cast<WORD>(wParam & type_bits);
    // Kept for every part, but get_text and the painting use it only when the part is owner-drawn.
    part->data = lParam;
    const char *text = reinterpret_cast<const char *>(lParam);
    // For an owner-drawn part lParam is the program's own value and may not be a pointer to text,
    // so it is not read. A null text empties the part.
    part->text = (part->type & SBT_OWNERDRAW) || text == nullptr ? std::string() : std::string(text);
    repaint(bar);
    return TRUE;
}

// SB_GETTEXT and SB_GETTEXTLENGTH: the length in the low word and the drawing type in the high
// word; an owner-drawn part answers its data instead.
LRESULT get_text(StatusBarState &state, WPARAM index, LPSTR buffer)
{
    StatusPart *part = part_of(state, index);
    if (part == nullptr)
        return 0;
    if (part->type & SBT_OWNERDRAW)
        return part->data;
    // The message carries no buffer size: the caller has to provide room for the length from
    // SB_GETTEXTLENGTH plus the terminator.
    if (buffer)
        std::memcpy(buffer, part->text.c_str(), part->text.size() + 1);
    // "Ready" in an SBT_POPOUT part answers 0x02000005: type 0x0200 above, length 5 below.
    return MAKELONG(part->text.size(), part->type);
}

LRESULT set_parts(HWND bar, StatusBarState &state, WPARAM count, LPARAM edges)
{
    // A refused call leaves the parts as they were. Refusing 0 also keeps the list from ever
    // becoming empty, which the uses of parts[0] in handle_window depend on.
    if (count == 0 || count > most_parts || edges == 0)
        return FALSE;
    const int *rights = reinterpret_cast<const int *>(edges);
    // Parts that remain keep their texts and types, new ones start empty, and those beyond the
    // count are lost with their texts.
    state.parts.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        state.parts[i].right = rights[i];
    repaint(bar);
    return TRUE;
}

// Writes no more edges than the caller has room for, but answers the full count: with three parts
// and room for two it writes two and returns 3. Without a buffer it only counts.
LRESULT get_parts(const StatusBarState &state, WPARAM room, LPARAM edges)
{
    if (edges != 0)
        for (std::size_t i = 0; i < std::min<std::size_t>(room, state.parts.size()); ++i)
            reinterpret_cast<int *>(edges)[i] = state.parts[i].right;
    return static_cast<LRESULT>(state.parts.size());
}

// FALSE also for a part that isn't on show, which in simple mode is any index but 0 and
// SB_SIMPLEID.
LRESULT get_rect(HWND bar, const StatusBarState &state, WPARAM index, LPARAM out)
{
    auto rect = part_rect(bar, state, index);
    if (!rect || out == 0)
        return FALSE;
    *reinterpret_cast<RECT *>(out) = *rect;
    return TRUE;
}

int text_height(const StatusBarState &state)
{
    HDC measuring = CreateCompatibleDC(nullptr);
    if (measuring == nullptr)
        return default_text_height;
    // The same choice of font as in paint_status_bar, so the measured height fits the text that is
    // drawn.
    HGDIOBJ before = SelectObject(measuring, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    bool measured = GetTextMetricsA(measuring, &metrics);
    // The font must be out of the DC before the DC is deleted; it belongs to the program or the
    // system and is not deleted here.
    SelectObject(measuring, before);
    DeleteDC(measuring);
    return measured && metrics.tmHeight > 0 ? metrics.tmHeight : default_text_height;
}

// A status bar follows its parent: each WM_SIZE the parent forwards puts it back along the edge,
// or, for CCS_NOPARENTALIGN, only gives it the parent's width and its own height where it is.
void align_to_parent(HWND bar, const StatusBarState &state)
{
    DWORD style = style_of(bar);
    HWND parent = GetParent(bar);
    // With CCS_NORESIZE the program places the bar itself.
    if (parent == nullptr || (style & CCS_NORESIZE))
        return;
    RECT client{};
    GetClientRect(parent, &client);
    // A font 13 high gives 13 + 2 * 3 = 19 and, with both borders of 2, a bar 23 high. A minimum
    // height of 30 would win over the 19 and make it 34.
    int height = std::max(state.min_height, text_height(state) + 2 * text_padding) + 2 * status_border_vertical;
    if (style & CCS_NOPARENTALIGN) {
        SetWindowPos(bar, nullptr, 0, 0, client.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // CCS_BOTTOM contains the bit of CCS_TOP, so the whole field is compared; testing the one bit
    // would take a bottom bar for a top one. A bar with neither style goes to the bottom.
    bool top = (style & CCS_BOTTOM) == CCS_TOP;
    SetWindowPos(bar, nullptr, 0, top ? 0 : client.bottom - height, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Repaints only when the mode really changes, so a program may send SB_SIMPLE repeatedly without
// flicker. The parts are left alone.
LRESULT set_simple(HWND bar, StatusBarState &state, bool simple)
{
    if (state.simple != simple) {
        state.simple = simple;
        repaint(bar);
    }
    return 0;
}

// The ordinary window messages treat the first part's text as the window's text, in simple mode
// too.
LRESULT handle_window(HWND bar, StatusBarState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // The name given to CreateWindow becomes the first part's text.
        if (auto *create = reinterpret_cast<const CREATESTRUCTA *>(lParam); create && create->lpszName)
            state.parts[0].text = create->lpszName;
        return DefWindowProcA(bar, message, wParam, lParam);
    case WM_SETTEXT:
        // A wParam of 0 means part 0 with no flags, so WM_SETTEXT also returns that part to a
        // plain sunken panel.
        return set_text(bar, state, 0, lParam);
    case WM_GETTEXT:
        return copy_text(state.parts[0].text, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state.parts[0].text.size());
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        // The low word asks for a redraw. The height is not measured again here, only at the next
        // WM_SIZE.
        if (LOWORD(lParam))
            repaint(bar);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SIZE:
        // The size in the message is ignored, since the place is worked out from the parent.
        // Setting it can send the bar another WM_SIZE; that round computes the same size and the
        // exchange ends.
        align_to_parent(bar, state);
        return 0;
    case WM_CREATE:
        align_to_parent(bar, state);
        return 0;
    case WM_PAINT:
        return paint_control(bar, [&](HDC dc) { paint_status_bar(bar, state, dc); });
    default:
        return DefWindowProcA(bar, message, wParam, lParam);
    }
}

// Handles the status bar's own messages and hands everything else to handle_window.
LRESULT handle(HWND bar, StatusBarState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SB_SETTEXTA:
        return set_text(bar, state, wParam, lParam);
    case SB_GETTEXTA:
        return get_text(state, LOBYTE(wParam), reinterpret_cast<LPSTR>(lParam));
    case SB_GETTEXTLENGTHA:
        return get_text(state, LOBYTE(wParam), nullptr);
    case SB_SETPARTS:
        return set_parts(bar, state, wParam, lParam);
    case SB_GETPARTS:
        return get_parts(state, wParam, lParam);
    case SB_GETRECT:
        return get_rect(bar, state, wParam, lParam);
    case SB_GETBORDERS:
        if (lParam == 0)
            return FALSE;
        // The three numbers are the horizontal border, the vertical border and the gap between
        // parts; the first is 0 because the first part starts at the bar's left edge.
        reinterpret_cast<int *>(lParam)[0] = 0;
        reinterpret_cast<int *>(lParam)[1] = status_border_vertical;
        reinterpret_cast<int *>(lParam)[2] = status_border_between;
        return TRUE;
    case SB_SETMINHEIGHT:
        // Only stored: it takes effect when the next WM_SIZE calls align_to_parent.
        state.min_height = static_cast<int>(wParam);
        return 0;
    case SB_SIMPLE:
        return set_simple(bar, state, wParam != 0);
    case SB_ISSIMPLE:
        return state.simple;
    default:
        return handle_window(bar, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

// The redraw styles repaint the whole bar on a new size, which it needs because parts reaching to
// the end and the grip move with the right edge.
const SystemClass status_bar_class{STATUSCLASSNAMEA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                   control_procedure<StatusBarState, handle>};

} // namespace win32::ui
