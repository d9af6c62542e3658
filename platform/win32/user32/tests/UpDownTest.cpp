// Up-down controls: ranges either way, arrows the parent may refuse, a buddy edit that shows
// and gives the position.
#include "ControlFixture.h"

#include <commctrl.h>

namespace user32_test {
namespace {

// Exercises up-down controls made as children of the fixture's parent window, by simulated clicks,
// a key press and direct messages. Results are read from the control's position, the buddy's text
// and the WM_VSCROLL messages that the shared log recorded for the parent. Where the parent has to
// answer a notification, the test installs a reaction first, and the control's next step then
// depends on what that handler returns or changes.
class UpDown : public ControlTest {
protected:
    // The control is 16 wide and 20 high, so a click at y = 2 lands on the upper arrow and one at
    // y = 18 on the lower. For a child window the menu argument carries the id.
    HWND updown(DWORD style, int id = 9)
    {
        return CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 16, 20, parent(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    static void click_up(HWND control) { click(control, 5, 2); }
    static void click_down(HWND control) { click(control, 5, 18); }

    // Reduces the log to pairs of scroll code and position, in the order the parent got them. The
    // high word goes through SHORT so that a negative position would keep its sign.
    std::vector<std::pair<int, int>> scrolls() const
    {
        std::vector<std::pair<int, int>> told;
        for (const Seen &seen : message_log().all())
            if (seen.window == parent() && seen.message == WM_VSCROLL)
                told.emplace_back(LOWORD(seen.wparam), static_cast<SHORT>(HIWORD(seen.wparam)));
        return told;
    }
};

TEST_F(UpDown, DefaultRangeRunsDownSoTheUpArrowLowersThePosition)
{
    HWND arrows = updown(0);
    // The low word holds the upper limit and the high word the lower one, so this is upper 0,
    // lower 100. Up steps towards the upper limit, which is why 50 becomes 49.
    EXPECT_EQ(SendMessageA(arrows, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    SendMessageA(arrows, UDM_SETPOS32, 0, 50);
    click_up(arrows);
    EXPECT_EQ(SendMessageA(arrows, UDM_GETPOS32, 0, 0), 49);
    click_down(arrows);
    click_down(arrows);
    EXPECT_EQ(SendMessageA(arrows, UDM_GETPOS32, 0, 0), 51);
    // One click yields two messages: the new position, then SB_ENDSCROLL with 0 when the button is
    // released.
    EXPECT_EQ(scrolls(), (std::vector<std::pair<int, int>>{{SB_THUMBPOSITION, 49}, {SB_ENDSCROLL, 0},
                                                           {SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0},
                                                           {SB_THUMBPOSITION, 51}, {SB_ENDSCROLL, 0}}));
}

TEST_F(UpDown, PositionStopsAtTheEndsOrWrapsWithUdsWrap)
{
    HWND stopping = updown(0, 1);
    HWND wrapping = updown(UDS_WRAP, 2);
    for (HWND arrows : {stopping, wrapping}) {
        SendMessageA(arrows, UDM_SETRANGE32, 1, 3);
        SendMessageA(arrows, UDM_SETPOS32, 0, 3);
        // Both controls stand at the upper limit 3 here: the first has nowhere to go, the second
        // comes round to 1.
        click_up(arrows);
    }
    EXPECT_EQ(SendMessageA(stopping, UDM_GETPOS32, 0, 0), 3);
    EXPECT_EQ(SendMessageA(wrapping, UDM_GETPOS32, 0, 0), 1);
    int low = 0, high = 0;
    SendMessageA(wrapping, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    // The reply is the position before the call, 1. Setting 99 clamps to 3 even with UDS_WRAP,
    // since wrapping applies to steps and not to positions set outright.
    EXPECT_EQ(SendMessageA(wrapping, UDM_SETPOS32, 0, 99), 1);
    EXPECT_EQ(SendMessageA(wrapping, UDM_GETPOS32, 0, 0), 3);
}

TEST_F(UpDown, ParentCanRefuseOrChangeTheStep)
{
    HWND arrows = updown(0);
    SendMessageA(arrows, UDM_SETRANGE32, 0, 100);
    // The first notification sees 1 and returns TRUE, so the position stays 0. The second sees 0,
    // rewrites the step to 10 and returns FALSE, which lets the control go to 10.
    int refusals = 1;
    reaction() = [&](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (window != parent() || message != WM_NOTIFY)
            return std::nullopt;
        auto *change = reinterpret_cast<NMUPDOWN *>(lParam);
        EXPECT_EQ(change->hdr.code, UDN_DELTAPOS);
        EXPECT_EQ(change->hdr.hwndFrom, arrows);
        if (refusals-- > 0)
            return TRUE;
        change->iDelta = 10;
        return FALSE;
    };
    click_up(arrows);
    EXPECT_EQ(SendMessageA(arrows, UDM_GETPOS32, 0, 0), 0);
    click_up(arrows);
    EXPECT_EQ(SendMessageA(arrows, UDM_GETPOS32, 0, 0), 10);
}

TEST_F(UpDown, AutoBuddyEditShowsThePositionAndGivesItBack)
{
    HWND edit = control("Edit", 0, 1);
    // UDS_AUTOBUDDY takes the window before this one in z-order, so the edit has to be created
    // first.
    HWND arrows = updown(UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(arrows, UDM_GETBUDDY, 0, 0)), edit);
    RECT edit_rect{}, arrows_rect{};
    GetWindowRect(edit, &edit_rect);
    GetWindowRect(arrows, &arrows_rect);
    EXPECT_EQ(arrows_rect.left, edit_rect.right);
    EXPECT_EQ(arrows_rect.bottom - arrows_rect.top, edit_rect.bottom - edit_rect.top);

    SendMessageA(arrows, UDM_SETRANGE32, 0, 5000);
    SendMessageA(arrows, UDM_SETPOS32, 0, 1234);
    EXPECT_EQ(text_of(edit), "1,234");
    // The text is changed without telling the control. The arrow key then counts from what the
    // edit shows, 77 to 78, and not from the 1234 set earlier.
    SetWindowTextA(edit, "77");
    SetFocus(arrows);
    press(arrows, VK_UP);
    EXPECT_EQ(text_of(edit), "78");
    SetWindowTextA(edit, "seventy");
    BOOL failed = FALSE;
    // Text that is no number leaves the last good position, 78, as the answer and raises the error
    // flag; UDM_GETPOS reports the same failure in its high word.
    EXPECT_EQ(SendMessageA(arrows, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 78);
    EXPECT_TRUE(failed);
    EXPECT_NE(HIWORD(SendMessageA(arrows, UDM_GETPOS, 0, 0)), 0);
}

TEST_F(UpDown, ArrowsDestroyedByTheirParentInsideTheDeltaNotificationAreGone)
{
    HWND arrows = updown(0);
    reaction() = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (window == parent() && message == WM_NOTIFY)
            DestroyWindow(arrows);
        return std::nullopt;
    };
    // Sends the button press alone, because the control is gone before a release could reach it.
    // An empty scroll list shows that the step was dropped once the notification came back.
    input(arrows, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));
    EXPECT_FALSE(IsWindow(arrows));
    EXPECT_TRUE(scrolls().empty());
}

} // namespace
} // namespace user32_test
