/*
 * Posts messages to window handles and checks that a registered receiver gets its own, in order,
 * while posts to a handle without one fail.
 */
#include "win32/user32/PostedMessages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Posted {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

TEST(PostedMessages, ReachTheReceiverOfTheirWindowInOrderAndOnlyWhileItIsRegistered)
{
    // Neither handle belongs to a created window; registering a receiver is what makes one accept
    // posts.
    HWND page = reinterpret_cast<HWND>(0x1234);
    HWND other = reinterpret_cast<HWND>(0x5678);
    std::vector<Posted> seen;
    win32::ui::register_receiver(page, [&](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        EXPECT_EQ(window, page);
        seen.push_back({message, wparam, lparam});
    });
    EXPECT_TRUE(PostMessageA(page, WM_USER + 1003, 2, 0));
    EXPECT_TRUE(PostMessageA(page, WM_USER + 1004, 512, 7));
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(other, WM_USER + 1003, 3, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    win32::ui::unregister_receiver(page);
    EXPECT_FALSE(PostMessageA(page, WM_USER + 1003, 4, 0));

    // The refused posts carried wparam 3 and 4, so two entries mean neither slipped through.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER + 1003));
    EXPECT_EQ(seen[0].wparam, 2u);
    EXPECT_EQ(seen[1].wparam, 512u);
    EXPECT_EQ(seen[1].lparam, 7);
}

} // namespace
