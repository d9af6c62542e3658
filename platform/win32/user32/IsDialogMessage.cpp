// IsDialogMessageA: the keyboard of a dialog. Each key is first offered to the focused control
// through WM_GETDLGCODE; what it does not claim moves the focus (Tab, arrows within a group),
// presses a button (Enter, Esc, mnemonics), and everything else is dispatched as usual.
#include "win32/user32/Dialogs.h"
#include "win32/user32/KeyState.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace win32::ui {
namespace {

LRESULT code_of(HWND control, MSG *message)
{
    return control ? SendMessageA(control, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message)) : 0;
}

void press(HWND dialog, int id, HWND button)
{
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter presses the focused push button, else the default one, else IDOK.
void press_default(HWND dialog, HWND focus, LRESULT focus_code)
{
    if (focus_code & DLGC_DEFPUSHBUTTON) {
        press(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT default_id = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    int id = HIWORD(default_id) == DC_HASDEFID ? LOWORD(default_id) : IDOK;
    press(dialog, id, GetDlgItem(dialog, id));
}

// The letter after a single '&' in a control's text, or 0.
char mnemonic_of(HWND control)
{
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    for (const char *at = text; *at; ++at) {
        if (*at != '&')
            continue;
        if (at[1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(at[1])));
        ++at;
    }
    return 0;
}

// A static's mnemonic gives the focus to the control after it; a button's presses it.
void activate(HWND dialog, HWND control)
{
    LRESULT code = SendMessageA(control, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
        std::vector<HWND> controls = dialog_controls(dialog);
        auto at = std::ranges::find(controls, control);
        for (++at; at != controls.end(); ++at)
            if (can_take_focus(*at) && !(SendMessageA(*at, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
                move_dialog_focus(dialog, *at);
                return;
            }
        return;
    }
    move_dialog_focus(dialog, control);
    if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
        SendMessageA(control, BM_CLICK, 0, 0);
}

// Searched from the control after the focus round to it, as a person pressing the same letter
// again expects to reach the next control that has it.
bool activate_mnemonic(HWND dialog, HWND focus, char letter)
{
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::vector<HWND> controls = dialog_controls(dialog);
    auto at = std::ranges::find(controls, focus);
    std::size_t start = at == controls.end() ? controls.size() - 1 : static_cast<std::size_t>(at - controls.begin());
    for (std::size_t step = 1; step <= controls.size(); ++step) {
        HWND control = controls[(start + step) % controls.size()];
        if (can_take_focus(control) && mnemonic_of(control) == wanted) {
            activate(dialog, control);
            return true;
        }
    }
    return false;
}

void move_in_group(HWND dialog, HWND focus, bool previous)
{
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    if (!next || next == focus)
        return;
    move_dialog_focus(dialog, next);
    if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        SendMessageA(next, BM_CLICK, 0, 0);
}

// A key the focused control left to the dialog, handled; false: dispatch it.
bool handle_key(HWND dialog, HWND focus, MSG *message, LRESULT code)
{
    if (code & DLGC_WANTMESSAGE)
        return false;
    switch (message->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        SendMessageA(dialog, WM_NEXTDLGCTL, shift_is_down(), FALSE);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS)
            return false;
        move_in_group(dialog, focus, message->wParam == VK_LEFT || message->wParam == VK_UP);
        return true;
    case VK_RETURN:
        press_default(dialog, focus, code);
        return true;
    case VK_ESCAPE:
        press(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return true;
    default:
        return false;
    }
}

bool handle_char(HWND dialog, HWND focus, MSG *message, LRESULT code)
{
    if (message->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
        return false;
    auto letter = static_cast<unsigned char>(message->wParam);
    if (!std::isalnum(letter))
        return false;
    return activate_mnemonic(dialog, focus, static_cast<char>(letter));
}

} // namespace

} // namespace win32::ui

using namespace win32::ui;

BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hDlg) || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)))
        return FALSE;
    HWND focus = GetFocus();
    if (!IsChild(hDlg, focus))
        focus = nullptr;
    bool handled = false;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
        handled = handle_key(hDlg, focus, lpMsg, code_of(focus ? focus : lpMsg->hwnd, lpMsg));
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        handled = handle_char(hDlg, focus, lpMsg, code_of(focus ? focus : lpMsg->hwnd, lpMsg));
        break;
    default:
        break;
    }
    if (!handled) {
        TranslateMessage(lpMsg);
        DispatchMessageA(lpMsg);
    }
    return TRUE;
}
