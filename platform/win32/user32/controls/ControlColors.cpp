/*
 * Picks the WM_CTLCOLOR message for a control from its class name, in any letter case, and its
 * style; other classes and unknown windows give 0.
 */
#include "win32/user32/controls/ControlColors.h"

#include "win32/user32/WindowModel.h"

#include <strings.h>

namespace win32::ui {
namespace {

bool is_class(const std::string &name, const char *wanted)
{
    return strcasecmp(name.c_str(), wanted) == 0;
}

} // namespace

UINT color_message_of(HWND control)
{
    std::string name;
    DWORD style = 0;
    {
        // Name and style are copied out under the lock, so the comparisons below run without
        // holding it.
        auto guard = lock_model();
        auto window = WindowModel::instance().find(control);
        if (!window)
            return 0;
        name = window->window_class->name;
        style = window->style;
    }
    if (is_class(name, "Edit"))
        return (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    if (is_class(name, "Static"))
        return WM_CTLCOLORSTATIC;
    if (is_class(name, "Button"))
        return WM_CTLCOLORBTN;
    if (is_class(name, "ListBox"))
        return WM_CTLCOLORLISTBOX;
    return 0;
}

} // namespace win32::ui
