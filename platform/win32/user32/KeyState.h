// The keyboard's state as the thread's messages have told it so far: a key counts as down
// from the time its WM_KEYDOWN is taken from the queue, as Windows keeps it in step with the
// messages rather than with the keyboard. The state as input arrives is kept beside it for
// GetAsyncKeyState.
#pragma once

#include <windows.h>

#include <optional>

namespace win32::ui {

void follow_taken_key(const MSG &taken);
void follow_delivered_key(UINT message, WPARAM key);
// As the calling thread's messages tell it.
bool key_is_down(int virtual_key);
// The character TranslateMessage makes of a key, with no layout but the US one; a backing
// hands in as WM_CHAR only the text of keys this rule makes nothing of.
std::optional<char> typed_character(WPARAM key, bool shifted, bool control);

} // namespace win32::ui
