// The classic Windows colour scheme, fixed: every program here draws with the same one.
#include "win32/gdi32/Objects.h"

#include <windows.h>

#include <array>
#include <mutex>

namespace {

constexpr std::array<COLORREF, COLOR_MENUBAR + 1> scheme{
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165),  // desktop
    RGB(10, 36, 106),   // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(10, 36, 106),   // highlight
    RGB(255, 255, 255), // highlighted text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(212, 208, 200), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64),    // 3-D dark shadow
    RGB(212, 208, 200), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(181, 181, 181), // unnamed
    RGB(0, 0, 128),     // hot-tracked item
    RGB(166, 202, 240), // active caption gradient
    RGB(192, 192, 192), // inactive caption gradient
    RGB(10, 36, 106),   // menu highlight
    RGB(212, 208, 200), // menu bar
};

bool known(int index)
{
    return index >= 0 && index < static_cast<int>(scheme.size());
}

} // namespace

DWORD WINAPI GetSysColor(int nIndex)
{
    return known(nIndex) ? scheme[static_cast<std::size_t>(nIndex)] : 0;
}

// The brushes are the system's own, stock objects that DeleteObject leaves alone.
HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    static std::once_flag made;
    static std::array<HGDIOBJ, scheme.size()> brushes{};
    std::call_once(made, [] {
        for (std::size_t i = 0; i < scheme.size(); ++i)
            brushes[i] = gdi::insert_object(gdi::Brush{scheme[i]}, true);
    });
    return known(nIndex) ? static_cast<HBRUSH>(brushes[static_cast<std::size_t>(nIndex)]) : nullptr;
}
