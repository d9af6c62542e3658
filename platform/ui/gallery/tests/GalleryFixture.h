// The gallery under the Qt backing on the test's thread, which runs its loop, while a test's
// steps drive it from a thread of their own, as a person beside the program would. Time runs
// on a test clock, so the counter ticks only when a step moves it.
#pragma once

#include "Gallery.h"
#include "GalleryIds.h"

#include "ui/driver/Driver.h"
#include "ui/qt/WindowBacking.h"
#include "win32/Clock.h"
#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace gallery_test {

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "gallery_tests";
        static char *argv[] = {name, nullptr};
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
        win32::set_clock(&clock);
        win32::ui::MessageSink::instance().clear();
        gallery = ui::gallery::Gallery::open(GetModuleHandleA(nullptr));
        ASSERT_NE(gallery, nullptr);
        main = gallery->window();
    }

    void TearDown() override
    {
        gallery.reset();
        win32::set_clock(nullptr);
    }

    // Runs the gallery until it ends, with `steps` driving it meanwhile; when they leave it open
    // it is ended through its File menu's command. The command that ended it.
    int drive(const std::function<void()> &steps)
    {
        std::thread person([&] {
            ASSERT_TRUE(driver.settle(main)) << "the gallery never waited for input";
            steps();
            if (IsWindow(main))
                PostMessageA(main, WM_COMMAND, ID_FILE_EXIT, 0);
        });
        int ended = gallery->run();
        person.join();
        return ended;
    }

    HWND item(int id) const { return GetDlgItem(main, id); }
    ui::driver::ControlState state(int id) const { return driver.state(item(id)); }
    std::string text(int id) const { return state(id).text; }
    int focused_id() const { return GetDlgCtrlID(driver.focus(main)); }

    win32::TestClock clock;
    ui::driver::Driver driver;
    std::unique_ptr<ui::gallery::Gallery> gallery;
    HWND main = nullptr;
};

} // namespace gallery_test
