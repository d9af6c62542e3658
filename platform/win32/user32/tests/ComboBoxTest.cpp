// Combo boxes: items and their order, the choice by program and by person, and the order of
// the notifications as the list drops, is picked from and closes.
#include "ControlFixture.h"

#include "win32/user32/controls/ComboBox.h"

namespace user32_test {
namespace {

// Drives combo boxes by window messages and by delivered mouse and keyboard input, then checks the
// answers and the notifications their parent recorded. Each test makes its box through combo(),
// which puts it under the fixture's parent window. Input goes through the fixture's helpers, and
// notifications() then reads the parent's WM_COMMANDs out of the shared message log. That log
// keeps growing during a test, so a test that checks one stage at a time clears it before that
// stage.
class ComboBox : public ControlTest {
protected:
    // Items go in one by one with CB_ADDSTRING, so a CBS_SORT style decides their places, not the
    // order of the list. The default id 7 is the first half of every expected notification pair.
    HWND combo(DWORD style, std::initializer_list<const char *> items = {}, int id = 7)
    {
        HWND made = control("ComboBox", style, id);
        for (const char *item : items)
            SendMessageA(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return made;
    }
};

TEST_F(ComboBox, SortedComboListsItsItemsInOrder)
{
    HWND box = combo(CBS_DROPDOWNLIST | CBS_SORT, {"Twofish", "AES", "serpent", "Blowfish"});
    std::vector<std::string> listed;
    for (LRESULT index = 0; index < SendMessageA(box, CB_GETCOUNT, 0, 0); ++index) {
        // The length leaves out the terminating null, which CB_GETLBTEXT also writes; it lands on
        // the string's own terminator.
        std::string text(static_cast<std::size_t>(SendMessageA(box, CB_GETLBTEXTLEN, index, 0)), '\0');
        SendMessageA(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        listed.push_back(text);
    }
    // The order ignores case: by byte value "serpent" would come after "Twofish".
    EXPECT_EQ(listed, (std::vector<std::string>{"AES", "Blowfish", "serpent", "Twofish"}));
}

TEST_F(ComboBox, BadIndexesAnswerCbErrAndLeaveTheChoice)
{
    HWND box = combo(CBS_DROPDOWNLIST, {"C:", "D:"});
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    char text[8];
    // Index 5 is past the two items. The buffer is passed to each message because CB_GETLBTEXT
    // takes its lParam as a place to write.
    for (UINT message : {CB_SETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_DELETESTRING, CB_GETITEMDATA, CB_SETITEMDATA})
        EXPECT_EQ(SendMessageA(box, message, 5, reinterpret_cast<LPARAM>(text)), CB_ERR) << message;
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("E:")), CB_ERR);
    // A CBS_DROPDOWNLIST box has no edit part, so there is no text selection to report.
    EXPECT_EQ(SendMessageA(box, CB_GETEDITSEL, 0, 0), CB_ERR);
    // Index -1 clears the choice, and CB_ERR is the normal answer to that, not a sign of failure.
    EXPECT_EQ(SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(ComboBox, ChoiceByProgramShowsTheItemAsTheTextAndTellsNothing)
{
    HWND box = combo(CBS_DROPDOWNLIST, {"one", "two"});
    SendMessageA(box, CB_SETITEMDATA, 1, 42);
    // Starting at -1 searches from the first item. The match is by prefix and ignores case, so
    // "TW" finds "two" at index 1.
    EXPECT_EQ(SendMessageA(box, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("TW")), 1);
    EXPECT_EQ(text_of(box), "two");
    EXPECT_EQ(SendMessageA(box, CB_GETITEMDATA, SendMessageA(box, CB_GETCURSEL, 0, 0), 0), 42);
    // The choice stays with its item: inserting at 0 moves "two" from index 1 to 2.
    SendMessageA(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zero"));
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(ComboBox, MousePickTellsDropSelectionEndAndCloseInWindowsOrder)
{
    HWND box = combo(CBS_DROPDOWNLIST, {"a", "b", "c"});
    // The press lands at 5,5, away from the right end; a box without an edit part drops from there
    // too. It also takes the focus, hence CBN_SETFOCUS first.
    click(box);
    EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    input(box, win32::ui::combo_list_pick, 2);
    EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notifications(), (Notifications{{7, CBN_SETFOCUS}, {7, CBN_DROPDOWN}, {7, CBN_SELCHANGE},
                                              {7, CBN_SELENDOK}, {7, CBN_CLOSEUP}}));
}

// A box with a text part drops from its button at the right end only; the text takes the rest.
TEST_F(ComboBox, DropDownDropsFromItsButtonAndNotFromItsText)
{
    HWND box = combo(CBS_DROPDOWN, {"a", "b"});
    // The fixture makes controls 120 wide. With a scroll bar 17 wide the button starts at 103, and
    // the clicks fall at 101 and 105.
    int button = 120 - GetSystemMetrics(SM_CXVSCROLL);
    click(box, button - 2);
    EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    click(box, button + 2);
    EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    click(box, 5);
    EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0)) << "a click while dropped cancels";
    // CBN_SETFOCUS comes once, from the first click on the text; the later clicks find the focus
    // already there.
    EXPECT_EQ(notifications(), (Notifications{{7, CBN_SETFOCUS}, {7, CBN_DROPDOWN}, {7, CBN_SELENDCANCEL},
                                              {7, CBN_CLOSEUP}}));
}

TEST_F(ComboBox, KeyboardMovesAClosedListAndEscapeGivesBackTheChoiceOfAnOpenOne)
{
    HWND box = combo(CBS_DROPDOWNLIST, {"a", "b", "c"});
    SetFocus(box);
    // Drops the CBN_SETFOCUS that SetFocus caused.
    message_log().clear();
    // Nothing is chosen at first, so two presses go from -1 to 0 and then 1.
    press(box, VK_DOWN);
    press(box, VK_DOWN);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notifications(), (Notifications{{7, CBN_SELCHANGE}, {7, CBN_SELCHANGE}}));

    message_log().clear();
    press(box, VK_F4);
    // Moves the choice from 1 to 2 and tells CBN_SELCHANGE at once. Escape puts 1 back without a
    // second CBN_SELCHANGE, so a parent must heed CBN_SELENDCANCEL.
    press(box, VK_DOWN);
    press(box, VK_ESCAPE);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notifications(), (Notifications{{7, CBN_DROPDOWN}, {7, CBN_SELCHANGE}, {7, CBN_SELENDCANCEL},
                                              {7, CBN_CLOSEUP}}));

    message_log().clear();
    // Alt+Down opens the list as F4 does and leaves the choice at 1; End then moves it to 2.
    input(box, WM_SYSKEYDOWN, VK_DOWN, 1);
    press(box, VK_END);
    press(box, VK_RETURN);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notifications(), (Notifications{{7, CBN_DROPDOWN}, {7, CBN_SELCHANGE}, {7, CBN_SELENDOK},
                                              {7, CBN_CLOSEUP}}));
}

TEST_F(ComboBox, DialogCodeKeepsEnterAndEscapeOnlyWhileDropped)
{
    HWND box = combo(CBS_DROPDOWNLIST, {"a"});
    EXPECT_EQ(SendMessageA(box, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageA(box, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);
    // Closing by program counts as accepting, so CBN_SELENDOK is told even though nothing was
    // picked.
    EXPECT_EQ(notifications(), (Notifications{{7, CBN_DROPDOWN}, {7, CBN_SELENDOK}, {7, CBN_CLOSEUP}}));
}

TEST_F(ComboBox, TypingIntoADropDownEditsItsTextUnderTheLimit)
{
    HWND box = combo(CBS_DROPDOWN, {"alpha", "beta"});
    SendMessageA(box, CB_LIMITTEXT, 4, 0);
    SetFocus(box);
    message_log().clear();
    type(box, "gamma");
    EXPECT_EQ(text_of(box), "gamm");
    Notifications expected;
    // Only four of the five letters fit, and the refused one tells nothing, which leaves four
    // pairs.
    for (int typed = 0; typed < 4; ++typed) {
        expected.emplace_back(7, CBN_EDITUPDATE);
        expected.emplace_back(7, CBN_EDITCHANGE);
    }
    EXPECT_EQ(notifications(), expected);
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(text_of(box), "beta");
    // Positions 1 to 3 cover "et" in "beta"; the end is exclusive.
    SendMessageA(box, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    DWORD start = 0, end = 0;
    SendMessageA(box, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
}

TEST_F(ComboBox, ComboDestroyedInsideItsSelectionNotificationIsGone)
{
    HWND box = combo(CBS_DROPDOWNLIST, {"a", "b"});
    // Destroys the box while it is still handling the pick, with CBN_SELENDOK and CBN_CLOSEUP yet
    // to come.
    reaction() = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (window == parent() && message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE)
            DestroyWindow(box);
        return std::nullopt;
    };
    SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
    input(box, win32::ui::combo_list_pick, 1);
    EXPECT_FALSE(IsWindow(box));
    // A destroyed window's handle answers 0, not CB_ERR, since no combo box procedure runs.
    EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), 0);
}

} // namespace
} // namespace user32_test
