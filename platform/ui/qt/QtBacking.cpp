/*
 * Turns the window model's notices into calls on Qt widgets, which are its windows' peers.
 * use_qt_backing starts the application and installs the hooks; window_created then makes a peer
 * and enters it in peers_, where later calls find it through peer_of until window_destroyed takes
 * it out. A notice for a window without a peer changes nothing, and painting such a window goes to
 * a DC that shows nothing. A child peer is owned by its Qt parent and a top-level one by
 * top_levels_, so reparenting has to move the ownership too. peers_ has no lock: moves,
 * reparenting, showing, enabling and repaint requests pass through on_qt_thread, while the other
 * notices touch the widget directly.
 */
#include "ui/qt/QtBacking.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/DispatcherWait.h"
#include "ui/qt/GdiPainting.h"
#include "ui/qt/MenuPeers.h"
#include "ui/qt/TrayIcons.h"
#include "ui/qt/PeerFactory.h"
#include "ui/qt/PeerPlace.h"
#include "ui/qt/ScreenWait.h"
#include "ui/qt/WidgetsApplication.h"
#include "ui/qt/WindowBacking.h"
#include "ui/qt/WindowPeer.h"

#include "ui/driver/DriveRequests.h"

#include "win32/gdi32/Canvas.h"
#include "win32/user32/BackgroundFill.h"
#include "win32/user32/WindowSnapshot.h"

#include <commctrl.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace ui::qt {
namespace {

bool on_qt_thread_now()
{
    // Before the application exists there is no Qt thread, so the answer is false for every
    // caller.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Widgets exist on one thread only; a window made on another could never be shown or painted.
[[noreturn]] void refuse_foreign_thread(const win32::ui::BackedWindow &window)
{
    std::fprintf(stderr,
                 "korvana: window %p of class \"%s\" was made on thread %lu, but windows can be shown only "
                 "on the thread that runs Qt (the one that called use_qt_backing)\n",
                 static_cast<void *>(window.window), window.class_name.c_str(),
                 static_cast<unsigned long>(GetCurrentThreadId()));
    std::abort();
}

// A class that GetClassInfoExA does not find under a null instance counts as not wanting double
// clicks.
bool class_wants_double_clicks(const std::string &class_name)
{
    WNDCLASSEXA found{};
    found.cbSize = sizeof(found);
    return GetClassInfoExA(nullptr, class_name.c_str(), &found) && (found.style & CS_DBLCLKS);
}

bool has_caption(DWORD style)
{
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME (0x00C00000), so both must be set. A plain
    // nonzero test would take a window with only a border (0x00800000) for one with a caption.
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The offscreen plugin keeps no order of windows, and says so for every raise.
bool window_system_stacks()
{
    return QGuiApplication::platformName() != "offscreen";
}

void fill_with_gdi(HDC dc, const RECT &area, HBRUSH brush)
{
    FillRect(dc, &area, brush);
}

HDC dc_that_draws_nowhere(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so its right and bottom are its width and height.
    return gdi::create_dc_over(gdi::make_null_canvas(), SIZE{client.right, client.bottom});
}

} // namespace

QWidget *QtBacking::peer_of(HWND window) const
{
    // The map holds QPointers, which turn null when Qt deletes the widget, for instance along with
    // its parent. Such an entry reads the same as a missing one.
    auto found = peers_.find(window);
    return found == peers_.end() ? nullptr : found->second.data();
}

// On Qt's thread the work is done before this returns; from another thread it runs later, from
// Qt's event loop. Work must therefore capture handles and values, and look the peer up when it
// runs, as the window may be gone by then.
void QtBacking::on_qt_thread(std::function<void()> work)
{
    if (on_qt_thread_now())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void QtBacking::make_top_level(QWidget &peer, const win32::ui::BackedWindow &window)
{
    Qt::WindowFlags flags = Qt::Window;
    if (!has_caption(window.style))
        flags |= Qt::FramelessWindowHint;
    if (window.ex_style & WS_EX_TOOLWINDOW)
        flags |= Qt::Tool;
    // A tip shows over everything and never takes the activation from the window under it.
    if (strcasecmp(window.class_name.c_str(), TOOLTIPS_CLASSA) == 0)
        flags = Qt::ToolTip | Qt::FramelessWindowHint;
    // The flags come before winId, so that the native window is made with them. winId is called
    // for its side effect: it creates that window, and without it windowHandle() below would be
    // null.
    peer.setWindowFlags(flags);
    peer.setWindowTitle(QString::fromStdString(window.title));
    peer.winId();
    if (QWidget *owner = peer_of(window.owner))
        peer.windowHandle()->setTransientParent(owner->window()->windowHandle());
}

// Needs the peer's menu bar to be parented already: a bar is laid out here only when it is a child
// of this very peer. A peer that covers just a part of its window narrows the geometry first, and
// the bar takes the width that results.
void QtBacking::place(HWND window, QWidget &peer)
{
    QRect geometry = peer_geometry(window, peer);
    if (auto *part = dynamic_cast<TakesPartOfItsWindow *>(&peer))
        geometry = part->part_of(geometry);
    peer.setGeometry(geometry);
    if (QMenuBar *bar = menu_bar_of(window); bar && bar->parentWidget() == &peer)
        bar->setGeometry(0, 0, geometry.width(), menu_bar_height(window));
}

// The bar's strip lies across the top of the window's peer, above the client area.
void QtBacking::show_menu_bar(HWND window, QMenuBar *bar)
{
    QWidget *peer = peer_of(window);
    if (!peer)
        return;
    if (bar) {
        bar->setParent(peer); // the peer owns it from now on
        bar->setNativeMenuBar(false);
        bar->show();
    }
    place(window, *peer);
    // The client area moved inside the peer, and the children with it.
    for (QObject *inner : peer->children())
        if (HWND child = window_of(inner))
            place(child, static_cast<QWidget &>(*inner));
}

void QtBacking::window_created(const win32::ui::BackedWindow &window)
{
    if (!on_qt_thread_now())
        refuse_foreign_thread(window);
    QWidget *parent = window.parent ? peer_of(window.parent) : nullptr;
    // A child whose parent has no peer gets none either, and so neither do its own children.
    if (window.parent && !parent)
        return;
    std::unique_ptr<QWidget> made = make_peer(window, parent);
    QWidget &peer = *made;
    stand_for(peer, window.window);
    peer.installEventFilter(&input_);
    // Qt delivers mouse and key events to the innermost widget, so the widgets a peer is built
    // from need the filter as well as the peer itself. findChildren goes down through all levels.
    for (QWidget *inner : peer.findChildren<QWidget *>())
        inner->installEventFilter(&input_);
    // Without tracking, Qt reports mouse moves only while a button is held down.
    peer.setMouseTracking(true);
    hear_double_clicks(peer, class_wants_double_clicks(window.class_name));
    if (parent)
        made.release(); // its parent owns it now
    else {
        make_top_level(peer, window);
        top_levels_[window.window] = std::move(made);
    }
    // Entered before the calls below, so that anything they bring back to the backing about this
    // window finds its peer. Visibility is set last, when the place, the state and the enabled
    // flag are already right.
    peers_[window.window] = &peer;
    place(window.window, peer);
    show_control_state(window.window, peer);
    peer.setEnabled(!(window.style & WS_DISABLED));
    peer.setVisible(window.style & WS_VISIBLE);
}

// The widget may be inside one of its own signals or events: it goes once Qt is done with it.
void QtBacking::window_destroyed(HWND window)
{
    QWidget *peer = peer_of(window);
    // The entry goes first: work still queued for this window through on_qt_thread then finds no
    // peer and does nothing.
    peers_.erase(window);
    auto owned = top_levels_.find(window);
    std::unique_ptr<QWidget> top_level;
    if (owned != top_levels_.end()) {
        top_level = std::move(owned->second);
        top_levels_.erase(owned);
    }
    if (!peer)
        return;
    stand_down(*peer);
    peer->hide();
    // Gives the widget up to deleteLater; otherwise the unique_ptr would delete it at once on
    // return.
    top_level.release();
    peer->deleteLater();
}

// The rectangle is left unused: place works the geometry out when it runs, so a queued move uses
// the position the window has by then.
void QtBacking::window_moved(HWND window, const RECT &)
{
    on_qt_thread([this, window] {
        if (QWidget *peer = peer_of(window))
            place(window, *peer);
    });
}

void QtBacking::window_reparented(HWND window, HWND parent)
{
    on_qt_thread([this, window, parent] {
        QWidget *peer = peer_of(window);
        if (!peer)
            return;
        if (QWidget *new_parent = peer_of(parent)) {
            if (auto owned = top_levels_.find(window); owned != top_levels_.end()) {
                // The new Qt parent will own the widget, so the unique_ptr lets go before its
                // entry is erased. Erasing alone would delete the widget.
                owned->second.release();
                top_levels_.erase(owned);
            }
            peer->setParent(new_parent);
        } else {
            peer->setParent(nullptr, Qt::Window);
            top_levels_[window].reset(peer);
        }
        place(window, *peer);
        // Qt hides a widget whose parent is changed, so the window's style decides anew whether it
        // shows.
        peer->setVisible(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    });
}

void QtBacking::window_shown(HWND window, bool visible)
{
    on_qt_thread([this, window, visible] {
        if (QWidget *peer = peer_of(window))
            peer->setVisible(visible);
    });
}

void QtBacking::window_enabled(HWND window, bool enabled)
{
    on_qt_thread([this, window, enabled] {
        if (QWidget *peer = peer_of(window))
            peer->setEnabled(enabled);
    });
}

// A control's title is the text it shows, so its state is taken over again along with the title.
void QtBacking::window_retitled(HWND window, const std::string &title)
{
    if (QWidget *peer = peer_of(window)) {
        peer->setWindowTitle(QString::fromStdString(title));
        show_control_state(window, *peer);
    }
}

// `above` is the window this one goes directly under, and null puts it on top. stackUnder orders
// siblings inside one parent, so it is not used for top-level peers; these are raised only where
// the window system keeps an order. If `above` has no peer, the order stays as it is.
void QtBacking::window_z_ordered(HWND window, HWND above)
{
    QWidget *peer = peer_of(window);
    if (!peer)
        return;
    if (QWidget *over = peer_of(above); over && !peer->isWindow())
        peer->stackUnder(over);
    else if (!above && (!peer->isWindow() || window_system_stacks()))
        peer->raise();
}

void QtBacking::window_focused(HWND window)
{
    if (QWidget *peer = peer_of(window))
        peer->setFocus(Qt::OtherFocusReason);
}

void QtBacking::control_changed(HWND window)
{
    if (QWidget *peer = peer_of(window))
        show_control_state(window, *peer);
}

void QtBacking::repaint_requested(HWND window, const RECT &client_rect)
{
    on_qt_thread([this, window, client_rect] {
        auto *peer = dynamic_cast<WindowPeer *>(peer_of(window));
        // The rectangle is in client coordinates and update wants the peer's. With a client origin
        // of (0, 20), a rectangle at (5, 5) is updated at (5, 25). During the peer's own paint
        // event the request is dropped.
        if (peer && !peer->in_paint_event())
            peer->update(qrect_of(client_rect).translated(client_origin(window, *peer)));
    });
}

// Falls back to a DC without visible output when the window has no WindowPeer or that peer gives
// no DC, so the program's paint code can run all the same.
HDC QtBacking::begin_paint(HWND window, const RECT &client_rect)
{
    if (auto *peer = dynamic_cast<WindowPeer *>(peer_of(window)))
        if (HDC dc = peer->begin_paint(client_rect))
            return dc;
    return dc_that_draws_nowhere(window);
}

void QtBacking::end_paint(HWND window, HDC dc)
{
    if (auto *peer = dynamic_cast<WindowPeer *>(peer_of(window)))
        peer->end_paint(dc);
    else
        DeleteDC(dc);
}

// Long enough for a window system to map a window; a person waits no longer for a frozen program.
constexpr std::chrono::milliseconds on_screen_limit{1000};

// Qt starts no paint inside its own paint event: an UpdateWindow made inside a WM_PAINT only
// sends the window its WM_PAINT.
void QtBacking::put_on_screen(HWND window)
{
    if (!on_qt_thread_now() || WindowPeer::any_in_paint_event())
        return;
    // The peer may be a child, but bring_on_screen waits for a top-level window, so it gets the
    // one that contains the peer.
    if (QWidget *peer = peer_of(window))
        bring_on_screen(*peer->window(), on_screen_limit);
}

std::unique_ptr<win32::ui::EventWait> QtBacking::event_wait_for_this_thread()
{
    // Qt's thread has to keep Qt's events running while it waits for messages; another thread has
    // no widgets to serve and can wait on a condition.
    if (on_qt_thread_now())
        return make_dispatcher_wait();
    return win32::ui::make_condition_wait();
}

// Never destroyed, as the application it serves is not: its peers would be freed after Qt's globals.
QtBacking &qt_backing()
{
    static QtBacking &backing = *new QtBacking;
    return backing;
}

void use_qt_backing(int &argc, char **argv)
{
    // Comes first: the calling thread becomes Qt's, and window_created aborts for a window made
    // before that or on another thread.
    start_widgets_application(argc, argv);
    use_qt_painting();
    win32::ui::set_brush_filler(fill_with_gdi);
    win32::ui::set_backing(&qt_backing());
    install_menu_backing();
    place_menu_bars_with([](HWND window, QMenuBar *bar) { qt_backing().show_menu_bar(window, bar); });
    install_tray_backing();
    win32::ui::set_snapshot_writer(save_window_png);
    // What a person sees, a tool on the machine can see and drive too (`machine ui`).
    ui::driver::serve_drive_requests();
}

// False when the window has no peer or the file cannot be written. grab renders the widget and its
// children afresh, so windows that cover it on the screen are not in the picture.
bool save_window_png(HWND window, const std::string &path)
{
    QWidget *peer = qt_backing().peer_of(window);
    return peer && peer->grab().save(QString::fromStdString(path), "PNG");
}

} // namespace ui::qt
