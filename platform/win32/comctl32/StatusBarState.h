// What a status bar keeps: its parts, each with the right edge the program set (-1: to the end),
// a text and how it is drawn, and the one part simple mode shows instead of them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace win32::ui {

struct StatusPart {
    int right = -1;
    std::string text;
    WORD type = 0;     // SBT_* flags
    LPARAM data = 0;   // what an SBT_OWNERDRAW part's parent draws from
};

struct StatusBarState {
    std::vector<StatusPart> parts{StatusPart{}};
    StatusPart simple_part;
    bool simple = false;
    int min_height = 0;
    HFONT font = nullptr;
};

constexpr int status_border_between = 2;
constexpr int status_border_vertical = 2;
// The size grip is as wide as a scroll bar.
inline int size_grip_width()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// A part's place in the client area; in simple mode the one part spans the bar.
std::optional<RECT> part_rect(HWND bar, const StatusBarState &state, std::size_t index);
void paint_status_bar(HWND bar, const StatusBarState &state, HDC dc);

} // namespace win32::ui
