/*
 * Posts messages to a live window and to a handle with no window behind it, then checks in the
 * message log which arrived, in what order and with which parameters. The log is read last, so a
 * message arriving after the window's destruction would show.
 */
#include "ModelFixture.h"

#include <vector>

namespace user32_test {
namespace {

class PostedMessages : public ModelTest {};

TEST_F(PostedMessages, ReachTheReceiverOfTheirWindowInOrderAndOnlyWhileItIsRegistered)
{
    HWND page = top("page");
    // The handle carries this process's own id, so it is refused as invalid and not taken for
    // another process's window.
    HWND other = win32::ui::make_window_handle(GetCurrentProcessId(), 0x00FFFFF0);
    EXPECT_TRUE(PostMessageA(page, WM_USER + 1003, 2, 0));
    EXPECT_TRUE(PostMessageA(page, WM_USER + 1004, 512, 7));
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(other, WM_USER + 1003, 3, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    pump();
    DestroyWindow(page);
    EXPECT_FALSE(PostMessageA(page, WM_USER + 1003, 4, 0));

    std::vector<Seen> seen;
    for (const Seen &s : message_log().all())
        if (s.message >= WM_USER)
            seen.push_back(s);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, page);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER + 1003));
    EXPECT_EQ(seen[0].wparam, 2u);
    EXPECT_EQ(seen[1].wparam, 512u);
    EXPECT_EQ(seen[1].lparam, 7);
}

} // namespace
} // namespace user32_test
