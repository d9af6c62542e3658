// GetSystemMetrics for one 1024 x 768 screen with a mouse of three buttons, measured as a
// classic desktop draws them. The frame and caption sizes are what the model takes off a
// window's rectangle for its client area, so a program that sizes a window from its client
// area with these numbers gets the client area it asked for.
#include "win32/user32/SystemMetrics.h"

#include <windows.h>

#include <utility>

namespace {

using win32::ui::screen_height;
using win32::ui::screen_width;

constexpr int caption_height = 19;

constexpr std::pair<int, int> metrics[] = {
    {SM_CXSCREEN, screen_width},
    {SM_CYSCREEN, screen_height},
    {SM_CXVSCROLL, 16},
    {SM_CYHSCROLL, 16},
    {SM_CYVSCROLL, 16},
    {SM_CXHSCROLL, 16},
    {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},
    {SM_CYCAPTION, caption_height},
    {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},
    {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},
    {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},
    {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},
    {SM_CXICON, 32},
    {SM_CYICON, 32},
    {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},
    {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},
    {SM_CYMENU, 19},
    {SM_CYSMCAPTION, 17},
    {SM_CXSIZE, 18},
    {SM_CYSIZE, 18},
    {SM_CXMIN, 112},
    {SM_CYMIN, 27},
    {SM_CXMINTRACK, 112},
    {SM_CYMINTRACK, 27},
    {SM_CXFULLSCREEN, screen_width},
    {SM_CYFULLSCREEN, screen_height - caption_height},
    {SM_CXMAXIMIZED, screen_width + 8},
    {SM_CYMAXIMIZED, screen_height + 8},
    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},
    {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},
    {SM_CXICONSPACING, 75},
    {SM_CYICONSPACING, 75},
    {SM_CMOUSEBUTTONS, 3},
    {SM_CMONITORS, 1},
};

} // namespace

// A metric the table does not know is 0, as Windows answers an index it has no value for.
int WINAPI GetSystemMetrics(int nIndex)
{
    for (const auto &[index, value] : metrics)
        if (index == nIndex)
            return value;
    return 0;
}
