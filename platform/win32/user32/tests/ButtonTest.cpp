// Buttons: what their messages answer, what a click and the space bar do, what the parent hears.
#include "ControlFixture.h"

namespace user32_test {
namespace {

// An empty fixture, there to give the suite its name.
class Button : public ControlTest {};

TEST_F(Button, ClassNameIsMatchedWhateverItsCase)
{
    for (const char *name : {"Button", "BUTTON", "button"}) {
        SCOPED_TRACE(name);
        HWND button = control(name, BS_AUTOCHECKBOX, 1);
        ASSERT_NE(button, nullptr);
        // Setting the check and reading it back shows that the window really behaves as a button,
        // not just that some window was created.
        SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_CHECKED);
        DestroyWindow(button);
    }
}

// One expected check state per click; the length of the list is also the number of clicks.
struct ClickCase {
    const char *name;
    DWORD style;
    std::vector<LRESULT> checks_after_each_click;
};

// The kinds without "auto" stay unchecked because changing their check is left to the parent,
// which hears BN_CLICKED either way. The auto three-state box goes round checked, indeterminate,
// unchecked, and an auto radio button stays checked on a second click.
TEST_F(Button, ClickingChangesTheCheckAsTheKindSaysAndNotifiesTheParent)
{
    const ClickCase cases[] = {
        {"push button", BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED}},
        {"check box", BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
        {"auto check box", BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {"auto three-state", BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {"auto radio button", BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED}},
        {"radio button", BS_RADIOBUTTON, {BST_UNCHECKED}},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = control("Button", c.style, 7);
        for (LRESULT expected : c.checks_after_each_click) {
            // With the log emptied before each click, the comparison below means exactly one
            // notification per click and not a running total.
            message_log().clear();
            click(button);
            EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), expected);
            EXPECT_EQ(notifications(), (Notifications{{7, BN_CLICKED}}));
        }
        DestroyWindow(button);
    }
}

TEST_F(Button, PressIsHeldUntilReleaseAndReleasingOutsideDoesNotClick)
{
    HWND button = control("Button", BS_AUTOCHECKBOX, 3);
    input(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetFocus(), button);
    // The state is compared whole, so this also shows that pressing has not yet changed the check.
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    // x = 500 lies outside the button. Leaving lifts the pushed look but does not end the press:
    // coming back to (6, 6) pushes it in again.
    input(button, WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    input(button, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    input(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    // After the release outside, the focus is all that is left: no push, no check and, below, no
    // notification.
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0), BST_FOCUS);
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(Button, SpaceBarClicksOnReleaseAndLosingFocusCancelsIt)
{
    HWND button = control("Button", BS_AUTOCHECKBOX, 4);
    HWND other = control("Button", BS_PUSHBUTTON, 5);
    SetFocus(button);
    input(button, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    // Pressing the key pushes the button in but tells the parent nothing yet; the click comes with
    // the key's release.
    EXPECT_TRUE(notifications().empty());
    input(button, WM_KEYUP, VK_SPACE, 1);
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(notifications(), (Notifications{{4, BN_CLICKED}}));

    message_log().clear();
    input(button, WM_KEYDOWN, VK_SPACE, 1);
    // Moving the focus away drops the held press, so the key-up that follows finds nothing to
    // complete.
    SetFocus(other);
    input(button, WM_KEYUP, VK_SPACE, 1);
    // BST_CHECKED by itself means neither pushed nor focused, with the check still as the first
    // half of the test left it.
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0), BST_CHECKED);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(Button, AutoRadioButtonUnchecksTheOthersOfItsGroupOnly)
{
    // WS_GROUP starts a group that runs until the next control with that style, so the first three
    // buttons belong together and the fourth begins another.
    HWND first = control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND second = control("Button", BS_AUTORADIOBUTTON, 2);
    HWND third = control("Button", BS_AUTORADIOBUTTON, 3);
    HWND next_group = control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 4);
    // Checked beforehand so that the clicks in the first group have something to disturb if they
    // reach too far.
    SendMessageA(next_group, BM_SETCHECK, BST_CHECKED, 0);
    click(first);
    click(third);
    EXPECT_EQ(SendMessageA(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(second, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(third, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(next_group, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The checked one is where Tab stops in the group.
    EXPECT_TRUE(GetWindowLongPtrA(third, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongPtrA(first, GWL_STYLE) & WS_TABSTOP);
}

// A two-state box turns indeterminate into checked, a three-state box keeps it, and a push button
// has no check to set. The parent hears nothing, as a check set by message is not a click.
TEST_F(Button, SetCheckKeepsIndeterminateOnlyForThreeStateBoxes)
{
    HWND two_state = control("Button", BS_AUTOCHECKBOX, 1);
    HWND three_state = control("Button", BS_3STATE, 2);
    HWND push = control("Button", BS_PUSHBUTTON, 3);
    SendMessageA(two_state, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageA(three_state, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(two_state, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(three_state, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(notifications().empty());
}

// A button style and the exact WM_GETDLGCODE answer expected for it.
struct CodeCase {
    DWORD style;
    LRESULT code;
};

// The codes are compared whole, so extra flags fail too. A group box answers as a static control,
// not as a button.
TEST_F(Button, DialogCodeTellsTheDialogManagerWhatKindOfButtonItIs)
{
    const CodeCase cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},   {BS_AUTO3STATE, DLGC_BUTTON},
        {BS_GROUPBOX, DLGC_STATIC},   {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.style);
        HWND button = control("Button", c.style, 1);
        EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), c.code);
        DestroyWindow(button);
    }
}

TEST_F(Button, SetStyleTurnsTheDefaultPushButtonIntoAPlainOneAndKeepsTheOtherStyles)
{
    HWND button = control("Button", BS_DEFPUSHBUTTON | WS_TABSTOP, 1);
    // The new style passed in has neither WS_TABSTOP nor WS_VISIBLE, so a button that replaced its
    // whole style with it would lose both. The dialog code then shows that the kind itself did
    // change.
    SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongPtrA(button, GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongPtrA(button, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(Button, ClickMessageMovesTheFocusAndClicks)
{
    HWND button = control("Button", BS_AUTOCHECKBOX, 9);
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(notifications(), (Notifications{{9, BN_CLICKED}}));
}

// A button without BS_NOTIFY treats the double click as a second press and clicks twice. With
// BS_NOTIFY it reports BN_DBLCLK in place of the second click and also tells of the focus. A radio
// button sends BN_DBLCLK even without the style.
TEST_F(Button, DoubleClickNotifiesOnlyWithNotifyStyleOrForRadioButtons)
{
    HWND plain = control("Button", BS_PUSHBUTTON, 1);
    HWND notifying = control("Button", BS_PUSHBUTTON | BS_NOTIFY, 2);
    HWND radio = control("Button", BS_RADIOBUTTON, 3);
    for (HWND button : {plain, notifying, radio}) {
        // Windows sends a double click as down, up, double-click, up; the third message takes the
        // place of a second button-down.
        input(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        input(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        input(button, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
        input(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    Notifications expected{{1, BN_CLICKED}, {1, BN_CLICKED}, {2, BN_SETFOCUS}, {2, BN_CLICKED}, {2, BN_DBLCLK},
                           {3, BN_CLICKED}, {3, BN_DBLCLK}};
    auto told = notifications();
    // The second button's loss of focus, as the third is pressed, is taken out so that the
    // comparison does not depend on where it falls in the order.
    std::erase(told, std::pair{2, static_cast<int>(BN_KILLFOCUS)});
    EXPECT_EQ(told, expected);
}

// Bitmap and icon have separate places: setting one returns that kind's previous handle, or 0 if
// there was none. Clearing the bitmap therefore gives back 0xB1 and leaves the icon's 0x1C alone.
TEST_F(Button, ImagesAreKeptByKindAndTheOldOneIsReturned)
{
    HWND button = control("Button", BS_PUSHBUTTON | BS_BITMAP, 1);
    auto bitmap = static_cast<LPARAM>(0xB1);
    auto icon = static_cast<LPARAM>(0x1C);
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, bitmap), 0);
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, icon), 0);
    EXPECT_EQ(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0), bitmap);
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, 0), bitmap);
    EXPECT_EQ(SendMessageA(button, BM_GETIMAGE, IMAGE_ICON, 0), icon);
}

TEST_F(Button, ButtonDestroyedByItsParentInsideItsClickNotificationIsGone)
{
    HWND button = control("Button", BS_AUTOCHECKBOX, 6);
    // The parent destroys the button while the button's own click handling is still waiting for
    // the notification to return, so that handling must not use the window's state afterwards.
    reaction() = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (window == parent() && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            DestroyWindow(button);
        return std::nullopt;
    };
    click(button);
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), 0);
}

} // namespace
} // namespace user32_test

namespace user32_test {
namespace {

// Checks what the parent is given in WM_DRAWITEM: the control's kind, id, window, device context,
// pushed state and rectangle.
TEST_F(Button, OwnerDrawButtonAsksItsParentToDrawItPushedOrNot)
{
    HWND button = control("Button", BS_OWNERDRAW, 8);
    std::vector<DRAWITEMSTRUCT> drawn;
    reaction() = [&](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // The structure is copied because the pointer is good only while the message is handled.
        // The copied hDC may be compared later but not drawn with.
        if (window == parent() && message == WM_DRAWITEM)
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return std::nullopt;
    };
    // Gets the first painting over with and forgets it, so that what is counted below comes from
    // the change of state.
    UpdateWindow(button);
    drawn.clear();
    SendMessageA(button, BM_SETSTATE, TRUE, 0);
    UpdateWindow(button);
    // An ASSERT, as the lines below index the first element.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(drawn[0].CtlID, 8u);
    EXPECT_EQ(drawn[0].hwndItem, button);
    EXPECT_NE(drawn[0].hDC, nullptr);
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(drawn[0].rcItem.right, 120);
}

} // namespace
} // namespace user32_test
