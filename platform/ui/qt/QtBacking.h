// The backing over Qt Widgets: one peer per window, made, placed, shown and destroyed as the
// model says, all on the thread that runs Qt.
#pragma once

#include "ui/qt/InputFilter.h"

#include "win32/user32/Backing.h"

#include <QPointer>
#include <QWidget>

class QMenuBar;

#include <functional>
#include <memory>
#include <unordered_map>

namespace ui::qt {

class QtBacking final : public win32::ui::Backing {
public:
    // Qt's thread only: the peer of a window, null when it has none.
    QWidget *peer_of(HWND window) const;

    void window_created(const win32::ui::BackedWindow &window) override;
    void window_destroyed(HWND window) override;
    void window_moved(HWND window, const RECT &screen_rect) override;
    void window_reparented(HWND window, HWND parent) override;
    void window_shown(HWND window, bool visible) override;
    void window_enabled(HWND window, bool enabled) override;
    void window_retitled(HWND window, const std::string &title) override;
    void window_z_ordered(HWND window, HWND above) override;
    void window_focused(HWND window) override;
    void control_changed(HWND window) override;
    void repaint_requested(HWND window, const RECT &client_rect) override;
    HDC begin_paint(HWND window, const RECT &client_rect) override;
    void end_paint(HWND window, HDC dc) override;
    void put_on_screen(HWND window) override;
    std::unique_ptr<win32::ui::EventWait> event_wait_for_this_thread() override;
    // The menu backing's bar for a window (null: it has none now) goes into the window's peer.
    void show_menu_bar(HWND window, QMenuBar *bar);
    // The application's pointer over all its windows, as SetCursor's is.
    void cursor_changed(WORD system_cursor) override;

private:
    // Runs now on Qt's thread, else queued to it: SetParent and SetWindowLongPtrA reach the
    // backing from whichever thread called them, repaint requests from any.
    void on_qt_thread(std::function<void()> work);
    void make_top_level(QWidget &peer, const win32::ui::BackedWindow &window);
    void place(HWND window, QWidget &peer);

    InputFilter input_;
    std::unordered_map<HWND, QPointer<QWidget>> peers_;
    // Top-level peers have no Qt parent to own them.
    std::unordered_map<HWND, std::unique_ptr<QWidget>> top_levels_;
};

QtBacking &qt_backing();

} // namespace ui::qt
