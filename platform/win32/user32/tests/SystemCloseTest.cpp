// Closing a window as a person does: Alt+F4 in it or in any of its children asks the top-level
// window for SC_CLOSE, which the default procedure turns into WM_CLOSE; a window that handles
// either itself stays.
#include "ControlFixture.h"
#include "DialogFixture.h"

namespace user32_test {
namespace {

class SystemClose : public ControlTest {
protected:
    static void alt_f4(HWND window)
    {
        constexpr LPARAM alt_held = LPARAM{1} << 29;
        input(window, WM_SYSKEYDOWN, VK_F4, 1 | alt_held);
    }
};

TEST_F(SystemClose, AltF4InTheWindowOrItsControlAsksForSystemCloseThenClose)
{
    struct Case {
        const char *where;
        bool in_control;
    };
    for (const Case &c : {Case{"the window", false}, Case{"a control", true}}) {
        SCOPED_TRACE(c.where);
        HWND window = top("Korvana", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, window, nullptr, nullptr,
                                    nullptr);
        message_log().clear();
        alt_f4(c.in_control ? edit : window);
        EXPECT_EQ(sequence({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
                  (std::vector<std::pair<HWND, UINT>>{{window, WM_SYSCOMMAND}, {window, WM_CLOSE}, {window, WM_DESTROY}}));
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST_F(SystemClose, AWindowThatKeepsCloseOrSystemCloseToItselfStays)
{
    for (UINT kept : {UINT{WM_CLOSE}, UINT{WM_SYSCOMMAND}}) {
        SCOPED_TRACE(kept);
        HWND window = top("Korvana", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        reaction() = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (hwnd == window && message == kept)
                return 0;
            return std::nullopt;
        };
        alt_f4(window);
        EXPECT_TRUE(IsWindow(window));
        reaction() = nullptr;
    }
}

TEST_F(SystemClose, OnlyF4WithAltAndOnlySystemCloseClose)
{
    HWND window = top("Korvana", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    input(window, WM_KEYDOWN, VK_F4, 1);
    input(window, WM_SYSKEYDOWN, VK_F5, 1 | (LPARAM{1} << 29));
    SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_TRUE(IsWindow(window));
    // The low four bits are the system's own.
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);
    EXPECT_FALSE(IsWindow(window));
}

class SystemCloseOfDialog : public DialogTest {};

// The dialog manager answers WM_CLOSE with IDCANCEL, as a click on Cancel.
TEST_F(SystemCloseOfDialog, AltF4OnTheFocusedControlCancelsTheDialog)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    press(dialog, VK_F4, WM_SYSKEYDOWN);
    EXPECT_EQ(commands(), std::vector<int>{IDCANCEL});
}

} // namespace
} // namespace user32_test
