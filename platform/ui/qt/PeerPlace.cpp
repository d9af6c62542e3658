/*
 * Keeps the map from widgets to the windows they stand for, and turns the model's screen
 * rectangles into widget geometry. stand_for enters a widget, and stand_down or the widget's
 * destruction removes it. A child's geometry is worked out through its parent widget, so the
 * parent must be entered before peer_geometry is asked about the child.
 */
#include "ui/qt/PeerPlace.h"

#include <unordered_map>

namespace ui::qt {
namespace {

// Qt's thread only. A widget leaves it when it is destroyed, so no later widget at the same
// address inherits its window. Looked up on every event, which a property lookup is too slow for.
std::unordered_map<const QObject *, HWND> &windows_of_widgets()
{
    static std::unordered_map<const QObject *, HWND> windows;
    return windows;
}

POINT screen_origin_of_client(HWND window)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

} // namespace

int menu_bar_height(HWND window)
{
    return GetMenu(window) ? GetSystemMetrics(SM_CYMENU) : 0;
}

HWND window_of(const QObject *widget)
{
    auto found = windows_of_widgets().find(widget);
    return found == windows_of_widgets().end() ? nullptr : found->second;
}

void stand_for(QWidget &widget, HWND window)
{
    windows_of_widgets()[&widget] = window;
    // The widget is already being torn down here, so its address serves only as a key. Erasing one
    // that stand_down has removed does nothing.
    QObject::connect(&widget, &QObject::destroyed, [](QObject *gone) { windows_of_widgets().erase(gone); });
}

void stand_down(QWidget &widget)
{
    windows_of_widgets().erase(&widget);
}

QPoint client_origin(HWND window, const QWidget &peer)
{
    if (peer.isWindow())
        return {0, menu_bar_height(window)};
    RECT outer{};
    GetWindowRect(window, &outer);
    POINT client = screen_origin_of_client(window);
    return {client.x - outer.left, client.y - outer.top};
}

QRect peer_geometry(HWND window, const QWidget &peer)
{
    if (peer.isWindow()) {
        RECT client{};
        GetClientRect(window, &client);
        POINT origin = screen_origin_of_client(window);
        int bar = menu_bar_height(window);
        // A client rectangle starts at 0, 0, so right and bottom are its size. A client area of
        // 800 by 600 at 100, 150 with a bar of 20 gives 100, 130 and 800 by 620.
        return {origin.x, origin.y - bar, client.right, client.bottom + bar};
    }
    RECT outer{};
    GetWindowRect(window, &outer);
    // A widget that is not a window has a parent, so this is not null.
    QWidget *parent_peer = peer.parentWidget();
    HWND parent = window_of(parent_peer);
    POINT parent_client = screen_origin_of_client(parent);
    QPoint in_parent = client_origin(parent, *parent_peer);
    // Screen position becomes position in the parent's client area, then in its peer: a child 10,
    // 10 into the client area under a bar of 20 lands at 10, 30.
    return {outer.left - parent_client.x + in_parent.x(), outer.top - parent_client.y + in_parent.y(),
            outer.right - outer.left, outer.bottom - outer.top};
}

RECT rect_of(const QRect &rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect qrect_of(const RECT &rect)
{
    return {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
            static_cast<int>(rect.bottom - rect.top)};
}

} // namespace ui::qt
