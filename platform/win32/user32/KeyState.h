// The keyboard's state as the thread's messages have told it so far: a key counts as down
// from the time its WM_KEYDOWN is taken from the queue, as Windows keeps it in step with the
// messages rather than with the keyboard.
#pragma once

#include <windows.h>

namespace win32::ui {

void follow_taken_key(const MSG &taken);
bool shift_is_down();
bool control_is_down();

} // namespace win32::ui
