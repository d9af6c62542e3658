// The dialog class #32770 and DefDlgProcA: the dialog procedure is asked first; its TRUE means
// "handled, the answer is in DWLP_MSGRESULT", but for the messages whose answer is the BOOL
// itself. What it leaves is the dialog manager's: colours, the default button, focus kept
// across activation, Close as Cancel.
#include "win32/user32/Dialogs.h"

#include <windows.h>

namespace win32::ui {
namespace {

// A dialog procedure's return is the message's answer itself for these.
bool answers_directly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

// The procedure CreateDialog* was given, waiting for the dialog's first message on this thread.
thread_local DLGPROC procedure_being_created = nullptr;

// The waiting procedure moves into the window's DWLP_DLGPROC slot at WM_NCCREATE, and later
// messages read it from there. A message that comes before WM_NCCREATE finds the slot empty and
// gets the defaults.
DLGPROC procedure_of(HWND dialog, UINT message)
{
    if (message == WM_NCCREATE && procedure_being_created) {
        SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure_being_created));
        // Cleared at first use, so a second dialog created while this one is still being made does
        // not inherit the procedure.
        procedure_being_created = nullptr;
    }
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
}

// Sets the text colours on the caller's DC and answers with a system brush, which the receiver
// must not delete.
LRESULT dialog_colours(HDC dc)
{
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT erase_with_dialog_colour(HWND dialog, HDC dc)
{
    // The dialog is asked by message, so its own procedure can choose the brush; if it declines,
    // the message comes back to dialog_default and yields the button face brush.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    RECT client{};
    GetClientRect(dialog, &client);
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

// Close is Cancel, unless the dialog has a Cancel button that is disabled.
LRESULT close_as_cancel(HWND dialog)
{
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
    }
    // Posted rather than sent, so WM_CLOSE has returned before the dialog acts on the command.
    // Without a Cancel button the command still goes out, with a null control handle.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    return 0;
}

LRESULT next_control(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    HWND focus = GetFocus();
    // A nonzero low word of lParam means wParam is the control's handle; otherwise wParam is a
    // direction, nonzero for the previous tab stop. The search starts from the focus if that lies
    // inside the dialog, else from no control.
    HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(dialog, IsChild(dialog, focus) ? focus : nullptr, wParam != 0);
    if (target)
        move_dialog_focus(dialog, target);
    return 0;
}

// Deactivation remembers which control had the focus and activation gives it back. WM_SETFOCUS
// comes here as an activation too, so focus landing on the dialog itself is passed on to a
// control.
LRESULT activated(HWND dialog, DialogState &state, WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (IsChild(dialog, focus))
            state.saved_focus = focus;
        return 0;
    }
    if (IsChild(dialog, GetFocus()))
        return 0;
    // The remembered control may have been destroyed or moved to another parent since, so it is
    // checked before use; the first tab stop stands in for it.
    HWND restore = IsWindow(state.saved_focus) && IsChild(dialog, state.saved_focus)
                       ? state.saved_focus
                       : GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (restore)
        SetFocus(restore);
    return 0;
}

// The id goes in the low word and DC_HASDEFID in the high word, so a caller can tell an answer
// from none. A stored id of 0 counts as no default button.
LRESULT default_id(HWND dialog)
{
    auto state = dialog_state(dialog);
    if (!state || !state->default_id)
        return 0;
    return MAKELONG(state->default_id, DC_HASDEFID);
}

LRESULT set_default_id(HWND dialog, DialogState &state, WPARAM id)
{
    state.default_id = static_cast<int>(id);
    show_default_button(dialog, GetFocus());
    return TRUE;
}

// What the dialog manager does with a message the dialog procedure left.
LRESULT dialog_default(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto state = dialog_state(dialog);
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return dialog_colours(reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND:
        return erase_with_dialog_colour(dialog, reinterpret_cast<HDC>(wParam));
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
        return default_id(dialog);
    case DM_SETDEFID:
        return state ? set_default_id(dialog, *state, wParam) : FALSE;
    case WM_NEXTDLGCTL:
        return next_control(dialog, wParam, lParam);
    case WM_CLOSE:
        return close_as_cancel(dialog);
    case WM_ACTIVATE:
        return state ? activated(dialog, *state, wParam) : 0;
    case WM_SETFOCUS:
        return state ? activated(dialog, *state, WA_ACTIVE) : 0;
    case WM_GETDLGCODE:
        return 0;
    // The dialog's last message: an owned font is deleted while the state still names it, then the
    // state is dropped. A font the dialog does not own is left alone.
    case WM_NCDESTROY:
        if (state && state->owns_font)
            DeleteObject(state->font);
        forget_dialog_state(dialog);
        return DefWindowProcA(dialog, message, wParam, lParam);
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

} // namespace

// Set just before CreateWindowExA and reset to null just after, on the same thread, so a creation
// that fails early leaves nothing for the next dialog.
void expect_dialog_procedure(DLGPROC procedure)
{
    procedure_being_created = procedure;
}

void register_dialog_class()
{
    // The static's initialiser runs once per process, even with several threads creating dialogs.
    // DLGWINDOWEXTRA reserves the window bytes that hold the DWLP_ values.
    static const ATOM registered = [] {
        WNDCLASSA dialog{};
        dialog.style = CS_DBLCLKS | CS_SAVEBITS;
        dialog.lpfnWndProc = DefDlgProcA;
        dialog.cbWndExtra = DLGWINDOWEXTRA;
        dialog.lpszClassName = dialog_class_name;
        return RegisterClassA(&dialog);
    }();
    (void)registered;
}

} // namespace win32::ui

using namespace win32::ui;

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (DLGPROC procedure = procedure_of(hDlg, Msg)) {
        INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
        // WM_INITDIALOG returns even FALSE as it is, because that tells the creator to leave the
        // focus alone. For the other direct messages 0 means unhandled: a WM_CTLCOLORSTATIC
        // answered with 0 goes on to dialog_colours.
        if (answers_directly(Msg) && (handled || Msg == WM_INITDIALOG))
            return handled;
        // The procedure may have destroyed the dialog, and then there is no DWLP_MSGRESULT to
        // read.
        if (handled)
            return IsWindow(hDlg) ? GetWindowLongPtrA(hDlg, DWLP_MSGRESULT) : 0;
    }
    // Reached when there is no dialog procedure; TRUE lets the creator focus the first tab stop.
    if (Msg == WM_INITDIALOG)
        return TRUE;
    // WM_NCDESTROY passes even when the handle no longer counts as a window, because the font and
    // state are released there.
    return IsWindow(hDlg) || Msg == WM_NCDESTROY ? dialog_default(hDlg, Msg, wParam, lParam) : 0;
}
