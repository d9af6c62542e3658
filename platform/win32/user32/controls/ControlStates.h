// The state a standard control keeps beside its window record, one per window of its class,
// made at WM_NCCREATE and dropped at WM_NCDESTROY. A handler holds its state by a shared
// pointer, so a control destroyed inside its own notification frees nothing under it.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace win32::ui {

template <class State>
class ControlStates {
public:
    std::shared_ptr<State> make(HWND control)
    {
        auto state = std::make_shared<State>();
        std::lock_guard guard(lock_);
        states_[control] = state;
        return state;
    }

    std::shared_ptr<State> find(HWND control) const
    {
        std::lock_guard guard(lock_);
        auto found = states_.find(control);
        return found == states_.end() ? nullptr : found->second;
    }

    void forget(HWND control)
    {
        std::lock_guard guard(lock_);
        states_.erase(control);
    }

private:
    mutable std::mutex lock_;
    std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

template <class State>
ControlStates<State> &states_of()
{
    static ControlStates<State> all;
    return all;
}

// A control's window procedure: its state found for `handle`, which answers every message the
// window gets between WM_NCCREATE and WM_NCDESTROY.
template <class State, LRESULT (*handle)(HWND, State &, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK control_procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto &states = states_of<State>();
    if (message == WM_NCCREATE)
        states.make(control);
    auto state = states.find(control);
    if (!state)
        return DefWindowProcA(control, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        states.forget(control);
        return DefWindowProcA(control, message, wParam, lParam);
    }
    return handle(control, *state, message, wParam, lParam);
}

} // namespace win32::ui
