// The report list view's messages and notifications under the window model alone.
#include "ListViewFixture.h"

namespace {

using list_test::ListViewTest;
using list_test::Told;

// Drives a report list view by window messages and simulated input, then checks its answers, its
// state and the notifications its parent recorded. Most tests start from fill(), whose columns of
// 100, 60 and 80 pixels end at x 100, 160 and 240. Its rows are 17 pixels high below a 20-pixel
// header, so row 1 spans y 37 to 54 and the last row ends at 88. The coordinates used throughout
// come from these figures, and changing fill() means working them out again. `both` is the state
// an item has after a plain click.
constexpr UINT both = LVIS_SELECTED | LVIS_FOCUSED;

class ReportList : public ListViewTest {
protected:
    // Three columns and four rows: "alpha".."delta", each with two sub-item texts and its
    // index times ten as its value.
    void fill()
    {
        make_list();
        add_column("Name", 100);
        add_column("Size", 60, LVCFMT_RIGHT);
        add_column("Kind", 80);
        const char *names[] = {"alpha", "bravo", "charlie", "delta"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(add_item(names[i], i * 10), i);
            set_text(i, 1, std::to_string(i).c_str());
            set_text(i, 2, "file");
        }
        // Filling the list causes notifications of its own; dropping them leaves a test with just
        // those of its own actions.
        told_.clear();
    }
};

TEST_F(ReportList, ColumnsKeepHeadingsWidthsFormatsAndSubItems)
{
    make_list();
    EXPECT_EQ(add_column("Name", 100, LVCFMT_RIGHT), 0);
    EXPECT_EQ(add_column("Size", 60, LVCFMT_RIGHT), 1);
    // Going in at index 0 pushes the others along, so the columns are now First, Name and Size, at
    // indexes 0, 1 and 2.
    EXPECT_EQ(add_column("First", 40, LVCFMT_CENTER, 0), 0);
    EXPECT_EQ(SendMessageA(header(), HDM_GETITEMCOUNT, 0, 0), 3);

    char heading[32] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM | LVCF_ORDER;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    // `column` and `heading` are used again for the next query, so the mask and buffer set above
    // serve both.
    ASSERT_TRUE(SendMessageA(list_, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(heading, "Size");
    EXPECT_EQ(column.cx, 60);
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    // A column keeps the sub-item it was given when it went in, wherever others go after.
    EXPECT_EQ(column.iSubItem, 1);
    // Index and order have moved on to 2, while the sub-item is still the 1 that Size got on
    // insertion.
    EXPECT_EQ(column.iOrder, 2);
    // The first column reads from the left whatever it was given.
    ASSERT_TRUE(SendMessageA(list_, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(heading, "First");
    EXPECT_EQ(column.fmt, LVCFMT_LEFT);

    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 90;
    column.pszText = const_cast<LPSTR>("Length");
    ASSERT_TRUE(SendMessageA(list_, LVM_SETCOLUMNA, 2, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 2, 0), 90);
    ASSERT_TRUE(SendMessageA(list_, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(70, 0)));
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0), 70);
    RECT heading_box{};
    ASSERT_TRUE(SendMessageA(header(), HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&heading_box)));
    // First is 40 and Name now 70 wide, so the third heading starts at 110 and, at its new width
    // of 90, ends at 200.
    EXPECT_EQ(heading_box.left, 110);
    EXPECT_EQ(heading_box.right, 200);

    ASSERT_TRUE(SendMessageA(list_, LVM_DELETECOLUMN, 0, 0));
    EXPECT_EQ(SendMessageA(header(), HDM_GETITEMCOUNT, 0, 0), 2);
    // With First gone, Name has become column 0 and brings its width of 70 along.
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), 70);
}

TEST_F(ReportList, LastColumnFitToTheHeaderTakesTheRestOfTheWidth)
{
    fill();
    // MAKELPARAM keeps just the low 16 bits, so the negative constant reaches the list as a 16-bit
    // value that has to be read as signed.
    ASSERT_TRUE(SendMessageA(list_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
    // The list is 300 wide and the first two columns take 160, which leaves 140.
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 2, 0), 300 - 160);
    ASSERT_TRUE(SendMessageA(list_, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    LRESULT fitted = SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0);
    // The fitted width depends on the font, so it is checked against bounds only; below 100 shows
    // that the column did shrink.
    EXPECT_GT(fitted, 12);
    EXPECT_LT(fitted, 100);
}

TEST_F(ReportList, InsertingAtAnIndexMovesTheRestDown)
{
    fill();
    // Row 2 is marked before the insertions to see whether its state and the selection mark follow
    // the item or stay with the index.
    set_state(2, both, both);
    SendMessageA(list_, LVM_SETSELECTIONMARK, 0, 2);
    EXPECT_EQ(add_item("between", 99, 1), 1);
    // An index past the end is cut back to the count. Five rows exist by now, so the new one lands
    // at 5.
    EXPECT_EQ(add_item("last", 7, 500), 5);
    EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 6);
    EXPECT_EQ(text(0), "alpha");
    EXPECT_EQ(text(1), "between");
    EXPECT_EQ(text(2), "bravo");
    // The sub-item texts of "bravo" moved down with it, and the new row in its old place has none
    // yet.
    EXPECT_EQ(text(2, 1), "1");
    EXPECT_EQ(text(1, 2), "");
    EXPECT_EQ(state_of(3), both);
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), 3);
    // The notification names the index where the item ended up, so the second one says 5 and not
    // the 500 asked for.
    EXPECT_EQ(told({LVN_INSERTITEM}), (std::vector<Told>{{LVN_INSERTITEM, 1}, {LVN_INSERTITEM, 5}}));

    LVITEMA item{};
    item.mask = LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    item.iItem = 1;
    item.stateMask = both;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 99);
    // No image was given on insertion, and the item says so instead of falling back to image 0.
    EXPECT_EQ(item.iImage, I_IMAGENONE);
    EXPECT_EQ(item.state, 0u);
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iImage = 3;
    item.lParam = 42;
    ASSERT_TRUE(SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    // Cleared before reading back, so that the 3 and 42 can come only from the list and not from
    // the values just sent.
    item = {};
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iItem = 1;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 3);
    EXPECT_EQ(item.lParam, 42);
}

TEST_F(ReportList, SortedStyleInsertsInOrder)
{
    make_list(LVS_SORTASCENDING);
    add_column("Name", 100);
    // add_item() asks for the end each time, but the sorted style picks the place from the text,
    // so the rows do not keep the order of insertion.
    for (const char *name : {"pear", "Apple", "fig", "banana"})
        add_item(name);
    EXPECT_EQ(text(0), "Apple");
    EXPECT_EQ(text(1), "banana");
    EXPECT_EQ(text(2), "fig");
    EXPECT_EQ(text(3), "pear");
}

TEST_F(ReportList, OutOfRangeItemsAndColumnsAreRefused)
{
    fill();
    char buffer[8] = "x";
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    RECT box{};
    // The list has four rows, so 4 is the first index past the end, next to one before the start
    // and one far off.
    for (int bad : {-1, 4, 1000}) {
        SCOPED_TRACE(bad);
        item.iItem = bad;
        EXPECT_FALSE(SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(set_text(bad, 0, "no"));
        EXPECT_EQ(text(bad), "");
        EXPECT_FALSE(SendMessageA(list_, LVM_DELETEITEM, static_cast<WPARAM>(bad), 0));
        EXPECT_EQ(state_of(bad), 0u);
        EXPECT_FALSE(SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&box)));
        EXPECT_FALSE(SendMessageA(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(bad), FALSE));
        // For these two messages -1 is a proper argument: it means all items when setting a state
        // and the front of the list when searching.
        if (bad != -1) {
            EXPECT_FALSE(SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&item)));
            EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(bad), LVNI_ALL), -1);
        }
        // There are three columns against four rows, so 4 is lowered to 3 to test the first bad
        // column index.
        int column_bad = bad == 4 ? 3 : bad;
        EXPECT_FALSE(SendMessageA(list_, LVM_GETCOLUMNA, static_cast<WPARAM>(column_bad), reinterpret_cast<LPARAM>(&column)));
        EXPECT_FALSE(SendMessageA(list_, LVM_SETCOLUMNA, static_cast<WPARAM>(column_bad), reinterpret_cast<LPARAM>(&column)));
        EXPECT_FALSE(SendMessageA(list_, LVM_DELETECOLUMN, static_cast<WPARAM>(column_bad), 0));
        EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column_bad), 0), 0);
        EXPECT_FALSE(SendMessageA(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column_bad), 50));
    }
    item.iItem = -1;
    EXPECT_EQ(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), -1);
    // The row is now valid and the sub-item is not: an insertion makes a whole item, so it has to
    // name sub-item 0.
    item.iItem = 0;
    item.iSubItem = 1;
    EXPECT_EQ(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), -1);
    EXPECT_EQ(SendMessageA(list_, LVM_INSERTITEMA, 0, 0), -1);
    EXPECT_EQ(SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&column)), -1);
    // A null pointer where a structure or a compare function is needed has to be refused and not
    // followed.
    EXPECT_FALSE(SendMessageA(list_, LVM_GETITEMA, 0, 0));
    EXPECT_FALSE(SendMessageA(list_, LVM_SORTITEMS, 0, 0));
    EXPECT_EQ(SendMessageA(list_, LVM_HITTEST, 0, 0), -1);
    box = {};
    // LVM_GETSUBITEMRECT takes the sub-item from `top`, and 3 is one past the last column.
    box.top = 3;
    EXPECT_FALSE(SendMessageA(list_, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&box)));
    // An order has to name each of the three columns once. This one is too short, and the next has
    // the right length but names column 0 twice.
    int order[2] = {0, 1};
    EXPECT_FALSE(SendMessageA(list_, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    int twice[3] = {0, 0, 1};
    EXPECT_FALSE(SendMessageA(list_, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(twice)));
    EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(text(0), "alpha");
    // A refused call must also be silent: the parent hears of no deletion and no change.
    EXPECT_TRUE(told({LVN_DELETEITEM, LVN_ITEMCHANGED}).empty());
}

TEST_F(ReportList, ClickingAnotherItemTellsTheLossBeforeTheGain)
{
    fill();
    input(list_, WM_LBUTTONDOWN, 0, row_point(1));
    input(list_, WM_LBUTTONUP, 0, row_point(1));
    // The first click serves only to select and focus row 1; what it caused is not part of the
    // check.
    told_.clear();
    input(list_, WM_LBUTTONDOWN, 0, row_point(3));
    // Selection and focus change together in one step per item, and the last field is the item's
    // value, 10 for row 1 and 30 for row 3. NM_CLICK is in the filter but not in the expected
    // entries, since it comes only when the button goes up.
    EXPECT_EQ(told({LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}),
              (std::vector<Told>{{LVN_ITEMCHANGING, 1, 0, both, 0, 10},
                                 {LVN_ITEMCHANGED, 1, 0, both, 0, 10},
                                 {LVN_ITEMCHANGING, 3, 0, 0, both, 30},
                                 {LVN_ITEMCHANGED, 3, 0, 0, both, 30}}));
    input(list_, WM_LBUTTONUP, 0, row_point(3));
    EXPECT_EQ(told({NM_CLICK}), (std::vector<Told>{{NM_CLICK, 3}}));
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
    EXPECT_EQ(GetFocus(), list_);

    // A parent that refuses a change keeps the state as it was.
    answer_ = [](const NMHDR &note) -> LRESULT { return note.code == LVN_ITEMCHANGING; };
    // Both steps are refused, the loss on row 3 as well as the gain on row 0, so the selection
    // stays as it was.
    input(list_, WM_LBUTTONDOWN, 0, row_point(0));
    EXPECT_EQ(selected(), std::vector<int>{3});
}

TEST_F(ReportList, ControlAndShiftClicksBuildTheSelection)
{
    fill();
    click(list_, 10, GET_Y_LPARAM(row_point(1)));
    // The plain click on row 1 set the anchor, and the shift click selects from there up to row 3.
    input(list_, WM_LBUTTONDOWN, MK_SHIFT, row_point(3));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    // A control click flips the row it hits and leaves the others. Row 2 loses its selection but
    // still takes the focus, as the next checks show.
    input(list_, WM_LBUTTONDOWN, MK_CONTROL, row_point(2));
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(state_of(2), static_cast<UINT>(LVIS_FOCUSED));
    input(list_, WM_LBUTTONDOWN, MK_CONTROL, row_point(0));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3}));
    // Below the last row: nothing is hit, and the selection goes.
    input(list_, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 95));
    input(list_, WM_LBUTTONUP, 0, MAKELPARAM(10, 95));
    EXPECT_TRUE(selected().empty());
    // A click on empty space is still told, with -1 for the item.
    EXPECT_EQ(told({NM_CLICK}).back(), (Told{NM_CLICK, -1}));
}

TEST_F(ReportList, SingleSelectionKeepsOneItem)
{
    make_list(LVS_SINGLESEL);
    add_column("Name", 100);
    for (const char *name : {"a", "b", "c"})
        add_item(name);
    set_state(0, LVIS_SELECTED, LVIS_SELECTED);
    // Selecting row 2 by message drops row 0 by itself, with no call to clear it.
    set_state(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(selected(), std::vector<int>{2});
    // Shift has no range to build in a single selection list, so it acts like a plain click.
    input(list_, WM_LBUTTONDOWN, MK_SHIFT, row_point(0));
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ReportList, KeysMoveTheFocusAndTheSelection)
{
    fill();
    SetFocus(list_);
    // With the list just focused, the first Down already selects row 1, so movement counts from
    // row 0.
    press(list_, VK_DOWN);
    EXPECT_EQ(selected(), std::vector<int>{1});
    press(list_, VK_END);
    EXPECT_EQ(selected(), std::vector<int>{3});
    press(list_, VK_HOME);
    EXPECT_EQ(selected(), std::vector<int>{0});
    // Shift is sent as a key of its own and held across the next presses, since the list has to
    // see it as down. The range grows from row 0, where Home left the anchor.
    input(list_, WM_KEYDOWN, VK_SHIFT, 1);
    press(list_, VK_DOWN);
    press(list_, VK_DOWN);
    input(list_, WM_KEYUP, VK_SHIFT, 1);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    // Control moves the focus without touching the selection: the focus goes from row 2 to row 3
    // and rows 0 to 2 stay selected.
    input(list_, WM_KEYDOWN, VK_CONTROL, 1);
    press(list_, VK_DOWN);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
    // Space with Control held adds the focused row to the selection.
    press(list_, VK_SPACE);
    input(list_, WM_KEYUP, VK_CONTROL, 1);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
    // With no modifier, Up moves from the focused row 3 to row 2 and drops the rest of the
    // selection.
    press(list_, VK_UP);
    EXPECT_EQ(selected(), std::vector<int>{2});
    // A typed character jumps to the item whose text starts with it, here "alpha".
    type(list_, "a");
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(SendMessageA(list_, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ReportList, RightClickSelectsTellsAndAsksForTheMenu)
{
    fill();
    input(list_, WM_RBUTTONDOWN, 0, row_point(2));
    input(list_, WM_RBUTTONUP, 0, row_point(2));
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_EQ(told({NM_RCLICK}), (std::vector<Told>{{NM_RCLICK, 2}}));
    // Counts over the whole log, so a later count that is still 1 means the second right click
    // added no request. The window handle in wParam ties the request to this list.
    auto menus = [&] {
        int count = 0;
        for (const auto &seen : user32_test::message_log().all())
            count += seen.window == parent() && seen.message == WM_CONTEXTMENU && reinterpret_cast<HWND>(seen.wparam) == list_;
        return count;
    };
    EXPECT_EQ(menus(), 1);
    // A parent that takes NM_RCLICK gets no menu request.
    answer_ = [](const NMHDR &note) -> LRESULT { return note.code == NM_RCLICK; };
    input(list_, WM_RBUTTONDOWN, 0, row_point(1));
    input(list_, WM_RBUTTONUP, 0, row_point(1));
    EXPECT_EQ(menus(), 1);
    // A double click tells NM_DBLCLK and no second NM_CLICK.
    told_.clear();
    // A double click reaches the window as down, up, double click and up. The first release gives
    // NM_CLICK, and the last one must give nothing.
    input(list_, WM_LBUTTONDOWN, 0, row_point(0));
    input(list_, WM_LBUTTONUP, 0, row_point(0));
    input(list_, WM_LBUTTONDBLCLK, 0, row_point(0));
    input(list_, WM_LBUTTONUP, 0, row_point(0));
    EXPECT_EQ(told({NM_CLICK, NM_DBLCLK}), (std::vector<Told>{{NM_CLICK, 0}, {NM_DBLCLK, 0}}));
}

TEST_F(ReportList, DeletionsAreToldWithEachItemsValue)
{
    fill();
    ASSERT_TRUE(SendMessageA(list_, LVM_DELETEITEM, 1, 0));
    // The value goes out with the notification so that the parent can free what it refers to; row
    // 1 carries 10.
    EXPECT_EQ(told({LVN_DELETEITEM}), (std::vector<Told>{{LVN_DELETEITEM, 1, 0, 0, 0, 10}}));
    EXPECT_EQ(text(1), "charlie");
    told_.clear();
    ASSERT_TRUE(SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
    // The announcement comes first and names no item. The items follow from the top, each with the
    // index it had before the emptying began, and 10 is absent because "bravo" is already gone.
    EXPECT_EQ(told({LVN_DELETEALLITEMS, LVN_DELETEITEM}),
              (std::vector<Told>{{LVN_DELETEALLITEMS, -1},
                                 {LVN_DELETEITEM, 0, 0, 0, 0, 0},
                                 {LVN_DELETEITEM, 1, 0, 0, 0, 20},
                                 {LVN_DELETEITEM, 2, 0, 0, 0, 30}}));
    EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 0);

    // A parent answering TRUE to LVN_DELETEALLITEMS hears of no item on its own; a list going
    // away deletes its items the same way.
    add_item("one", 1);
    add_item("two", 2);
    told_.clear();
    // Returning TRUE asks for the item-by-item notices to be left out, so one entry remains.
    answer_ = [](const NMHDR &note) -> LRESULT { return note.code == LVN_DELETEALLITEMS; };
    ASSERT_TRUE(SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(told({LVN_DELETEALLITEMS, LVN_DELETEITEM}).size(), 1u);
    // The refusal is lifted again, or the list's destruction below would also skip its items.
    answer_ = nullptr;
    add_item("three", 3);
    told_.clear();
    DestroyWindow(list_);
    EXPECT_EQ(told({LVN_DELETEALLITEMS, LVN_DELETEITEM}),
              (std::vector<Told>{{LVN_DELETEALLITEMS, -1}, {LVN_DELETEITEM, 0, 0, 0, 0, 3}}));
}

TEST_F(ReportList, NextItemFindsByStateAndDirection)
{
    fill();
    // Index -1 selects all four rows. Taking row 0 out leaves 1, 2 and 3 selected, and row 2 also
    // gets the focus and the cut mark.
    set_state(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 4);
    set_state(0, 0, LVIS_SELECTED);
    set_state(2, LVIS_FOCUSED | LVIS_CUT, LVIS_FOCUSED | LVIS_CUT);
    struct Case {
        int start;
        UINT flags;
        int found;
    };
    // The start itself does not count, so looking for the focus from row 2, which has it, finds
    // nothing. Several state flags must all hold for one item, and LVNI_ABOVE searches backwards,
    // from row 3 to row 2.
    const Case cases[] = {
        {-1, LVNI_ALL, 0},           {0, LVNI_ALL, 1},
        {-1, LVNI_SELECTED, 1},      {1, LVNI_SELECTED, 2},
        {-1, LVNI_FOCUSED, 2},       {-1, LVNI_SELECTED | LVNI_FOCUSED, 2},
        {2, LVNI_FOCUSED, -1},       {-1, LVNI_CUT, 2},
        {3, LVNI_ABOVE, 2},          {3, LVNI_ABOVE | LVNI_SELECTED, 2},
        {0, LVNI_BELOW, 1},          {3, LVNI_ALL, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(c.start), c.flags), c.found)
            << c.start << " " << c.flags;
    // Focus is one item's alone.
    set_state(3, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(state_of(2, LVIS_FOCUSED), 0u);
}

TEST_F(ReportList, FindItemByTextPrefixAndValue)
{
    fill();
    struct Case {
        UINT flags;
        const char *text;
        LPARAM value;
        int start;
        int found;
    };
    // Case does not matter, but a plain string must match the whole text, so "char" needs
    // LVFI_PARTIAL, which also works without LVFI_STRING. The search begins after the start: from
    // row 0, "a" fails to find "alpha" unless LVFI_WRAP brings it round to the start again.
    const Case cases[] = {
        {LVFI_STRING, "CHARLIE", 0, -1, 2},
        {LVFI_STRING, "char", 0, -1, -1},
        {LVFI_STRING | LVFI_PARTIAL, "char", 0, -1, 2},
        {LVFI_PARTIAL, "b", 0, -1, 1},
        {LVFI_STRING | LVFI_PARTIAL, "a", 0, 0, -1},
        {LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, "a", 0, 0, 0},
        {LVFI_PARAM, nullptr, 30, -1, 3},
        {LVFI_PARAM, nullptr, 31, -1, -1},
    };
    for (const Case &c : cases) {
        LVFINDINFOA find{};
        find.flags = c.flags;
        find.psz = c.text;
        find.lParam = c.value;
        EXPECT_EQ(SendMessageA(list_, LVM_FINDITEMA, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&find)), c.found)
            << (c.text ? c.text : "value");
    }
}

// The third argument is the number sent along with LVM_SORTITEMS. With 1, comparing 0 with 30
// gives 30, which is positive and puts the larger value first; -1 would turn the order round.
int CALLBACK by_value_descending(LPARAM a, LPARAM b, LPARAM sign)
{
    return static_cast<int>((b - a) * sign);
}

TEST_F(ReportList, SortingTakesTheStatesAlong)
{
    fill();
    set_state(1, both, both);
    SendMessageA(list_, LVM_SETSELECTIONMARK, 0, 1);
    // The values 0, 10, 20 and 30 are sorted downwards, so "bravo" with its 10 goes from row 1 to
    // row 2, and its selection and the mark go with it.
    ASSERT_TRUE(SendMessageA(list_, LVM_SORTITEMS, 1, reinterpret_cast<LPARAM>(&by_value_descending)));
    EXPECT_EQ(text(0), "delta");
    EXPECT_EQ(text(0, 1), "3");
    EXPECT_EQ(text(3), "alpha");
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_EQ(text(2), "bravo");
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), 2);
}

TEST_F(ReportList, RectanglesAndHitTestsFollowTheColumns)
{
    fill();
    // The image width sets where icon and label meet: the icon ends at x 16 and the label runs
    // from there to the column's end at 100.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    RECT box{};
    box.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&box)));
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 240);
    EXPECT_EQ(box.top, 20 + 17);
    EXPECT_EQ(box.bottom, 20 + 34);
    // `left` has been overwritten by the answer before, so the code for the wanted part is written
    // afresh before each query.
    box.left = LVIR_ICON;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&box)));
    EXPECT_EQ(box.right, 16);
    box.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&box)));
    EXPECT_EQ(box.left, 16);
    EXPECT_EQ(box.right, 100);
    box = {};
    // For a sub-item, `top` carries the column index on the way in. Column 2 starts at 100 + 60 =
    // 160.
    box.top = 2;
    box.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&box)));
    EXPECT_EQ(box.left, 160);
    EXPECT_EQ(box.right, 240);

    struct Case {
        POINT at;
        bool sub_items;
        DWORD ex_style;
        int item;
        int sub_item;
        UINT flags;
    };
    // At y 40 the point lies in row 1, so x decides the outcome there. At x 120, in the second
    // column, the plain test misses; it hits when sub-items are asked for or full rows are
    // selectable. Beyond x 240 there is no column, and y 100 is below the last row but still
    // inside the window.
    const Case cases[] = {
        {{5, 40}, false, 0, 1, 0, LVHT_ONITEMICON},
        {{50, 40}, false, 0, 1, 0, LVHT_ONITEMLABEL},
        {{120, 40}, false, 0, -1, 0, LVHT_NOWHERE},
        {{120, 40}, true, 0, 1, 1, LVHT_ONITEMLABEL},
        {{120, 40}, false, LVS_EX_FULLROWSELECT, 1, 0, LVHT_ONITEMLABEL},
        {{260, 40}, false, LVS_EX_FULLROWSELECT, -1, 0, LVHT_NOWHERE},
        {{50, 10}, false, 0, -1, 0, LVHT_NOWHERE},
        {{50, -3}, false, 0, -1, 0, LVHT_ABOVE},
        {{50, 100}, false, 0, -1, 0, LVHT_NOWHERE},
        {{400, 40}, false, 0, -1, 0, LVHT_TORIGHT},
    };
    for (const Case &c : cases) {
        // The first argument limits the change to this one style bit, so a case with 0 clears what
        // the case before had set.
        SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, c.ex_style);
        LVHITTESTINFO info{};
        info.pt = c.at;
        LRESULT found = SendMessageA(list_, c.sub_items ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " sub " << c.sub_items);
        EXPECT_EQ(found, c.item);
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.iSubItem, c.sub_item);
        EXPECT_EQ(info.flags, c.flags);
    }
}

TEST_F(ReportList, EnsureVisibleScrollsTheTopRow)
{
    make_list();
    add_column("Name", 100);
    for (int i = 0; i < 20; ++i)
        add_item(std::to_string(i).c_str());
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    ASSERT_TRUE(SendMessageA(list_, LVM_ENSUREVISIBLE, 12, FALSE));
    // The list scrolls just far enough: with five rows to a page, row 12 becomes the last one
    // shown, which puts row 8 on top. Going up to row 3 makes it the top row instead.
    EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 8);
    ASSERT_TRUE(SendMessageA(list_, LVM_ENSUREVISIBLE, 3, FALSE));
    EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 3);
    SendMessageA(list_, WM_VSCROLL, SB_BOTTOM, 0);
    // The last page of 20 rows starts at 20 - 5 = 15.
    EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 15);
    SendMessageA(list_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // One notch of the wheel away from the user scrolls up by three rows.
    EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 12);
    // Rows above the top lie above the header.
    RECT box{};
    box.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&box)));
    // Row 11 is one above the top row, so its rectangle begins one row height above the end of the
    // header.
    EXPECT_EQ(box.top, 20 - 17);
    // y 25 falls in the first row below the header, which is now row 12, so hit testing must count
    // from the top row.
    input(list_, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 25));
    EXPECT_EQ(selected(), std::vector<int>{12});
}

TEST_F(ReportList, HeadingClickBecomesColumnClick)
{
    fill();
    HWND heading = header();
    // x 120 is inside the second heading, which spans 100 to 160.
    input(heading, WM_LBUTTONDOWN, 0, MAKELPARAM(120, 10));
    input(heading, WM_LBUTTONUP, 0, MAKELPARAM(120, 10));
    // The header's own notice comes first and names the heading as its item. The list then tells
    // the column in the sub-item, with -1 for the item.
    EXPECT_EQ(told({HDN_ITEMCLICKA, LVN_COLUMNCLICK}),
              (std::vector<Told>{{HDN_ITEMCLICKA, 1}, {LVN_COLUMNCLICK, -1, 1}}));
    // A press that leaves the heading before it is let go clicks nothing.
    told_.clear();
    input(heading, WM_LBUTTONDOWN, 0, MAKELPARAM(120, 10));
    // x 190 is in the third heading, so press and release do not meet in the same one.
    input(heading, WM_LBUTTONUP, 0, MAKELPARAM(190, 10));
    EXPECT_TRUE(told({HDN_ITEMCLICKA, LVN_COLUMNCLICK}).empty());
}

TEST_F(ReportList, DividerDragChangesTheWidthAsItGoes)
{
    fill();
    HWND heading = header();
    // The press lands one pixel beyond the divider at 100 and still takes hold of column 0. The
    // width follows the distance moved from there: 121 - 101 gives 120, and 131 - 101 gives 130.
    input(heading, WM_LBUTTONDOWN, 0, MAKELPARAM(101, 10));
    input(heading, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(121, 10));
    input(heading, WM_LBUTTONUP, 0, MAKELPARAM(131, 10));
    // The last field is the heading's width at that moment. The end of the drag is told before the
    // final change, so HDN_ENDTRACKA comes ahead of the last pair.
    EXPECT_EQ(told({HDN_BEGINTRACKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA, HDN_ENDTRACKA}),
              (std::vector<Told>{{HDN_BEGINTRACKA, 0, 0, 0, 0, 100},
                                 {HDN_ITEMCHANGINGA, 0, 0, 0, 0, 120},
                                 {HDN_ITEMCHANGEDA, 0, 0, 0, 0, 120},
                                 {HDN_ENDTRACKA, 0, 0, 0, 0, 130},
                                 {HDN_ITEMCHANGINGA, 0, 0, 0, 0, 130},
                                 {HDN_ITEMCHANGEDA, 0, 0, 0, 0, 130}}));
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), 130);

    // Refused at its start, the drag changes nothing.
    answer_ = [](const NMHDR &note) -> LRESULT { return note.code == HDN_BEGINTRACKA; };
    // Column 0 is 130 wide by now, so its divider is taken hold of at 131.
    input(heading, WM_LBUTTONDOWN, 0, MAKELPARAM(131, 10));
    input(heading, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 10));
    input(heading, WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), 130);

    // A double click on a divider fits the column to its texts.
    answer_ = nullptr;
    told_.clear();
    input(heading, WM_LBUTTONDBLCLK, 0, MAKELPARAM(131, 10));
    EXPECT_EQ(told({HDN_DIVIDERDBLCLICKA}).size(), 1u);
    // The texts are short, so the fitted width is below 130; the exact figure depends on the font.
    EXPECT_LT(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), 130);
}

TEST_F(ReportList, HeadingsDraggedToAnotherPlaceWithDragDrop)
{
    fill();
    HWND heading = header();
    // Without LVS_EX_HEADERDRAGDROP the heading stays.
    input(heading, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 10));
    input(heading, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10));
    input(heading, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    int order[3] = {};
    ASSERT_TRUE(SendMessageA(list_, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{0, 1, 2}));

    // A first argument of 0 means no mask, so the value replaces the extended style as a whole.
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_HEADERDRAGDROP);
    told_.clear();
    input(heading, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 10));
    input(heading, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10));
    // x 200 lies in the third heading, and letting go there puts the first heading after it, which
    // gives the order 1, 2, 0.
    input(heading, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    // HDN_ITEMCLICKA is asked for as well, to show that a finished drag does not count as a click.
    EXPECT_EQ(told({HDN_BEGINDRAG, HDN_ENDDRAG, HDN_ITEMCLICKA}),
              (std::vector<Told>{{HDN_BEGINDRAG, 0}, {HDN_ENDDRAG, 0}}));
    ASSERT_TRUE(SendMessageA(list_, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 0}));
    RECT first{};
    SendMessageA(heading, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // Columns 1 and 2 now come first and take 60 + 80 = 140 pixels.
    EXPECT_EQ(first.left, 140);
    // The first column's cells move with its heading.
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
    EXPECT_EQ(label.left, 140);

    int back[3] = {0, 1, 2};
    ASSERT_TRUE(SendMessageA(list_, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
    // With the order put back, position 2 holds column 2 again.
    EXPECT_EQ(SendMessageA(heading, HDM_ORDERTOINDEX, 2, 0), 2);
}

TEST_F(ReportList, HeaderItemsKeepTheirFieldsAndRefuseBadIndexes)
{
    fill();
    HWND heading = header();
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_LPARAM;
    item.fmt = HDF_STRING | HDF_SORTUP;
    item.lParam = 77;
    ASSERT_TRUE(SendMessageA(heading, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    // Emptied first, so the format, value and order read back come from the header.
    item = {};
    item.mask = HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
    ASSERT_TRUE(SendMessageA(heading, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.fmt, HDF_STRING | HDF_SORTUP);
    EXPECT_EQ(item.lParam, 77);
    EXPECT_EQ(item.iOrder, 1);
    // The header has three items, so 3 is the first index past the end.
    for (WPARAM bad : {static_cast<WPARAM>(-1), WPARAM{3}}) {
        EXPECT_FALSE(SendMessageA(heading, HDM_GETITEMA, bad, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageA(heading, HDM_SETITEMA, bad, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageA(heading, HDM_DELETEITEM, bad, 0));
    }
    HDHITTESTINFO hit{};
    hit.pt = {130, 5};
    EXPECT_EQ(SendMessageA(heading, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(HHT_ONHEADER));
    // Two pixels before the border at 160 already count as the divider, and the item named is the
    // one whose right edge it is. The point at 280 lies past the last heading.
    hit.pt = {158, 5};
    EXPECT_EQ(SendMessageA(heading, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(HHT_ONDIVIDER));
    hit.pt = {280, 5};
    EXPECT_EQ(SendMessageA(heading, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(HHT_NOWHERE));

    RECT area{0, 0, 300, 100};
    WINDOWPOS place{};
    HDLAYOUT layout{&area, &place};
    // The header takes its height off the top of the area: `place` gets the 20 pixels it wants,
    // and the area now begins at 20 for the rows.
    ASSERT_TRUE(SendMessageA(heading, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_EQ(place.cy, 20);
    EXPECT_EQ(area.top, 20);
}

TEST_F(ReportList, OwnerDrawnHeadingIsDrawnByTheListsParent)
{
    fill();
    HWND heading = header();
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_LPARAM;
    item.fmt = HDF_OWNERDRAW;
    item.lParam = 55;
    ASSERT_TRUE(SendMessageA(heading, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    HDC dc = CreateCompatibleDC(nullptr);
    // A device context passed in wParam is painted on directly, so the test needs no visible
    // window.
    SendMessageA(heading, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
    // Just one heading has the owner-draw format. Its request reaches the parent of the list,
    // although the header's own parent is the list.
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].CtlType, static_cast<UINT>(ODT_HEADER));
    EXPECT_EQ(drawn_[0].itemID, 1u);
    EXPECT_EQ(drawn_[0].itemData, 55u);
    EXPECT_EQ(drawn_[0].hwndItem, heading);
    // The rectangle is that of the second heading, 100 to 160 in header coordinates.
    EXPECT_EQ(drawn_[0].rcItem.left, 100);
    EXPECT_EQ(drawn_[0].rcItem.right, 160);
}

TEST_F(ReportList, OwnerDrawnRowsAreMeasuredAndDrawnByTheParent)
{
    // Set before the list is made, because the row height is asked for only once, when the control
    // is created.
    row_height_ = 22;
    make_list(LVS_OWNERDRAWFIXED, 300, 20 + 22 * 3);
    add_column("Name", 100);
    add_column("Size", 60);
    for (int i = 0; i < 5; ++i)
        add_item("row", 100 + i);
    set_state(1, both, both);
    SetFocus(list_);
    SendMessageA(list_, LVM_ENSUREVISIBLE, 4, FALSE);
    // The window fits three rows of 22 pixels, so showing row 4 puts row 2 on top.
    EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 2);
    set_state(3, both, both);

    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageA(list_, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
    // Of the five rows only 2, 3 and 4 are in view, and no others are asked to be drawn.
    ASSERT_EQ(drawn_.size(), 3u);
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        const DRAWITEMSTRUCT &row = drawn_[i];
        EXPECT_EQ(row.CtlType, static_cast<UINT>(ODT_LISTVIEW));
        EXPECT_EQ(row.CtlID, static_cast<UINT>(list_id));
        EXPECT_EQ(row.itemID, 2 + i);
        EXPECT_EQ(row.itemData, 102 + i);
        // The context has been deleted by now; its handle is compared as a value and not drawn on.
        EXPECT_EQ(row.hDC, dc);
        EXPECT_EQ(row.rcItem.top, static_cast<LONG>(20 + 22 * i));
        EXPECT_EQ(row.rcItem.bottom, static_cast<LONG>(20 + 22 * (i + 1)));
        // A row ends with its last column at 100 + 60, not at the window's edge at 300.
        EXPECT_EQ(row.rcItem.right, 160);
        // The second row drawn is row 3, which took selection and focus just before the painting.
        // The flags handed to the parent are the ODS_ ones, not the list's own LVIS_ bits.
        EXPECT_EQ(row.itemState, i == 1 ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u);
    }
}

} // namespace
