// List boxes: items, sorting, searching, selection by program, mouse and keyboard, and the
// parent's notifications.
#include "ControlFixture.h"

#include "win32/user32/controls/ItemList.h"

namespace user32_test {
namespace {

// Builds list boxes as children of the fixture's parent window and drives them with LB_ messages
// or simulated mouse and key input. Results are read back three ways: by asking the list, by
// looking at the notifications recorded for the parent, or through a reaction hook that sees
// messages as they arrive. The hook must be set before the message it is meant to catch is sent.
// The sort order is also checked directly through compare_as_listed, with no window involved.
class ListBox : public ControlTest {
protected:
    // Items go in with LB_ADDSTRING, so with LBS_SORT they land in sorted places and not in the
    // order given. The id is what the parent's notifications carry, so tests that check them pass
    // their own.
    HWND list(DWORD style, std::initializer_list<const char *> items = {}, int id = 1)
    {
        // For a child window the menu argument carries the control id, hence the cast from integer
        // to HMENU.
        HWND made = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 65, parent(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        for (const char *item : items)
            SendMessageA(made, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return made;
    }

    static std::vector<std::string> texts(HWND list)
    {
        std::vector<std::string> all;
        LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            // LB_GETTEXTLEN leaves out the terminator. LB_GETTEXT writes one more character than
            // that, which falls on the null std::string keeps after its last character.
            std::string text(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, index, 0)), '\0');
            SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
            all.push_back(text);
        }
        return all;
    }

    static LPARAM text(const char *value) { return reinterpret_cast<LPARAM>(value); }
};

// Case is ignored, so "Alpha" and "alpha" compare equal and keep the order they were added in.
// "coop" and "co-op" differ only by the hyphen, and the one without it comes first.
TEST_F(ListBox, SortedListOrdersWithoutCaseAndHyphensOnlyBreakTies)
{
    HWND sorted = list(LBS_SORT, {"beta", "Alpha", "co-op", "_under", "10", "coop", "alpha", "Coin"});
    EXPECT_EQ(texts(sorted), (std::vector<std::string>{"_under", "10", "Alpha", "alpha", "beta", "Coin", "coop", "co-op"}));
    // The answer is the index the item landed at: "b" follows "_under", "10", "Alpha" and "alpha",
    // so 4.
    EXPECT_EQ(SendMessageA(sorted, LB_ADDSTRING, 0, text("b")), 4);
    // INSERTSTRING puts an item where it is told, even in a sorted list.
    EXPECT_EQ(SendMessageA(sorted, LB_INSERTSTRING, 0, text("zz")), 0);
    EXPECT_EQ(texts(sorted).front(), "zz");
}

// Checks the comparison alone, so a wrong order in a sorted list can be traced to the comparison
// or to the list's insertion.
TEST(ItemOrder, ComparesLikeAListBoxSorts)
{
    using win32::ui::compare_as_listed;
    EXPECT_EQ(compare_as_listed("ABC", "abc"), 0);
    EXPECT_LT(compare_as_listed("abc", "abd"), 0);
    EXPECT_LT(compare_as_listed("ab", "abc"), 0);
    EXPECT_LT(compare_as_listed("coop", "co-op"), 0);
    // The hyphen is passed over at first: "coop" against "cop" is decided at the third letter, 'o'
    // before 'p', so no tie is left for the hyphen to break.
    EXPECT_LT(compare_as_listed("co-op", "cop"), 0);
    EXPECT_LT(compare_as_listed("!", "0"), 0);
    EXPECT_LT(compare_as_listed("9", "a"), 0);
    EXPECT_LT(compare_as_listed("z", "\xc3\xa9"), 0);
}

// One message that a list of two items, made with the given style, has to refuse. wParam is an
// index in most rows, but the on/off flag for LB_SETSEL.
struct BadIndex {
    const char *name;
    UINT message;
    WPARAM wParam;
    DWORD style;
};

// Each case gets a new list, since the style varies and an earlier message must not affect a later
// one. Index 2 is the first one past the two items; insertion is tried at 3, because inserting at
// 2 would simply append.
TEST_F(ListBox, OutOfRangeIndexesAndWrongSelectionKindsAnswerLbErr)
{
    char buffer[16];
    const BadIndex cases[] = {
        {"text", LB_GETTEXT, 2, 0},           {"text length", LB_GETTEXTLEN, 5, 0},
        {"delete", LB_DELETESTRING, 2, 0},    {"insert past end", LB_INSERTSTRING, 3, 0},
        {"select", LB_SETCURSEL, 2, 0},       {"item data", LB_GETITEMDATA, 9, 0},
        {"set item data", LB_SETITEMDATA, 9, 0}, {"top", LB_SETTOPINDEX, 7, 0},
        {"selected?", LB_GETSEL, 2, 0},       {"set selection in single", LB_SETSEL, TRUE, 0},
        {"count in single", LB_GETSELCOUNT, 0, 0}, {"cursel in multiple", LB_SETCURSEL, 0, LBS_MULTIPLESEL},
    };
    for (const BadIndex &c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = list(c.style, {"one", "two"});
        // LB_SETSEL names item 0, which exists, so its refusal comes from the single-selection
        // style and not from the index.
        LPARAM lParam = c.message == LB_GETTEXT ? reinterpret_cast<LPARAM>(buffer) : c.message == LB_SETSEL ? 0 : 0;
        if (c.message == LB_INSERTSTRING)
            lParam = text("three");
        EXPECT_EQ(SendMessageA(box, c.message, c.wParam, lParam), LB_ERR);
        // A refused message must leave the items as they were, which matters most for the delete
        // and insert cases.
        EXPECT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 2);
        DestroyWindow(box);
    }
    EXPECT_EQ(SendMessageA(list(0), LB_GETCURSEL, 0, 0), LB_ERR);
}

// The selection belongs to the item and not to its index. With "b" selected at 1, inserting before
// it moves the selection to 2, deleting that new item brings it back to 1, and deleting "b" itself
// leaves nothing selected.
TEST_F(ListBox, SelectionFollowsItemsAddedAndDeletedBeforeIt)
{
    HWND box = list(0, {"a", "b", "c"});
    EXPECT_EQ(SendMessageA(box, LB_SETCURSEL, 1, 0), 1);
    SendMessageA(box, LB_INSERTSTRING, 0, text("first"));
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
    // LB_DELETESTRING answers how many items remain, here 3 of 4.
    EXPECT_EQ(SendMessageA(box, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 1);
    SendMessageA(box, LB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), LB_ERR);
    // -1 clears the selection and still answers LB_ERR.
    SendMessageA(box, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(box, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), LB_ERR);
    // The list lacks LBS_NOTIFY and was changed only by messages, so the parent hears nothing.
    EXPECT_TRUE(notifications().empty());
}

// A search begins with the item after the given index, and -1 begins at the top. From 2, "AP"
// tries "band", wraps round and finds "apple" at 0. Prefixes match without regard to case; the
// exact form needs the whole text.
TEST_F(ListBox, FindingGoesOnFromTheStartAndRoundPastTheEnd)
{
    HWND box = list(0, {"apple", "Banana", "apricot", "band"});
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRING, static_cast<WPARAM>(-1), text("ap")), 0);
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRING, 0, text("ap")), 2);
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRING, 2, text("AP")), 0);
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRING, 0, text("ban")), 1);
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("BAND")), 3);
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("ban")), LB_ERR);
    EXPECT_EQ(SendMessageA(box, LB_SELECTSTRING, static_cast<WPARAM>(-1), text("apr")), 2);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(box, LB_SELECTSTRING, static_cast<WPARAM>(-1), text("cherry")), LB_ERR);
    // A failed LB_SELECTSTRING keeps the earlier selection instead of clearing it.
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
}

// Adding "a" to the sorted list pushes "b" to index 1, and its data must move with it. The new
// item starts with data 0.
TEST_F(ListBox, ItemDataStaysWithItsItem)
{
    HWND box = list(LBS_SORT, {"b"});
    SendMessageA(box, LB_SETITEMDATA, 0, 0xB);
    SendMessageA(box, LB_ADDSTRING, 0, text("a"));
    EXPECT_EQ(SendMessageA(box, LB_GETITEMDATA, 1, 0), 0xB);
    EXPECT_EQ(SendMessageA(box, LB_GETITEMDATA, 0, 0), 0);
}

TEST_F(ListBox, ClicksAndArrowsSelectAndANotifyingListTellsItsParent)
{
    HWND box = list(LBS_NOTIFY, {"zero", "one", "two", "three", "four", "five", "six"}, 3);
    LRESULT row = SendMessageA(box, LB_GETITEMHEIGHT, 0, 0);
    // Two pixels into the second row, whatever height the list uses, which is item 1.
    click(box, 5, static_cast<int>(row) + 2);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 1);
    press(box, VK_DOWN);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
    press(box, VK_END);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 6);
    // The last item came into view.
    EXPECT_GT(SendMessageA(box, LB_GETTOPINDEX, 0, 0), 0);
    // The selection is already on the last item, so this second End must not send another
    // LBN_SELCHANGE.
    press(box, VK_END);
    // The letter search goes on from item 6 and wraps: "zero" and "one" do not match, "two" at
    // index 2 does, before "three" is reached.
    input(box, WM_CHAR, 't');
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
    input(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 2));
    // Four changes are expected: the click, Down, the first End and the letter. The double click
    // adds only LBN_DBLCLK.
    EXPECT_EQ(notifications(), (Notifications{{3, LBN_SETFOCUS}, {3, LBN_SELCHANGE}, {3, LBN_SELCHANGE},
                                              {3, LBN_SELCHANGE}, {3, LBN_SELCHANGE}, {3, LBN_DBLCLK}}));
}

// Clicks switch "a" and "c" on. Down moves only the caret, from "c" to "d", and Space switches "d"
// on. The last click switches "a" off again, leaving items 2 and 3.
TEST_F(ListBox, MultipleSelectionTogglesAndReportsWhatIsSelected)
{
    HWND box = list(LBS_MULTIPLESEL, {"a", "b", "c", "d"});
    LRESULT row = SendMessageA(box, LB_GETITEMHEIGHT, 0, 0);
    click(box, 5, 2);
    click(box, 5, static_cast<int>(row * 2) + 2);
    press(box, VK_DOWN);
    press(box, VK_SPACE);
    click(box, 5, 2);
    EXPECT_EQ(SendMessageA(box, LB_GETSELCOUNT, 0, 0), 2);
    int selected[4] = {};
    EXPECT_EQ(SendMessageA(box, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 2);
    EXPECT_EQ(selected[1], 3);
    // An index of -1 applies the change to the whole list.
    EXPECT_EQ(SendMessageA(box, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(SendMessageA(box, LB_GETSELCOUNT, 0, 0), 4);
    EXPECT_GT(SendMessageA(box, LB_GETSEL, 0, 0), 0);
}

// The click on "b" sets the anchor, and two Downs with Shift held stretch the range to items 1 to
// 3. Control with a click takes item 2 out and leaves the other two; a plain click then drops
// everything but item 0.
TEST_F(ListBox, ExtendedSelectionTakesRangesWithShiftAndSingleItemsWithControl)
{
    HWND box = list(LBS_EXTENDEDSEL, {"a", "b", "c", "d", "e"});
    auto row = static_cast<int>(SendMessageA(box, LB_GETITEMHEIGHT, 0, 0));
    click(box, 5, row + 2);
    input(box, WM_KEYDOWN, VK_SHIFT, 1);
    press(box, VK_DOWN);
    press(box, VK_DOWN);
    input(box, WM_KEYUP, VK_SHIFT, 1);
    EXPECT_EQ(SendMessageA(box, LB_GETSELCOUNT, 0, 0), 3);
    input(box, WM_KEYDOWN, VK_CONTROL, 1);
    click(box, 5, row * 2 + 2);
    input(box, WM_KEYUP, VK_CONTROL, 1);
    EXPECT_EQ(SendMessageA(box, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(box, LB_GETSEL, 2, 0), 0);
    click(box, 5, 2);
    EXPECT_EQ(SendMessageA(box, LB_GETSELCOUNT, 0, 0), 1);
}

TEST_F(ListBox, OwnerDrawnListIsMeasuredOnceAndDrawnItemByItem)
{
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    reaction() = [&](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (window != parent())
            return std::nullopt;
        if (message == WM_MEASUREITEM) {
            auto *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
            // Copied before the height is filled in, so the test sees the record as the list sent
            // it.
            measured.push_back(*measure);
            measure->itemHeight = 20;
            return TRUE;
        }
        if (message == WM_DRAWITEM)
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return std::nullopt;
    };
    // Made after the hook is in place, so that the hook can answer the request for a height.
    HWND box = list(LBS_OWNERDRAWFIXED, {}, 4);
    // Without LBS_HASSTRINGS an owner-drawn list keeps the LPARAM itself as item data, so these
    // are plain numbers and not pointers to text.
    SendMessageA(box, LB_ADDSTRING, 0, 0x111);
    SendMessageA(box, LB_ADDSTRING, 0, 0x222);
    SendMessageA(box, LB_SETCURSEL, 1, 0);
    // Paints at once, so both items are drawn with the selection already set.
    UpdateWindow(box);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(measured[0].CtlID, 4u);
    EXPECT_EQ(SendMessageA(box, LB_GETITEMHEIGHT, 0, 0), 20);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].itemID, 1u);
    EXPECT_EQ(drawn[1].itemData, 0x222u);
    // Item 1 starts one row down, at the 20 pixels the parent answered.
    EXPECT_EQ(drawn[1].rcItem.top, 20);
    EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, 0u);
}

// The parent destroys the list while the list is still handling the mouse button, so the control
// must cope with its own window being gone when the notification returns.
TEST_F(ListBox, ListDestroyedInsideItsSelectionNotificationIsGone)
{
    HWND box = list(LBS_NOTIFY, {"a", "b"}, 2);
    reaction() = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (window == parent() && message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE)
            DestroyWindow(box);
        return std::nullopt;
    };
    // Only the button-down is sent, as the window no longer exists when it returns.
    input(box, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 0);
}

} // namespace
} // namespace user32_test
