// The text the edit controls of this process cut, copy and paste. The machine has no clipboard
// shared between programs, so each process keeps its own.
#pragma once

#include <string>

namespace win32::ui {

void put_clipboard_text(const std::string &text);
std::string clipboard_text();

} // namespace win32::ui
