// The modal loop of DialogBoxParamA and MessageBoxA: ours, never the backing's, so that what is
// posted meanwhile is served. The owner is disabled for its length (never the dialog itself),
// and enabled and activated again before the dialog goes, so the focus lands on it. A dialog
// whose owner cannot take the activation back hands it to the window that was active under it,
// as the system activates the next window when the active one goes.
#include "win32/user32/Dialogs.h"

#include <windows.h>

namespace win32::ui {
namespace {

void enable_again(DialogState &state)
{
    for (HWND window : state.disabled_for_me)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    state.disabled_for_me.clear();
}

void disable(DialogState &state, const std::vector<HWND> &windows)
{
    for (HWND window : windows)
        if (IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            state.disabled_for_me.push_back(window);
        }
}

bool queue_is_empty()
{
    MSG waiting;
    return !PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE);
}

// WM_QUIT ends the loop and is posted again for the loop outside it.
void pump_until_ended(HWND dialog, const DialogState &state)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    bool idle_messages = !(GetWindowLongPtrA(dialog, GWL_STYLE) & DS_NOIDLEMSG);
    while (!state.ended && IsWindow(dialog)) {
        if (idle_messages && owner && queue_is_empty())
            SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
        if (state.ended || !IsWindow(dialog))
            break;
        MSG message;
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

bool can_take_activation(HWND window, HWND dialog)
{
    return window && window != dialog && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The owner takes the activation back when it can; else the window that was active when the
// dialog was made (the dialog a prompt was opened over, whose owner another modal loop keeps
// disabled); else a disabled owner still, as the activation has nowhere better to go.
HWND next_active(HWND dialog, HWND active_before)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (can_take_activation(owner, dialog))
        return owner;
    if (can_take_activation(active_before, dialog))
        return active_before;
    return owner;
}

} // namespace

INT_PTR run_modal_dialog(HWND dialog, std::vector<HWND> disabled)
{
    auto state = dialog ? dialog_state(dialog) : nullptr;
    if (!state)
        return -1;
    std::erase(disabled, dialog);
    disable(*state, disabled);
    if (!state->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        pump_until_ended(dialog, *state);
    }
    enable_again(*state);
    // Hiding the dialog gave the activation to its owner, or to nothing without one.
    HWND active = GetActiveWindow();
    HWND next = next_active(dialog, state->active_before);
    if (next && (active == dialog || !active || active == GetWindow(dialog, GW_OWNER)))
        SetActiveWindow(next);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return state->ended ? state->result : -1;
}

} // namespace win32::ui

using namespace win32::ui;

namespace {

// A modal dialog's owner is the top-level window above the parent it was given.
HWND modal_owner(HWND parent)
{
    return parent ? GetAncestor(parent, GA_ROOT) : nullptr;
}

INT_PTR run_template(const win32::DialogTemplate *dialog, HINSTANCE instance, HWND parent, DLGPROC procedure,
                     LPARAM param)
{
    if (!dialog)
        return -1;
    win32::DialogTemplate modal = *dialog;
    modal.style &= ~WS_CHILD;
    HWND owner = modal_owner(parent);
    HWND window = create_dialog(modal, instance, owner, procedure, param);
    return run_modal_dialog(window, owner ? std::vector<HWND>{owner} : std::vector<HWND>{});
}

} // namespace

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    auto dialog = load_dialog_template(hInstance, lpTemplateName);
    return run_template(dialog ? &*dialog : nullptr, hInstance, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (!hDialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto dialog = read_template_in_memory(hDialogTemplate);
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return run_template(&*dialog, hInstance, hWndParent, lpDialogFunc, dwInitParam);
}

// The loop notices at its next message; the dialog is hidden and its owner enabled at once, as
// Windows does, so the owner is ready to take the activation back.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    auto state = dialog_state(hDlg);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->ended = true;
    state->result = nResult;
    enable_again(*state);
    ShowWindow(hDlg, SW_HIDE);
    PostMessageA(hDlg, WM_NULL, 0, 0);
    return TRUE;
}
