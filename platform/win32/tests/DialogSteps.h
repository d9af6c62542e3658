// Common dialogs driven as a person drives them, from inside their own modal loop: the owner
// takes the next step each time the dialog's loop goes idle and tells it so, then wakes the loop
// for the step after.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

namespace dialog_steps {

using Step = std::function<void(HWND dialog)>;

inline std::deque<Step> &steps()
{
    static std::deque<Step> waiting;
    return waiting;
}

inline LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_ENTERIDLE && wparam == MSGF_DIALOGBOX && !steps().empty()) {
        auto dialog = reinterpret_cast<HWND>(lparam);
        Step step = std::move(steps().front());
        steps().pop_front();
        step(dialog);
        PostMessageA(dialog, WM_NULL, 0, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// A top-level window that owns the dialogs and takes their steps.
inline HWND make_stepping_owner()
{
    static ATOM registered = [] {
        WNDCLASSA owner{};
        owner.lpfnWndProc = owner_procedure;
        owner.lpszClassName = "KorvanaSteppingOwner";
        return RegisterClassA(&owner);
    }();
    if (registered == 0)
        return nullptr;
    return CreateWindowExA(0, "KorvanaSteppingOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
}

// What a control tells its dialog when a person uses it.
inline void notify(HWND dialog, int id, int code)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

} // namespace dialog_steps
