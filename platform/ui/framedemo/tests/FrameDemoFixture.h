// The frame demonstration under the Qt backing on the test's thread, which runs its message
// loop, while a test's steps drive it from a thread of their own, as a person beside the
// program would; and a watch on the popup menus it opens, so that a step can pick an item of
// one as a person's click would.
#pragma once

#include "FrameDemoApp.h"
#include "FrameDemoIds.h"

#include "ui/driver/Driver.h"
#include "ui/qt/WindowBacking.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBacking.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace framedemo_test {

// Stands in front of the backing's menus, handing it everything, and keeps the popup last opened.
class PopupWatch final : public win32::ui::MenuBacking {
public:
    PopupWatch() : behind_(win32::ui::menu_backing()) { win32::ui::set_menu_backing(this); }
    ~PopupWatch() override { win32::ui::set_menu_backing(&behind_); }

    void menu_changed(HMENU menu) override { behind_.menu_changed(menu); }
    void menu_bar_set(HWND window, HMENU menu) override { behind_.menu_bar_set(window, menu); }
    void popup_opened(HMENU menu, HWND owner, const win32::ui::PopupPlace &where) override
    {
        open_.store(menu);
        behind_.popup_opened(menu, owner, where);
    }
    void popup_closed(HMENU menu) override
    {
        HMENU expected = menu;
        open_.compare_exchange_strong(expected, nullptr);
        behind_.popup_closed(menu);
    }
    void popup_hot_item(HMENU menu, int position) override { behind_.popup_hot_item(menu, position); }

    // The popup open now, waiting a while for one; null when none opens.
    HMENU open_popup() const
    {
        for (int tries = 0; tries < 500; ++tries) {
            if (HMENU menu = open_.load())
                return menu;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    // Picks the item of the open popup at the position, on the window's thread.
    bool pick(HWND window, UINT position, const ui::driver::Driver &driver) const
    {
        HMENU menu = open_popup();
        if (!menu)
            return false;
        win32::ui::on_window_thread(window, [&] {
            return static_cast<LRESULT>(win32::ui::deliver_menu_input(menu, position, win32::ui::MenuInput::chosen));
        });
        return driver.settle(window);
    }

private:
    win32::ui::MenuBacking &behind_;
    std::atomic<HMENU> open_{nullptr};
};

// A thread of the person's that is waited for however the step that started it ends.
class JoinedThread {
public:
    template <typename Work> explicit JoinedThread(Work work) : thread_(std::move(work)) {}
    ~JoinedThread() { join(); }
    JoinedThread(const JoinedThread &) = delete;
    JoinedThread &operator=(const JoinedThread &) = delete;
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// Picks a menu item whose command opens a modal window, on a thread of its own: the pick is
// done only once the modal window has closed.
inline JoinedThread pick_menu_beside(const ui::driver::Driver &driver, HWND window, std::string path)
{
    return JoinedThread([&driver, window, path] { driver.pick_menu(window, path); });
}

class FrameDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "framedemo_tests";
        static char *argv[] = {name, nullptr};
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
    }

    // Runs the program until it ends, with `steps` driving it meanwhile; when they leave it
    // open it is ended through its File menu.
    void drive(const std::function<void()> &steps)
    {
        framedemo::CFrameDemoApp app;
        std::thread person;
        app.m_onReady = [&](framedemo::CDemoFrame &shown) {
            frame = &shown;
            main = shown.m_hWnd;
            person = std::thread([&] {
                ASSERT_TRUE(driver.settle(main)) << "the frame never waited for input";
                steps();
                if (IsWindow(main))
                    PostMessageA(main, WM_COMMAND, ID_APP_EXIT, 0);
            });
        };
        static char no_arguments[] = "";
        AfxWinMain(GetModuleHandleA(nullptr), nullptr, no_arguments, SW_SHOWNORMAL);
        if (person.joinable())
            person.join();
        frame = nullptr;
    }

    // The center of a rectangle of `from`'s client area, in `to`'s client coordinates.
    static POINT centre_in(HWND from, const RECT &rect, HWND to)
    {
        POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        MapWindowPoints(from, to, &at, 1);
        return at;
    }

    // The program's top-level window of that title once it waits for input, waiting for it to
    // appear; null when none does.
    HWND window_titled(const char *title) const
    {
        ui::driver::WindowQuery query;
        query.title = title;
        HWND found = driver.window(query);
        return found && driver.settle(found) ? found : nullptr;
    }

    ui::driver::Driver driver;
    framedemo::CDemoFrame *frame = nullptr;
    HWND main = nullptr;
};

} // namespace framedemo_test
