// Keys and text as the messages a keyboard puts in a window thread's queue, in the form the
// backing hands a person's key presses in (ui/qt/InputFilter.cpp): key down and up with their
// lParam bits, Alt's keys as system keys, and WM_CHAR only for text no key makes.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

namespace ui::driver {

struct KeyEvent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const KeyEvent &) const = default;
};

// Chords by name, separated by spaces: "Tab", "Shift+Tab", "Alt+F", "Ctrl+A", "Enter", "Esc",
// "Space", the arrows, "Home", "End", "PgUp", "PgDn", "Backspace", "Delete", "Insert", "F1".."F12",
// a letter or a digit. None when a name is unknown.
std::optional<std::vector<KeyEvent>> key_events_of_chords(std::string_view chords);
// The keys a person presses to type the text (US layout), Shift around capitals; a character
// no key of that layout makes here (punctuation, any non-ASCII byte) comes as WM_CHAR.
std::vector<KeyEvent> key_events_of_text(std::string_view text);

} // namespace ui::driver
