// A toolbar lays its buttons out in one row from the left edge; a hidden button takes no room,
// a separator its own width (iBitmap, when a program gives one) and a split button its arrow's.
#include "win32/comctl32/ToolbarState.h"

namespace win32::ui {

bool is_separator(const TBBUTTON &button)
{
    return button.fsStyle & BTNS_SEP;
}

// width_of adds the arrow's room and painting takes it off again by this same test, so the two
// agree on where the main part ends.
bool has_split_arrow(const ToolbarState &state, const TBBUTTON &button)
{
    return (button.fsStyle & BTNS_DROPDOWN) && (state.extended_style & TBSTYLE_EX_DRAWDDARROWS) &&
           !(button.fsStyle & BTNS_WHOLEDROPDOWN);
}

namespace {

// Right and bottom edges are outside, so a point on the border of two neighbours belongs to the
// right-hand one alone.
bool contains(const RECT &rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Hidden is tested first, so a hidden separator also takes nothing. With the default sizes a plain
// button is 24 wide and one with a split arrow 24 + 14 = 38.
int width_of(const ToolbarState &state, const TBBUTTON &button)
{
    if (button.fsState & TBSTATE_HIDDEN)
        return 0;
    if (is_separator(button))
        return button.iBitmap > 0 ? button.iBitmap : default_separator_width;
    return state.button_size.cx + (has_split_arrow(state, button) ? dropdown_arrow_width : 0);
}

} // namespace

// Default sizes, a button and then a separator: the third item starts at 24 + 8 = 32, giving {32,
// 2, 56, 24}.
std::optional<RECT> button_rect(const ToolbarState &state, std::size_t index)
{
    if (index >= state.buttons.size() || (state.buttons[index].fsState & TBSTATE_HIDDEN))
        return std::nullopt;
    int left = 0;
    for (std::size_t before = 0; before < index; ++before)
        left += width_of(state, state.buttons[before]);
    return RECT{left, toolbar_margin, left + width_of(state, state.buttons[index]),
                toolbar_margin + state.button_size.cy};
}

// Points in the margin above or below the row, or past the last button, find nothing.
std::optional<std::size_t> button_at(const ToolbarState &state, POINT point)
{
    for (std::size_t index = 0; index < state.buttons.size(); ++index)
        if (auto rect = button_rect(state, index); rect && contains(*rect, point))
            return index;
    return std::nullopt;
}

// When buttons share a command the first one wins; hidden buttons and separators are searched too.
std::optional<std::size_t> index_of_command(const ToolbarState &state, int command)
{
    for (std::size_t index = 0; index < state.buttons.size(); ++index)
        if (state.buttons[index].idCommand == command)
            return index;
    return std::nullopt;
}

int toolbar_height(const ToolbarState &state)
{
    return state.button_size.cy + 2 * toolbar_margin;
}

} // namespace win32::ui
