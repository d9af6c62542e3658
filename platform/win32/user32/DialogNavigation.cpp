// Moving through a dialog's controls: Tab order over WS_TABSTOP, groups begun by WS_GROUP,
// DS_CONTROL child dialogs entered as if their controls were the parent's, and the default push
// button that follows the focus among push buttons.
#include "win32/user32/Dialogs.h"

#include <windows.h>

#include <algorithm>

namespace win32::ui {
namespace {

DWORD style_of(HWND window)
{
    return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
}

bool enters_children(HWND window)
{
    return GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT;
}

} // namespace

// By its own styles: a dialog not shown yet still has an order to its controls.
bool can_take_focus(HWND control)
{
    DWORD style = style_of(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

namespace {

void collect_controls(HWND parent, std::vector<HWND> &controls)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (enters_children(child) && can_take_focus(child))
            collect_controls(child, controls);
        else
            controls.push_back(child);
    }
}

// The next (or previous) of `controls` from `from` that `fits`, going round; `from` when none does.
template <typename Fits>
HWND step_round(const std::vector<HWND> &controls, HWND from, bool previous, Fits fits)
{
    if (controls.empty())
        return from;
    auto at = std::ranges::find(controls, from);
    std::size_t count = controls.size();
    std::size_t start = at == controls.end() ? (previous ? 0 : count - 1) : static_cast<std::size_t>(at - controls.begin());
    for (std::size_t step = 1; step <= count; ++step) {
        std::size_t index = previous ? (start + count - step) % count : (start + step) % count;
        if (fits(controls[index]))
            return controls[index];
    }
    return from;
}

// The controls of the group `control` is in: from the last WS_GROUP at or before it to the
// control before the next WS_GROUP.
std::vector<HWND> group_of(const std::vector<HWND> &controls, HWND control)
{
    auto at = std::ranges::find(controls, control);
    if (at == controls.end())
        return {};
    auto first = at;
    while (first != controls.begin() && !(style_of(*first) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != controls.end() && !(style_of(*last) & WS_GROUP))
        ++last;
    return {first, last};
}

LRESULT code_of(HWND control)
{
    return SendMessageA(control, WM_GETDLGCODE, 0, 0);
}

bool is_push_button(LRESULT code)
{
    return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

void wear_default_style(HWND button, bool is_default)
{
    LRESULT code = code_of(button);
    if (!is_push_button(code) || ((code & DLGC_DEFPUSHBUTTON) != 0) == is_default)
        return;
    DWORD style = (style_of(button) & ~BS_TYPEMASK) | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    SendMessageA(button, BM_SETSTYLE, style, TRUE);
}

} // namespace

std::vector<HWND> dialog_controls(HWND dialog)
{
    std::vector<HWND> controls;
    collect_controls(dialog, controls);
    return controls;
}

void show_default_button(HWND dialog, HWND focus)
{
    auto state = dialog_state(dialog);
    HWND chosen = focus && IsChild(dialog, focus) && is_push_button(code_of(focus)) ? focus : nullptr;
    if (!chosen && state && state->default_id)
        chosen = GetDlgItem(dialog, state->default_id);
    for (HWND control : dialog_controls(dialog))
        wear_default_style(control, control == chosen);
}

void move_dialog_focus(HWND dialog, HWND control)
{
    SetFocus(control);
    show_default_button(dialog, control);
    if (code_of(control) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

} // namespace win32::ui

using namespace win32::ui;

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg) || (hCtl && !IsChild(hDlg, hCtl))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto tab_stop = [](HWND control) { return can_take_focus(control) && (style_of(control) & WS_TABSTOP); };
    HWND next = step_round(dialog_controls(hDlg), hCtl, bPrevious, tab_stop);
    return next && tab_stop(next) ? next : hCtl;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg) || (hCtl && !IsChild(hDlg, hCtl))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto controls = dialog_controls(hDlg);
    if (!hCtl)
        return controls.empty() ? nullptr : step_round(controls, nullptr, bPrevious, can_take_focus);
    return step_round(group_of(controls, hCtl), hCtl, bPrevious, can_take_focus);
}
