// The keyboard focus, activation and enabling, and the rules that tie them together.
#include "ModelFixture.h"

namespace user32_test {
namespace {

// Moves the focus, activates, disables, destroys and shows windows, then checks the resulting
// state together with the messages the windows recorded. Windows come from top() and child(), and
// their messages gather in one shared log, which shows the order across windows. A test clears
// that log right before the call it measures, since creating and preparing windows leaves messages
// too. Where other messages may come in between, sequence() picks out the kinds that matter.
class Focus : public ModelTest {};

TEST_F(Focus, MovingTheFocusTellsTheOldWindowThenTheNewOneWhoTheOtherIs)
{
    HWND dialog = top();
    HWND name = child(dialog, 1, WS_CHILD | WS_VISIBLE);
    HWND password = child(dialog, 2, WS_CHILD | WS_VISIBLE);
    SetFocus(name);
    message_log().clear();

    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(password), name);
    EXPECT_EQ(GetFocus(), password);
    auto log = message_log().all();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, name);
    EXPECT_EQ(log[0].message, static_cast<UINT>(WM_KILLFOCUS));
    // The parameter names the other side: the window gaining the focus here, the one losing it in
    // WM_SETFOCUS below.
    EXPECT_EQ(log[0].wparam, reinterpret_cast<WPARAM>(password));
    EXPECT_EQ(log[1].window, password);
    EXPECT_EQ(log[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(log[1].wparam, reinterpret_cast<WPARAM>(name));

    message_log().clear();
    // Focusing the window that already has the focus returns that window and sends nothing.
    EXPECT_EQ(SetFocus(password), password);
    EXPECT_TRUE(message_log().all().empty());
}

TEST_F(Focus, FocusActivatesItsTopLevelWindow)
{
    HWND first = top("first");
    HWND second = top("second");
    HWND item = child(second, 1, WS_CHILD | WS_VISIBLE);
    SetActiveWindow(first);
    EXPECT_EQ(GetActiveWindow(), first);
    message_log().clear();

    SetFocus(item);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), item);
    // The old window hears that it is deactivated before the new one hears that it is activated.
    Order expected{{first, WM_ACTIVATE}, {second, WM_ACTIVATE}};
    EXPECT_EQ(sequence({WM_ACTIVATE}), expected);
    auto log = message_log().all();
    // Takes the first message the second window received after the clear and reads it as its
    // activation; the long parameter then names the window that was active before.
    auto activation = std::find_if(log.begin(), log.end(), [&](const Seen &s) { return s.window == second; });
    EXPECT_EQ(LOWORD(activation->wparam), WA_ACTIVE);
    EXPECT_EQ(activation->lparam, reinterpret_cast<LPARAM>(first));
}

// At most one flag is set in a case. With neither set, the item itself is the one disabled.
struct Barrier {
    const char *name;
    bool disable_parent;
    bool minimize_top;
};

// A window behind a disabled or minimized window up its chain takes no focus.
TEST_F(Focus, DisabledOrMinimizedChainRefusesTheFocus)
{
    const Barrier cases[] = {{"disabled item", false, false}, {"disabled parent", true, false}, {"minimized", false, true}};
    for (const Barrier &c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = top();
        HWND group = child(dialog, 1, WS_CHILD | WS_VISIBLE);
        HWND item = child(group, 2, WS_CHILD | WS_VISIBLE);
        // Gives the focus a known holder, so that a refused SetFocus can be seen to leave it
        // there.
        SetFocus(dialog);
        // The minimized case sets the style bit directly instead of calling ShowWindow, so
        // minimizing itself moves no focus.
        if (c.disable_parent)
            EnableWindow(group, FALSE);
        else if (c.minimize_top)
            SetWindowLongPtrA(dialog, GWL_STYLE, GetWindowLongPtrA(dialog, GWL_STYLE) | WS_MINIMIZE);
        else
            EnableWindow(item, FALSE);
        EXPECT_EQ(SetFocus(item), nullptr);
        EXPECT_EQ(GetFocus(), dialog);
        DestroyWindow(dialog);
    }
}

TEST_F(Focus, DisablingTakesTheFocusFromTheWindowAndEverythingInIt)
{
    HWND dialog = top();
    HWND group = child(dialog, 1, WS_CHILD | WS_VISIBLE);
    HWND item = child(group, 2, WS_CHILD | WS_VISIBLE);
    SetFocus(item);
    message_log().clear();

    // The return value tells whether the window was disabled before, so it is false here and true
    // when the call is repeated below.
    EXPECT_FALSE(EnableWindow(group, FALSE));
    // Disabling leaves the focus with no window; it does not pass to the parent as it does on
    // destruction.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(group));
    // A child keeps its own flag while its parent is disabled.
    EXPECT_TRUE(IsWindowEnabled(item));
    // The window drops any mode it is in first, then the focused item inside it loses the focus,
    // and WM_ENABLE comes last.
    Order expected{{group, WM_CANCELMODE}, {item, WM_KILLFOCUS}, {group, WM_ENABLE}};
    EXPECT_EQ(sequence({WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}), expected);
    EXPECT_EQ(message_log().all().back().wparam, static_cast<WPARAM>(FALSE));

    message_log().clear();
    EXPECT_TRUE(EnableWindow(group, FALSE)) << "already disabled: the previous state is returned";
    EXPECT_TRUE(message_log().all().empty());
    EXPECT_TRUE(EnableWindow(group, TRUE));
    EXPECT_EQ(sequence({WM_CANCELMODE, WM_ENABLE}), (Order{{group, WM_ENABLE}}));
    // Enabling the group did not give the focus back, so the item cannot be the previous holder.
    EXPECT_NE(SetFocus(item), item);
    EXPECT_EQ(GetFocus(), item);
}

TEST_F(Focus, DestroyingTheFocusedWindowHandsTheFocusToItsParent)
{
    HWND dialog = top();
    HWND item = child(dialog, 1, WS_CHILD | WS_VISIBLE);
    SetFocus(item);
    DestroyWindow(item);
    EXPECT_EQ(GetFocus(), dialog);
    // The dialog is a top-level window with no parent to inherit the focus, so focus and
    // activation both end up empty.
    DestroyWindow(dialog);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Focus, ShowingATopLevelWindowActivatesItAndBringsItForward)
{
    HWND window = top("shown");
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetFocus(), window);
    HWND quiet = top("not activated");
    // SW_SHOWNA makes a window visible without activating it, so the first one stays active until
    // the second is brought to the foreground by name.
    ShowWindow(quiet, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_TRUE(SetForegroundWindow(quiet));
    EXPECT_EQ(GetForegroundWindow(), quiet);
    EXPECT_EQ(GetActiveWindow(), quiet);
}

} // namespace
} // namespace user32_test
