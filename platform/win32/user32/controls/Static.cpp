// The Static class: text, images, rectangles and frames. It lets the mouse through to what lies
// below unless SS_NOTIFY asks it to tell its parent of clicks.
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <windows.h>

using namespace win32::ui;

namespace {

struct StaticState {
    HANDLE icon = nullptr;
    HANDLE bitmap = nullptr;
};

bool notifies(HWND label)
{
    return style_of(label) & SS_NOTIFY;
}

HANDLE *image_slot(StaticState &state, WPARAM type)
{
    switch (type) {
    case IMAGE_ICON:
    case IMAGE_CURSOR:
        return &state.icon;
    case IMAGE_BITMAP:
        return &state.bitmap;
    default:
        return nullptr;
    }
}

LRESULT set_image(HWND label, StaticState &state, WPARAM type, HANDLE image)
{
    HANDLE *slot = image_slot(state, type);
    if (slot == nullptr)
        return 0;
    HANDLE previous = *slot;
    *slot = image;
    show_changed(label);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT get_image(StaticState &state, WPARAM type)
{
    HANDLE *slot = image_slot(state, type);
    return slot ? reinterpret_cast<LRESULT>(*slot) : 0;
}

void tell_if_notifying(HWND label, WORD notification)
{
    if (notifies(label))
        notify_parent(label, notification);
}

LRESULT handle(HWND label, StaticState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETICON:
        return set_image(label, state, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON:
        return get_image(state, IMAGE_ICON);
    case STM_SETIMAGE:
        return set_image(label, state, wParam, reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
        return get_image(state, wParam);
    case WM_NCHITTEST:
        return notifies(label) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        tell_if_notifying(label, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        tell_if_notifying(label, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        show_changed(label);
        tell_if_notifying(label, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_SETTEXT: {
        LRESULT set = DefWindowProcA(label, message, wParam, lParam);
        show_changed(label);
        return set;
    }
    default:
        return DefWindowProcA(label, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass static_class{"Static", CS_DBLCLKS | CS_PARENTDC, control_procedure<StaticState, handle>};

} // namespace win32::ui
