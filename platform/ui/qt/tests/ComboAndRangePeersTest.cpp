// The peers of combo boxes, progress bars and up-down controls: they show what the control
// says, and a person's clicks on them reach the control, whose parent hears what Windows says.
#include "BackedWindowFixture.h"

#include <commctrl.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace ui_qt_test {
namespace {

constexpr int combo_id = 51;
// 150 by 100. For a combo box the height takes in the dropped list as well, so the closed field is
// shorter than this.
constexpr RECT combo_place{10, 10, 160, 110};

class ComboAndRangePeers : public BackedWindowTest {
protected:
    HWND control(HWND parent, LPCSTR class_of, DWORD style, RECT at, int id = 0, LPCSTR text = "")
    {
        // For a WS_CHILD window the menu parameter carries the control's id, which comes back to
        // the parent in the low word of WM_COMMAND's wparam.
        HWND made = CreateWindowExA(0, class_of, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                    at.right - at.left, at.bottom - at.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(made, nullptr);
        return made;
    }

    HWND combo(HWND parent, DWORD style)
    {
        // The tests here pass no CBS_SORT, so the items keep the order they are added in: alpha is
        // 0, beta 1 and gamma 2, the indexes the tests count on.
        HWND made = control(parent, "ComboBox", style, combo_place, combo_id);
        for (const char *item : {"alpha", "beta", "gamma"})
            SendMessageA(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return made;
    }

    // Null when the combo's widget has no list among its children, so the tests check the result
    // before they use it.
    static QListWidget *dropped_list(QComboBox &shown) { return shown.findChild<QListWidget *>(); }

    // The combo's notification codes its parent heard, in order.
    static std::vector<WORD> combo_notifications(HWND parent)
    {
        std::vector<WORD> codes;
        // WM_COMMAND has the id in the low word and the notification code in the high word;
        // commands of other controls are left out.
        for (const Heard &command : heard_of(parent, {WM_COMMAND}))
            if (LOWORD(command.wparam) == combo_id)
                codes.push_back(HIWORD(command.wparam));
        return codes;
    }

    static std::string text_of(HWND window)
    {
        // Room for 63 characters and the terminating null; longer text would be cut.
        char text[64] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
};

TEST_F(ComboAndRangePeers, ClosedDropDownListShowsTheChoiceAtTheHeightOfItsField)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND box = combo(parent, CBS_DROPDOWNLIST);
    // There is no pump between this message and the checks: the widget must already show the
    // control's state when SendMessageA returns.
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    QComboBox &shown = peer_as<QComboBox>(box);
    EXPECT_FALSE(shown.isEditable());
    EXPECT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.currentText(), QString("beta"));
    EXPECT_LT(shown.height(), combo_place.bottom - combo_place.top) << "the rest is the dropped list's";
    EXPECT_EQ(shown.pos(), QPoint(combo_place.left, combo_place.top));
    // Deleting the chosen item leaves no choice at all, so the index must become -1 and not move
    // on to gamma, which takes over index 1.
    SendMessageA(box, CB_DELETESTRING, 1, 0);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.currentIndex(), -1);
}

// Windows' order for a pick by mouse: the list drops, the choice changes, the selection ends
// well and the list closes up.
TEST_F(ComboAndRangePeers, MousePickFromTheDroppedListReachesTheControlInWindowsOrder)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND box = combo(parent, CBS_DROPDOWNLIST);
    QComboBox &shown = peer_as<QComboBox>(box);
    pump();
    QTest::mouseClick(&shown, Qt::LeftButton, {}, {10, 5});
    pump();
    ASSERT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    QListWidget *list = dropped_list(shown);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 3);
    // The list's geometry is compared with a global point because it is a window of its own, not a
    // part clipped to the parent's area.
    EXPECT_EQ(list->geometry().top(), shown.mapToGlobal(QPoint(0, shown.height())).y()) << "below the box";
    EXPECT_EQ(list->width(), shown.width());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    // The click has been delivered to the list, but the control has not handled it yet: the choice
    // is CB_ERR here and 2 only after pump().
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), CB_ERR) << "the peer chooses nothing itself";
    pump();
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(shown.currentText(), QString("gamma"));
    // CBN_SETFOCUS leads, as the first click also gives the box the focus. The whole vector is
    // compared, so an extra or repeated notification fails the test too.
    EXPECT_EQ(combo_notifications(parent), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE,
                                                              CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboAndRangePeers, KeysWhileDroppedMoveTheChoiceAndEscapeGivesItBack)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND box = combo(parent, CBS_DROPDOWNLIST);
    // Item 0 is the choice that Escape has to bring back after Down has moved it to 1.
    SendMessageA(box, CB_SETCURSEL, 0, 0);
    QComboBox &shown = peer_as<QComboBox>(box);
    pump();
    QTest::mouseClick(&shown, Qt::LeftButton, {}, {10, 5});
    pump();
    // The keys go to the box's widget, not to the list, even while the list is dropped.
    QTest::keyClick(&shown, Qt::Key_Down);
    pump();
    QListWidget *list = dropped_list(shown);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentRow(), 1) << "the list shows the control's choice";
    QTest::keyClick(&shown, Qt::Key_Escape);
    pump();
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(list->isVisible());
    // CBN_SELENDCANCEL stands where a pick has CBN_SELENDOK. Only one CBN_SELCHANGE is expected,
    // for Down; going back from 1 to 0 adds none.
    EXPECT_EQ(combo_notifications(parent), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE,
                                                              CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboAndRangePeers, DropDownTypesIntoTheControlAndDropsFromItsButton)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND box = combo(parent, CBS_DROPDOWN);
    QComboBox &shown = peer_as<QComboBox>(box);
    ASSERT_TRUE(shown.isEditable());
    pump();
    QTest::mouseClick(shown.lineEdit(), Qt::LeftButton, {}, {5, 5});
    // QTest delivers both keys before it returns, yet the line edit stays empty. The text appears
    // only once pump() has let the control take the characters, after which control and widget
    // must agree.
    QTest::keyClicks(shown.lineEdit(), "be");
    EXPECT_EQ(shown.lineEdit()->text(), QString()) << "the peer waits for the control";
    pump();
    EXPECT_EQ(text_of(box), "be");
    EXPECT_EQ(shown.lineEdit()->text(), QString("be"));
    EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0)) << "a click on the text drops nothing";
    // Four pixels in from the right edge, half way down, is on the drop button: x is 146 in a box
    // 150 wide.
    QTest::mouseClick(&shown, Qt::LeftButton, {}, {shown.width() - 4, shown.height() / 2});
    pump();
    EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    ASSERT_NE(dropped_list(shown), nullptr);
    EXPECT_TRUE(dropped_list(shown)->isVisible());
}

// A simple box's list is always shown below its text part, in the rest of the window, and a
// pick from it leaves it shown.
TEST_F(ComboAndRangePeers, SimpleBoxShowsItsListAndAPickLeavesItShown)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND box = combo(parent, CBS_SIMPLE);
    QComboBox &shown = peer_as<QComboBox>(box);
    pump();
    QListWidget *list = dropped_list(shown);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->geometry().top(), shown.mapToGlobal(QPoint(0, shown.height())).y()) << "below the text part";
    // A text part 24 high, for instance, would leave the list 100 - 24 = 76.
    EXPECT_EQ(list->height(), (combo_place.bottom - combo_place.top) - shown.height()) << "the rest of the window";

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    pump();
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(text_of(box), "beta");
    EXPECT_TRUE(list->isVisible());
    // Only the presence of CBN_SELCHANGE and the absence of CBN_CLOSEUP are checked; the order and
    // the other codes are left open.
    std::vector<WORD> codes = combo_notifications(parent);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), CBN_CLOSEUP), codes.end()) << "nothing was dropped to close";
}

TEST_F(ComboAndRangePeers, ProgressBarShowsTheControlsRangeAndPosition)
{
    HWND parent = top();
    HWND bar = control(parent, PROGRESS_CLASSA, 0, {10, 10, 180, 30});
    SendMessageA(bar, PBM_SETRANGE32, 10, 60);
    SendMessageA(bar, PBM_SETPOS, 35, 0);
    QProgressBar &shown = peer_as<QProgressBar>(bar);
    EXPECT_EQ(shown.minimum(), 10);
    EXPECT_EQ(shown.maximum(), 60);
    EXPECT_EQ(shown.value(), 35);
    EXPECT_FALSE(shown.isTextVisible());
    // A step of 30 from 35 would reach 65, past the maximum of 60. The test fixes no result for
    // that and only requires the widget to show the position the control reports.
    SendMessageA(bar, PBM_SETSTEP, 30, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(shown.value(), static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)));
    EXPECT_EQ(peer_as<QProgressBar>(control(parent, PROGRESS_CLASSA, PBS_VERTICAL, {10, 40, 30, 140})).orientation(),
              Qt::Vertical);
}

// A click on the upper arrow asks the parent (UDN_DELTAPOS), moves the position into the buddy
// and tells WM_VSCROLL; letting go ends the scroll. The lower arrow goes back.
TEST_F(ComboAndRangePeers, UpDownClicksMoveTheBuddysTextInWindowsOrder)
{
    HWND parent = top();
    HWND buddy = control(parent, "Edit", 0, {10, 10, 90, 34}, 60);
    HWND arrows = control(parent, UPDOWN_CLASSA, UDS_SETBUDDYINT, {90, 10, 108, 34}, 61);
    // The lower limit is 0 and the upper 10, so the upper arrow counts up.
    SendMessageA(arrows, UDM_SETRANGE32, 0, 10);
    // The buddy is set before the position, so that under UDS_SETBUDDYINT the 5 has a window to be
    // written into.
    SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageA(arrows, UDM_SETPOS32, 0, 5);
    std::vector<std::string> told;
    // Notes only what the test compares, while the notification's structure is still valid.
    // Returning nothing leaves the answer to DefWindowProcA, whose zero for UDN_DELTAPOS lets the
    // change go ahead.
    reaction() = [&told, arrows](HWND, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR *>(lparam)->code == UDN_DELTAPOS)
            told.push_back("deltapos " + std::to_string(reinterpret_cast<NMUPDOWN *>(lparam)->iDelta));
        if (message == WM_VSCROLL && reinterpret_cast<HWND>(lparam) == arrows)
            told.push_back(LOWORD(wparam) == SB_ENDSCROLL ? "end" : "scroll " + std::to_string(HIWORD(wparam)));
        return std::nullopt;
    };
    QWidget &shown = peer(arrows);
    pump();
    // The control is 24 high, so y = 3 falls in the upper half, and height - 3 = 21, used for the
    // second click, in the lower.
    QTest::mouseClick(&shown, Qt::LeftButton, {}, {9, 3});
    pump();
    EXPECT_EQ(text_of(buddy), "6");
    EXPECT_EQ(peer_as<QLineEdit>(buddy).text(), QString("6"));
    QTest::mouseClick(&shown, Qt::LeftButton, {}, {9, shown.height() - 3});
    pump();
    EXPECT_EQ(text_of(buddy), "5");
    // From 5, the first click proposes 1 and scrolls to 6; the second proposes -1 and returns to
    // 5. Each click must ask before it scrolls and end its scroll before the next begins.
    EXPECT_EQ(told, (std::vector<std::string>{"deltapos 1", "scroll 6", "end", "deltapos -1", "scroll 5", "end"}));
}

} // namespace
} // namespace ui_qt_test
