// msctls_progress32: a position within a range, moved by the program. Every position is kept
// inside the range; stepping past the top starts again from the bottom.
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>

using namespace win32::ui;

namespace {

constexpr int default_high = 100;
constexpr int default_step = 10;

struct ProgressState {
    int low = 0;
    int high = default_high;
    int position = 0;
    int step = default_step;
};

// The 16-bit form PBM_SETRANGE and PBM_SETRANGE32 answer with.
LRESULT packed_range(const ProgressState &state)
{
    // MAKELONG keeps just the low 16 bits of each bound, so a range of 0 to 70000 answers with
    // 4464 in the high word.
    return MAKELONG(state.low, state.high);
}

// The position comes in as 64 bits so that a caller's sum is clamped before it is narrowed to int.
// The answer is the position before the move.
LRESULT move_to(HWND bar, ProgressState &state, long long position)
{
    int previous = state.position;
    // std::clamp needs ordered bounds, hence the max: with low 50 and high 10, every position
    // becomes 50.
    state.position = static_cast<int>(std::clamp<long long>(position, state.low, std::max(state.low, state.high)));
    if (state.position != previous)
        show_changed(bar);
    return previous;
}

LRESULT set_range(HWND bar, ProgressState &state, int low, int high)
{
    // Packed before the fields change, since the answer is the old range.
    LRESULT previous = packed_range(state);
    state.low = low;
    state.high = high;
    move_to(bar, state, state.position);
    // move_to skips this call when the position stays put, but a new range needs it even then.
    show_changed(bar);
    return previous;
}

LRESULT get_range(const ProgressState &state, WPARAM want_low, LPARAM range)
{
    if (range != 0)
        *reinterpret_cast<PBRANGE *>(range) = {state.low, state.high};
    return want_low ? state.low : state.high;
}

LRESULT step_it(HWND bar, ProgressState &state)
{
    long long next = static_cast<long long>(state.position) + state.step;
    long long span = static_cast<long long>(state.high) - state.low;
    // With range 0 to 100, position 95 and step 10, next is 105 and wraps to 5. Landing exactly on
    // 100 stays there. The span test avoids a remainder by zero, and a negative step is left for
    // move_to to stop at low.
    if (next > state.high && span > 0)
        next = (next - state.low) % span + state.low;
    return move_to(bar, state, next);
}

LRESULT handle(HWND bar, ProgressState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE:
        // The SHORT casts extend the sign, so a word of 0xFFF6 is read as -10.
        return set_range(bar, state, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
    case PBM_SETRANGE32:
        return set_range(bar, state, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        return get_range(state, wParam, lParam);
    case PBM_SETPOS:
        return move_to(bar, state, static_cast<int>(wParam));
    case PBM_GETPOS:
        return state.position;
    case PBM_DELTAPOS:
        return move_to(bar, state, static_cast<long long>(state.position) + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        int previous = state.step;
        state.step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT:
        return step_it(bar, state);
    default:
        return DefWindowProcA(bar, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass progress_class{PROGRESS_CLASSA, CS_HREDRAW | CS_VREDRAW, control_procedure<ProgressState, handle>};

} // namespace win32::ui
