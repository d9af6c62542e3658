// Closing the main window as a person does, with Alt+F4 or the title bar's close, on a machine
// with the real driver: the window only hides to the tray and the program runs on; with
// "unmount on close" (AutoUnount2 1) every drive is unmounted first, without a question.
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
