// The Button class: push buttons, check boxes, radio buttons and group boxes. A press is held
// from the button going down until it comes up; it clicks only when it comes up over the
// button. The peer grabs the mouse while a button is down, so the release comes here even
// outside, as the capture does on Windows.
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <windows.h>

using namespace win32::ui;

namespace {

// What is shown and what is held are kept apart: `pushed` is the look, `mouse_down` and
// `space_down` the press in progress. With the mouse held but dragged off the button, `mouse_down`
// stays true while `pushed` is false. BM_SETSTATE changes `pushed` alone, so no click follows from
// it.
struct ButtonState {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool mouse_down = false;
    bool space_down = false;
    HANDLE bitmap = nullptr;
    HANDLE icon = nullptr;
};

// The kind is a number in the low bits of the style, not a set of flags, so it must be compared
// whole: BS_AUTOCHECKBOX is 3 and would also pass a bit test for BS_CHECKBOX, which is 2.
DWORD kind_of(HWND button)
{
    return style_of(button) & BS_TYPEMASK;
}

bool is_check_box(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

bool is_radio(DWORD kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool is_three_state(DWORD kind)
{
    return kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// Only check boxes and radio buttons keep a check; a push button always answers unchecked.
bool keeps_check(DWORD kind)
{
    return is_check_box(kind) || is_radio(kind);
}

// Both calls are needed: the invalid area brings the WM_PAINT an owner-drawn button is drawn from,
// and `show_changed` has the peer show the new state.
void repaint(HWND button)
{
    InvalidateRect(button, nullptr, FALSE);
    show_changed(button);
}

LRESULT set_check(HWND button, ButtonState &state, WPARAM check)
{
    DWORD kind = kind_of(button);
    if (!keeps_check(kind))
        return 0;
    // Indeterminate survives only on a three-state box; on a two-state box or a radio button it
    // falls to the second test and becomes checked, as does any other nonzero value.
    UINT wanted = check == BST_INDETERMINATE && is_three_state(kind) ? BST_INDETERMINATE
                  : check != BST_UNCHECKED                          ? BST_CHECKED
                                                                    : BST_UNCHECKED;
    // The checked radio button of a group is the one the Tab key stops at.
    if (is_radio(kind)) {
        DWORD style = style_of(button);
        SetWindowLongPtrA(button, GWL_STYLE, wanted == BST_CHECKED ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
    // The tab stop above is set even when the check stays the same; only the repaint is saved.
    if (state.check != wanted) {
        state.check = wanted;
        repaint(button);
    }
    return 0;
}

// The check sits in the low bits with the flags added above it: a checked button that is pushed
// and has the focus answers 1 | 4 | 8 = 13.
LRESULT get_state(const ButtonState &state, DWORD kind)
{
    LRESULT answer = keeps_check(kind) ? state.check : 0;
    if (state.pushed)
        answer |= BST_PUSHED;
    if (state.focused)
        answer |= BST_FOCUS;
    return answer;
}

// Does nothing when the look is already right, so mouse moves within the button and a repeating
// space key cause no repaints.
void set_pushed(HWND button, ButtonState &state, bool pushed)
{
    if (state.pushed == pushed)
        return;
    state.pushed = pushed;
    repaint(button);
}

// The first window of the WS_GROUP group the button lies in.
HWND group_start(HWND button)
{
    HWND at = button;
    // Goes back through the siblings until one carries WS_GROUP. The button itself is tested
    // first, and with no such style anywhere the first sibling starts the group.
    while (!(style_of(at) & WS_GROUP)) {
        HWND previous = GetWindow(at, GW_HWNDPREV);
        if (previous == nullptr)
            break;
        at = previous;
    }
    return at;
}

void uncheck_rest_of_group(HWND button)
{
    HWND at = group_start(button);
    // The body runs before the test because the first window usually carries WS_GROUP itself,
    // which would otherwise end the walk at once. The next window with that style belongs to the
    // following group and stops it.
    do {
        // Each sibling is asked what it is, so check boxes and other controls lying in the group
        // are left alone. The uncheck goes as a message because each button holds its own state;
        // it also takes the tab stop from a radio button.
        if (at != button && (SendMessageA(at, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageA(at, BM_SETCHECK, BST_UNCHECKED, 0);
        at = GetWindow(at, GW_HWNDNEXT);
    } while (at != nullptr && !(style_of(at) & WS_GROUP));
}

// What a click does before the parent hears of it.
void toggle(HWND button, ButtonState &state)
{
    // Only the automatic kinds change themselves. For BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON
    // the check stays as it is until someone sends BM_SETCHECK.
    switch (kind_of(button)) {
    case BS_AUTOCHECKBOX:
        set_check(button, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Goes round unchecked 0, checked 1, indeterminate 2 and back: from 2, (2 + 1) % 3 is 0.
        set_check(button, state, (state.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        set_check(button, state, BST_CHECKED);
        uncheck_rest_of_group(button);
        break;
    default:
        break;
    }
}

// The check changes first, so a parent that asks for it while handling BN_CLICKED gets the new
// one. The parent may destroy the button there, so the state is not touched after the
// notification.
void click(HWND button, ButtonState &state)
{
    toggle(button, state);
    notify_parent(button, BN_CLICKED);
}

// Tells the dialog code how to treat the button. `uncheck_rest_of_group` also relies on it: a kind
// that lacks DLGC_RADIOBUTTON here is never unchecked with its group.
LRESULT dialog_code(DWORD kind)
{
    switch (kind) {
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// BM_SETSTYLE changes the kind of button only; a dialog turns its default push button into a
// plain one and back this way.
LRESULT set_style(HWND button, WPARAM kind, LPARAM redraw)
{
    DWORD style = style_of(button);
    // Only the kind bits are replaced; BS_NOTIFY, WS_TABSTOP, WS_GROUP and the rest of the style
    // must come through unchanged.
    SetWindowLongPtrA(button, GWL_STYLE, (style & ~BS_TYPEMASK) | (kind & BS_TYPEMASK));
    if (redraw)
        InvalidateRect(button, nullptr, TRUE);
    show_changed(button);
    return 0;
}

// Bitmap and icon have a slot each, so setting one leaves the other. The old handle goes back to
// the caller and is not deleted here; an unknown type changes nothing and answers 0.
LRESULT set_image(HWND button, ButtonState &state, WPARAM type, LPARAM image)
{
    HANDLE *slot = type == IMAGE_BITMAP ? &state.bitmap : type == IMAGE_ICON ? &state.icon : nullptr;
    if (slot == nullptr)
        return 0;
    HANDLE previous = *slot;
    *slot = reinterpret_cast<HANDLE>(image);
    repaint(button);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT get_image(const ButtonState &state, WPARAM type)
{
    HANDLE image = type == IMAGE_BITMAP ? state.bitmap : type == IMAGE_ICON ? state.icon : nullptr;
    return reinterpret_cast<LRESULT>(image);
}

// For the other kinds the second press of a double click counts as a plain press, so two fast
// clicks on a check box toggle it twice.
bool sends_double_clicks(HWND button)
{
    DWORD kind = kind_of(button);
    return (style_of(button) & BS_NOTIFY) || is_radio(kind) || kind == BS_OWNERDRAW || kind == BS_USERBUTTON;
}

void press_by_mouse(HWND button, ButtonState &state)
{
    // The focus is taken before the press is recorded, so what the focus change sets off runs
    // while no mouse press is held yet.
    if (GetFocus() != button)
        SetFocus(button);
    state.mouse_down = true;
    set_pushed(button, state, true);
}

void release_mouse(HWND button, ButtonState &state, LPARAM point)
{
    // A release without a press of its own is ignored, such as the one that follows BN_DBLCLK, or
    // one after the focus was lost in mid-press.
    if (!state.mouse_down)
        return;
    state.mouse_down = false;
    bool over = inside_client(button, point);
    // The button comes up before the click, so the parent's handler finds it released. `over` is
    // worked out from the release point, not from the last mouse move.
    set_pushed(button, state, false);
    if (over)
        click(button, state);
}

// Works as the mouse release does but has no point to test: a space press still held when the key
// comes up always clicks.
void release_space(HWND button, ButtonState &state)
{
    if (!state.space_down)
        return;
    state.space_down = false;
    set_pushed(button, state, false);
    click(button, state);
}

void gain_focus(HWND button, ButtonState &state)
{
    state.focused = true;
    repaint(button);
    if (style_of(button) & BS_NOTIFY)
        notify_parent(button, BN_SETFOCUS);
}

// Losing the focus drops a press half made, without a click.
void lose_focus(HWND button, ButtonState &state)
{
    state.focused = false;
    state.mouse_down = false;
    state.space_down = false;
    set_pushed(button, state, false);
    // `set_pushed` repaints only if the button was pushed, so the lost focus needs a repaint of
    // its own.
    repaint(button);
    if (style_of(button) & BS_NOTIFY)
        notify_parent(button, BN_KILLFOCUS);
}

UINT owner_draw_state(HWND button, const ButtonState &state)
{
    UINT drawn = 0;
    if (state.pushed)
        drawn |= ODS_SELECTED;
    if (state.focused)
        drawn |= ODS_FOCUS;
    if (!IsWindowEnabled(button))
        drawn |= ODS_DISABLED;
    return drawn;
}

// Only an owner-drawn button is painted here, by its parent. For the other kinds the begin and end
// calls still matter: they mark the area valid, without which WM_PAINT would keep coming.
LRESULT paint(HWND button, const ButtonState &state)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(button, &ps);
    if (dc != nullptr && kind_of(button) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(button));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = owner_draw_state(button, state);
        item.hwndItem = button;
        item.hDC = dc;
        GetClientRect(button, &item.rcItem);
        // The item lives on this stack frame, which is enough because SendMessageA returns only
        // after the parent has handled it.
        SendMessageA(GetParent(button), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    EndPaint(button, &ps);
    return 0;
}

LRESULT handle(HWND button, ButtonState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        return set_font(button, state.font, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case BM_GETCHECK:
        return keeps_check(kind_of(button)) ? state.check : BST_UNCHECKED;
    case BM_SETCHECK:
        return set_check(button, state, wParam);
    case BM_GETSTATE:
        return get_state(state, kind_of(button));
    case BM_SETSTATE:
        set_pushed(button, state, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        return set_style(button, wParam, lParam);
    case BM_CLICK:
        // Takes the same path as a person's click, focus and toggle included. Point 0,0 lies
        // inside any client area that is not empty, so the release counts as over the button.
        SendMessageA(button, WM_LBUTTONDOWN, 0, 0);
        SendMessageA(button, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETIMAGE:
        return set_image(button, state, wParam, lParam);
    case BM_GETIMAGE:
        return get_image(state, wParam);
    case WM_GETDLGCODE:
        return dialog_code(kind_of(button));
    // A group box lets the pointer through to the controls it frames.
    case WM_NCHITTEST:
        if (kind_of(button) == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcA(button, message, wParam, lParam);
    // As the class has CS_DBLCLKS, the second press of a quick pair arrives as this message in
    // place of WM_LBUTTONDOWN.
    case WM_LBUTTONDBLCLK:
        if (sends_double_clicks(button)) {
            notify_parent(button, BN_DBLCLK);
            return 0;
        }
        press_by_mouse(button, state);
        return 0;
    case WM_LBUTTONDOWN:
        press_by_mouse(button, state);
        return 0;
    case WM_MOUSEMOVE:
        // The look follows the pointer while the mouse is held: up when dragged off, down again
        // when brought back, with no click until the release.
        if (state.mouse_down)
            set_pushed(button, state, inside_client(button, lParam));
        return 0;
    case WM_LBUTTONUP:
        release_mouse(button, state, lParam);
        return 0;
    case WM_KEYDOWN:
        // Space is ignored while the mouse holds the button, so it cannot start a second press
        // within the first.
        if (wParam == VK_SPACE && !state.mouse_down) {
            state.space_down = true;
            set_pushed(button, state, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE)
            release_space(button, state);
        return 0;
    case WM_SETFOCUS:
        gain_focus(button, state);
        return 0;
    case WM_KILLFOCUS:
        lose_focus(button, state);
        return 0;
    case WM_ENABLE:
        repaint(button);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the new text, so it must run before the repaint.
        LRESULT set = DefWindowProcA(button, message, wParam, lParam);
        repaint(button);
        return set;
    }
    case WM_PAINT:
        return paint(button, state);
    default:
        return DefWindowProcA(button, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass button_class{"Button", CS_DBLCLKS | CS_PARENTDC, control_procedure<ButtonState, handle>};

} // namespace win32::ui

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND button = GetDlgItem(hDlg, nIDButton);
    if (button == nullptr)
        return FALSE;
    SendMessageA(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND button = GetDlgItem(hDlg, nIDButton);
    // A missing button answers 0, the same as an unchecked one.
    return button ? static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)) : 0;
}

// Every button with an id in the range is unchecked but the one named, whatever its group.
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    // Ids with no control are skipped. For the range 10 to 12 with 11 named, 10 and 12 are
    // unchecked and 11 is checked; a named id outside the range leaves them all unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND button = GetDlgItem(hDlg, id))
            SendMessageA(button, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
