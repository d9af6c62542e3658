// Closing the main window as a person does, with Alt+F4 or the title bar's close, on a machine
// with the real driver: the window only hides to the tray and the program runs on; with
// "unmount on close" (AutoUnount2 1) every drive is unmounted first, without a question.
// Shown or hidden, the window keeps its own place and size.
#include "MainFrameFixture.h"

#include "win32/user32/Backing.h"
#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

class FrameClose : public MainFrameOnAMachine {
protected:
    // The program's own loop: keys pass the frame's accelerators first, as they do at run time.
    void run_program_loop()
    {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (app->PreTranslateMessage(&message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
};

struct CloseWay {
    const char *name;
    void (*close)(HWND frame);
};

const CloseWay close_ways[] = {
    {"Alt+F4",
     [](HWND frame) {
         constexpr LPARAM alt_held = LPARAM{1} << 29;
         ASSERT_TRUE(win32::ui::deliver_input(frame, WM_SYSKEYDOWN, VK_F4, 1 | alt_held));
         ASSERT_TRUE(win32::ui::deliver_input(frame, WM_SYSKEYUP, VK_F4, 1 | alt_held | LPARAM{3} << 30));
     }},
    {"the title bar's close", [](HWND frame) { ::PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

TEST_F(FrameClose, HidesToTheTrayAndUnmountsQuietlyFirstOnlyWithUnmountOnClose)
{
    std::string container = make_container("close.qvd", 1, frame_volume_password, 64);
    set_option("ShowTrayIcon", 1);
    for (DWORD unmount_on_close : {0u, 1u}) {
        for (const CloseWay &way : close_ways) {
            SCOPED_TRACE(std::string(way.name) + ", AutoUnount2 " + std::to_string(unmount_on_close));
            set_option("AutoUnount2", unmount_on_close);
            if (!mounted("E:\\"))
                mount(container, "E:\\");
            frame->ShowWindow(SW_SHOW);
            win32::ui::MessageSink::instance().clear();

            way.close(window);
            run_program_loop();

            ASSERT_TRUE(::IsWindow(window)) << "the program ended instead of hiding";
            EXPECT_FALSE(::IsWindowVisible(window));
            EXPECT_NE(frame->m_pTrayIcon, nullptr);
            EXPECT_EQ(mounted("E:\\"), unmount_on_close == 0);
            EXPECT_TRUE(shown_texts().empty()) << "the close asked something";
        }
    }
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// Wherever the window was moved, showing or hiding it puts it back at 10, 20 with 840 x 550.
TEST_F(FrameClose, EveryShowAndHidePlacesTheWindowAtItsOwnPlaceAndSize)
{
    for (int command : {SW_SHOW, SW_HIDE, SW_SHOW}) {
        SCOPED_TRACE(command == SW_HIDE ? "hidden" : "shown");
        ::MoveWindow(window, 200, 150, 300, 200, FALSE);
        frame->ShowWindow(command);
        RECT placed{};
        ASSERT_TRUE(::GetWindowRect(window, &placed));
        EXPECT_EQ(placed.left, MAIN_WINDOW_LEFT);
        EXPECT_EQ(placed.top, MAIN_WINDOW_TOP);
        EXPECT_EQ(placed.right - placed.left, MAIN_WINDOW_WIDTH);
        EXPECT_EQ(placed.bottom - placed.top, MAIN_WINDOW_HEIGHT);
    }
}

} // namespace
} // namespace app::testing
