// ToolbarWindow32: a row of buttons that send their commands to the parent as WM_COMMAND, as
// menu items do. Check buttons keep their state, a group of them behaves as radio buttons, and
// a drop-down button asks its parent (TBN_DROPDOWN) instead of sending a command.
#include "win32/comctl32/ToolbarState.h"
#include "win32/comctl32/ControlPaint.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <algorithm>
#include <cstring>

using namespace win32::ui;

namespace {

HWND notify_target(HWND toolbar, const ToolbarState &state)
{
    return state.notify_window ? state.notify_window : GetParent(toolbar);
}

// Null when no button has the command. The pointer holds only until buttons are inserted or
// deleted, since they live in a vector.
TBBUTTON *button_of(ToolbarState &state, WPARAM command)
{
    auto index = index_of_command(state, static_cast<int>(command));
    return index ? &state.buttons[*index] : nullptr;
}

// A program of an older struct size gives shorter records; what it leaves out stays zero.
TBBUTTON read_button(const ToolbarState &state, const BYTE *records, std::size_t index)
{
    TBBUTTON button{};
    // The program's record size is the stride, while the copy is capped at TBBUTTON. With a
    // button_struct_size of 16, the record at index 2 starts at byte 32 and 16 bytes are copied;
    // with a size above TBBUTTON's, the excess is skipped.
    std::size_t size = std::min<std::size_t>(state.button_struct_size, sizeof button);
    std::memcpy(&button, records + index * state.button_struct_size, size);
    return button;
}

// For changes that move or resize buttons; set_state and set_state_bit call show_changed alone
// when only a button's look changes.
void relayout(HWND toolbar)
{
    InvalidateRect(toolbar, nullptr, TRUE);
    show_changed(toolbar);
}

LRESULT insert_buttons(HWND toolbar, ToolbarState &state, std::size_t at, std::size_t count, LPARAM records)
{
    if (records == 0)
        return FALSE;
    // An index past the end appends: 9 in a bar of 4 buttons becomes 4. Record i then goes in at
    // at + i, so the records keep their order.
    at = std::min(at, state.buttons.size());
    for (std::size_t i = 0; i < count; ++i)
        state.buttons.insert(state.buttons.begin() + static_cast<std::ptrdiff_t>(at + i),
                             read_button(state, reinterpret_cast<const BYTE *>(records), i));
    relayout(toolbar);
    return TRUE;
}

LRESULT delete_button(HWND toolbar, ToolbarState &state, WPARAM index)
{
    if (index >= state.buttons.size())
        return FALSE;
    state.buttons.erase(state.buttons.begin() + static_cast<std::ptrdiff_t>(index));
    // The index may name another button after the erase, so a press under way is dropped and the
    // release that follows does nothing.
    state.pressed.reset();
    relayout(toolbar);
    return TRUE;
}

LRESULT get_button(const ToolbarState &state, WPARAM index, LPARAM out)
{
    if (index >= state.buttons.size() || out == 0)
        return FALSE;
    *reinterpret_cast<TBBUTTON *>(out) = state.buttons[index];
    return TRUE;
}

// TB_ENABLEBUTTON and its kin: one state bit of the button with the command, set or cleared.
LRESULT set_state_bit(HWND toolbar, ToolbarState &state, WPARAM command, BYTE bit, bool on)
{
    TBBUTTON *button = button_of(state, command);
    if (button == nullptr)
        return FALSE;
    BYTE before = button->fsState;
    button->fsState = on ? (before | bit) : (before & ~bit);
    // Hiding or showing a button changes the layout, so that bit goes through relayout. A bit that
    // already had its value causes no redraw, yet the answer is still TRUE.
    if (button->fsState != before)
        (bit == TBSTATE_HIDDEN ? relayout(toolbar) : show_changed(toolbar));
    return TRUE;
}

// Gives the bit itself and not 1: an enabled button answers 4. An unknown command gives 0, the
// same as a cleared bit.
LRESULT state_bit(ToolbarState &state, WPARAM command, BYTE bit)
{
    TBBUTTON *button = button_of(state, command);
    return button ? (button->fsState & bit) : 0;
}

LRESULT set_state(HWND toolbar, ToolbarState &state, WPARAM command, BYTE value)
{
    TBBUTTON *button = button_of(state, command);
    if (button == nullptr)
        return FALSE;
    // Exclusive or leaves the bits that differ: going from 0x04 (enabled) to 0x0C (enabled and
    // hidden) gives 0x08, the hidden bit, so the bar is laid out again.
    bool hidden_changed = (button->fsState ^ value) & TBSTATE_HIDDEN;
    button->fsState = value;
    hidden_changed ? relayout(toolbar) : show_changed(toolbar);
    return TRUE;
}

LRESULT get_item_rect(const ToolbarState &state, std::optional<std::size_t> index, LPARAM out)
{
    auto rect = index ? button_rect(state, *index) : std::nullopt;
    if (!rect || out == 0)
        return FALSE;
    *reinterpret_cast<RECT *>(out) = *rect;
    return TRUE;
}

// The image strip's first number: images are numbered across every bitmap added so far.
LRESULT add_bitmap(ToolbarState &state, WPARAM count, LPARAM added)
{
    if (added == 0)
        return -1;
    const auto &source = *reinterpret_cast<const TBADDBITMAP *>(added);
    ImageStrip strip;
    strip.count = static_cast<int>(count);
    // After strips of 10 and 5 images the third starts at 15, which is also the answer the program
    // gets, to number its images from.
    strip.first = state.images.strips.empty() ? 0 : state.images.strips.back().first + state.images.strips.back().count;
    // With a module, nID is a resource id and the bitmap loaded here is marked as the toolbar's
    // own. Without one, nID is itself a bitmap handle from the program, and the mark is not set.
    if (source.hInst) {
        strip.bitmap = LoadBitmapA(source.hInst, MAKEINTRESOURCEA(source.nID));
        strip.owned = true;
    } else {
        strip.bitmap = reinterpret_cast<HBITMAP>(source.nID);
    }
    // A strip that failed to load isn't stored, so it takes up no numbers and later strips don't
    // shift.
    if (strip.bitmap == nullptr)
        return -1;
    state.images.strips.push_back(strip);
    return strip.first;
}

// slot is one of the three lists in state.images. The old list goes back to the caller and is not
// destroyed here.
LRESULT swap_image_list(HWND toolbar, HIMAGELIST &slot, LPARAM list)
{
    HIMAGELIST previous = slot;
    slot = reinterpret_cast<HIMAGELIST>(list);
    show_changed(toolbar);
    InvalidateRect(toolbar, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

// Fits the toolbar to its parent's width at the top or bottom, unless its styles keep it where
// the program put it.
void auto_size(HWND toolbar, const ToolbarState &state)
{
    DWORD style = style_of(toolbar);
    HWND parent = GetParent(toolbar);
    if ((style & CCS_NORESIZE) || parent == nullptr)
        return;
    RECT client{};
    GetClientRect(parent, &client);
    int height = toolbar_height(state);
    if (style & CCS_NOPARENTALIGN) {
        SetWindowPos(toolbar, nullptr, 0, 0, client.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // CCS_BOTTOM is made of two bits, one of which is CCS_TOP, so the whole value is compared; a
    // test for nonzero would send a top bar to the bottom. In a parent 300 high, a bottom bar of
    // height 28 goes to y = 272.
    bool bottom = (style & CCS_BOTTOM) == CCS_BOTTOM;
    SetWindowPos(toolbar, nullptr, 0, bottom ? client.bottom - height : 0, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT hit_test(const ToolbarState &state, LPARAM point)
{
    if (point == 0)
        return -1;
    auto index = button_at(state, *reinterpret_cast<const POINT *>(point));
    if (!index)
        return -1;
    bool separator = is_separator(state.buttons[*index]);
    // Separators answer below zero: a separator at index 2 gives -3, while a button there gives 2.
    return separator ? -static_cast<LRESULT>(*index) - 1 : static_cast<LRESULT>(*index);
}

void send_command(HWND toolbar, const ToolbarState &state, int command)
{
    SendMessageA(notify_target(toolbar, state), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(toolbar));
}

// TBN_DROPDOWN's answer: whether the button is then pressed as an ordinary one.
bool drop_down(HWND toolbar, const ToolbarState &state, std::size_t index)
{
    NMTOOLBARA shown{};
    shown.hdr.hwndFrom = toolbar;
    shown.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(toolbar));
    shown.hdr.code = TBN_DROPDOWN;
    shown.iItem = state.buttons[index].idCommand;
    shown.tbButton = state.buttons[index];
    shown.rcButton = *button_rect(state, index);
    LRESULT answer = SendMessageA(notify_target(toolbar, state), WM_NOTIFY, shown.hdr.idFrom,
                                  reinterpret_cast<LPARAM>(&shown));
    // An answer of 0, which DefWindowProc gives for a parent that doesn't handle the notification,
    // leaves the button unpressed.
    return answer == TBDDRET_TREATPRESSED;
}

bool on_arrow(const ToolbarState &state, std::size_t index, POINT point)
{
    const TBBUTTON &button = state.buttons[index];
    // There are three cases: an ordinary button has no arrow, a drop-down button without a split
    // arrow counts as arrow all over, and one with a split arrow counts only in its rightmost
    // dropdown_arrow_width pixels.
    if (!(button.fsStyle & BTNS_DROPDOWN))
        return false;
    if (!has_split_arrow(state, button))
        return true;
    return point.x >= button_rect(state, index)->right - dropdown_arrow_width;
}

POINT point_of(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

void press(HWND toolbar, ToolbarState &state, LPARAM where)
{
    POINT point = point_of(where);
    auto index = button_at(state, point);
    if (!index || is_separator(state.buttons[*index]) || !(state.buttons[*index].fsState & TBSTATE_ENABLED))
        return;
    // The order of the two tests keeps the parent from being asked about a click beside the arrow.
    if (on_arrow(state, *index, point) && !drop_down(toolbar, state, *index))
        return;
    // The parent may have destroyed the toolbar or deleted buttons while answering TBN_DROPDOWN,
    // so window and index are checked again before the state is written.
    if (!IsWindow(toolbar) || *index >= state.buttons.size())
        return;
    state.pressed = index;
    state.buttons[*index].fsState |= TBSTATE_PRESSED;
    show_changed(toolbar);
    InvalidateRect(toolbar, nullptr, TRUE);
}

// A check button in a group is checked and the others of its run of group buttons cleared.
void toggle_check(ToolbarState &state, std::size_t index)
{
    TBBUTTON &button = state.buttons[index];
    // BTNS_CHECKGROUP combines two style bits, so it is compared whole; a plain check button has
    // only one of them and simply flips.
    if ((button.fsStyle & BTNS_CHECKGROUP) != BTNS_CHECKGROUP) {
        button.fsState ^= TBSTATE_CHECKED;
        return;
    }
    auto in_group = [&](std::size_t i) { return (state.buttons[i].fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; };
    // Walks back to the start of the run, then clears forward. With group buttons 3 to 5 and index
    // 4, first becomes 3 and buttons 3, 4 and 5 are cleared; a button of another style ends the
    // run.
    std::size_t first = index;
    while (first > 0 && in_group(first - 1))
        --first;
    for (std::size_t i = first; i < state.buttons.size() && in_group(i); ++i)
        state.buttons[i].fsState &= ~TBSTATE_CHECKED;
    // Set after the loop, which has cleared this button too. Clicking the one already checked
    // therefore leaves it checked.
    button.fsState |= TBSTATE_CHECKED;
}

void release(HWND toolbar, ToolbarState &state, LPARAM where)
{
    if (!state.pressed)
        return;
    std::size_t index = *state.pressed;
    state.pressed.reset();
    if (index >= state.buttons.size())
        return;
    TBBUTTON &button = state.buttons[index];
    button.fsState &= ~TBSTATE_PRESSED;
    // A click counts only if the mouse comes up over the button it went down on and that button is
    // still enabled. Away from the buttons, button_at gives nullopt, which does not equal index.
    bool clicked = button_at(state, point_of(where)) == index && (button.fsState & TBSTATE_ENABLED);
    if (clicked && (button.fsStyle & BTNS_CHECK))
        toggle_check(state, index);
    show_changed(toolbar);
    InvalidateRect(toolbar, nullptr, TRUE);
    // Sent last: the new check state is then in place for the parent to read, and nothing here
    // touches button or state after a handler that may delete buttons or destroy the toolbar.
    if (clicked)
        send_command(toolbar, state, button.idCommand);
}

// The pressed look follows the mouse: off the button it springs back until the mouse returns.
void track(HWND toolbar, ToolbarState &state, LPARAM where)
{
    if (!state.pressed || *state.pressed >= state.buttons.size())
        return;
    TBBUTTON &button = state.buttons[*state.pressed];
    BYTE before = button.fsState;
    if (button_at(state, point_of(where)) == *state.pressed)
        button.fsState |= TBSTATE_PRESSED;
    else
        button.fsState &= ~TBSTATE_PRESSED;
    if (button.fsState != before) {
        show_changed(toolbar);
        InvalidateRect(toolbar, nullptr, TRUE);
    }
}

LRESULT previous_and_set(DWORD &slot, DWORD value)
{
    DWORD previous = slot;
    slot = value;
    return static_cast<LRESULT>(previous);
}

LRESULT handle_mouse(HWND toolbar, ToolbarState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
    // without this case that press would be lost.
    case WM_LBUTTONDBLCLK:
        press(toolbar, state, lParam);
        return 0;
    case WM_LBUTTONUP:
        release(toolbar, state, lParam);
        return 0;
    case WM_MOUSEMOVE:
        track(toolbar, state, lParam);
        return 0;
    default:
        return DefWindowProcA(toolbar, message, wParam, lParam);
    }
}

// One link in a chain: handle passes what it doesn't know to handle_images, which passes it here,
// then to handle_mouse, which ends in DefWindowProcA.
LRESULT handle_state(HWND toolbar, ToolbarState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool on = LOWORD(lParam) != 0;
    switch (message) {
    case TB_ENABLEBUTTON:
        return set_state_bit(toolbar, state, wParam, TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON:
        return set_state_bit(toolbar, state, wParam, TBSTATE_CHECKED, on);
    case TB_PRESSBUTTON:
        return set_state_bit(toolbar, state, wParam, TBSTATE_PRESSED, on);
    case TB_HIDEBUTTON:
        return set_state_bit(toolbar, state, wParam, TBSTATE_HIDDEN, on);
    case TB_INDETERMINATE:
        return set_state_bit(toolbar, state, wParam, TBSTATE_INDETERMINATE, on);
    case TB_ISBUTTONENABLED:
        return state_bit(state, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return state_bit(state, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
        return state_bit(state, wParam, TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return state_bit(state, wParam, TBSTATE_HIDDEN);
    case TB_GETSTATE: {
        TBBUTTON *button = button_of(state, wParam);
        // -1 marks an unknown command, because 0 is a valid state with no bits set.
        return button ? button->fsState : -1;
    }
    case TB_SETSTATE:
        return set_state(toolbar, state, wParam, static_cast<BYTE>(LOWORD(lParam)));
    default:
        return handle_mouse(toolbar, state, message, wParam, lParam);
    }
}

LRESULT handle_images(HWND toolbar, ToolbarState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TB_ADDBITMAP:
        return add_bitmap(state, wParam, lParam);
    case TB_SETBITMAPSIZE:
        state.images.image_size = {LOWORD(lParam), HIWORD(lParam)};
        relayout(toolbar);
        return TRUE;
    case TB_SETIMAGELIST:
        return swap_image_list(toolbar, state.images.normal, lParam);
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images.normal);
    case TB_SETHOTIMAGELIST:
        return swap_image_list(toolbar, state.images.hot, lParam);
    case TB_GETHOTIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images.hot);
    case TB_SETDISABLEDIMAGELIST:
        return swap_image_list(toolbar, state.images.disabled, lParam);
    case TB_GETDISABLEDIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images.disabled);
    default:
        return handle_state(toolbar, state, message, wParam, lParam);
    }
}

LRESULT handle(HWND toolbar, ToolbarState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TB_BUTTONSTRUCTSIZE:
        // Has to be right before buttons are added, as read_button steps through the records by
        // this size.
        state.button_struct_size = static_cast<UINT>(wParam);
        return 0;
    case TB_ADDBUTTONSA:
        return insert_buttons(toolbar, state, state.buttons.size(), wParam, lParam);
    case TB_INSERTBUTTONA:
        // A negative index, such as -1, appends.
        return insert_buttons(toolbar, state, static_cast<int>(wParam) < 0 ? state.buttons.size() : wParam, 1, lParam);
    case TB_DELETEBUTTON:
        return delete_button(toolbar, state, wParam);
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(state.buttons.size());
    case TB_GETBUTTON:
        return get_button(state, wParam, lParam);
    case TB_GETBUTTONINFOA:
        return get_button_info(state, wParam, lParam);
    case TB_SETBUTTONINFOA:
        return set_button_info(toolbar, state, wParam, lParam);
    case TB_COMMANDTOIDX: {
        auto index = index_of_command(state, static_cast<int>(wParam));
        return index ? static_cast<LRESULT>(*index) : -1;
    }
    case TB_GETITEMRECT:
        // Here wParam is already an index; TB_GETRECT takes a command and looks its index up
        // first.
        return get_item_rect(state, wParam, lParam);
    case TB_GETRECT:
        return get_item_rect(state, index_of_command(state, static_cast<int>(wParam)), lParam);
    case TB_HITTEST:
        return hit_test(state, lParam);
    case TB_SETBUTTONSIZE:
        state.button_size = {LOWORD(lParam), HIWORD(lParam)};
        relayout(toolbar);
        return TRUE;
    case TB_GETBUTTONSIZE:
        return MAKELONG(state.button_size.cx, state.button_size.cy);
    case TB_AUTOSIZE:
        auto_size(toolbar, state);
        return 0;
    case TB_SETPARENT: {
        // Read before the change, so the caller learns which window was notified until now, the
        // real parent if none had been set. A wParam of 0 goes back to the real parent.
        HWND previous = notify_target(toolbar, state);
        state.notify_window = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TB_SETEXTENDEDSTYLE:
        return previous_and_set(state.extended_style, static_cast<DWORD>(lParam));
    case TB_GETEXTENDEDSTYLE:
        return state.extended_style;
    case TB_SETSTYLE:
        SetWindowLongPtrA(toolbar, GWL_STYLE, static_cast<LONG_PTR>(lParam));
        return 0;
    case TB_GETSTYLE:
        return style_of(toolbar);
    case WM_PAINT:
        return paint_control(toolbar, [&](HDC dc) { paint_toolbar(toolbar, state, dc); });
    case WM_DESTROY:
        free_images(state.images);
        return 0;
    default:
        return handle_images(toolbar, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass toolbar_class{TOOLBARCLASSNAMEA, CS_DBLCLKS, control_procedure<ToolbarState, handle>};

} // namespace win32::ui
