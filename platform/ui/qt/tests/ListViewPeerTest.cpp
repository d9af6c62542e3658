// The report list view's peer under Qt's offscreen platform: it shows the control's rows,
// columns and selection, and a person's clicks on it reach the control as a mouse would.
#include "BackedWindowFixture.h"

#include <commctrl.h>

#include <QTest>
#include <QTreeView>

namespace ui_qt_test {
namespace {

// Each test changes one side and checks the other: messages sent to the control must show in the
// Qt view, and clicks on the view must change the control and notify. make_list builds the list
// they share, four rows by two columns, and the hook set in SetUp gathers notification codes and
// drawn rows into codes_ and drawn_. Changes made by message are followed by pump before the view
// is read.
class ListViewPeer : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        reaction() = [this](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // Codes are kept whichever window receives the WM_NOTIFY, while drawing is answered
            // only for the list's parent.
            if (message == WM_NOTIFY)
                codes_.push_back(reinterpret_cast<NMHDR *>(lParam)->code);
            if (message == WM_DRAWITEM && window == parent_) {
                auto &item = *reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
                drawn_.push_back(item.itemID);
                HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                FillRect(item.hDC, &item.rcItem, red);
                DeleteObject(red);
                return TRUE;
            }
            return std::nullopt;
        };
    }

    HWND make_list(DWORD style = 0)
    {
        parent_ = top(WS_POPUP | WS_VISIBLE, {0, 0, 320, 220});
        // For a child window the menu argument carries its id, here 7.
        HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 10, 10, 300, 200,
                                    parent_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        EXPECT_NE(list, nullptr);
        const char *headings[] = {"Name", "Size"};
        for (int column = 0; column < 2; ++column) {
            LVCOLUMNA info{};
            info.mask = LVCF_TEXT | LVCF_WIDTH;
            info.pszText = const_cast<LPSTR>(headings[column]);
            info.cx = 120;
            SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
        }
        for (int row = 0; row < 4; ++row) {
            std::string name = "file" + std::to_string(row);
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = name.data();
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            std::string size = std::to_string(row * 100);
            // The same structure now names the row's second cell. This must follow the insertion,
            // which needs subitem 0; the row itself goes in wParam. Row 3 ends up as "file3" and
            // "300".
            item.iSubItem = 1;
            item.pszText = size.data();
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        }
        pump();
        return list;
    }

    static QTreeView &view_of(HWND list)
    {
        auto *view = dynamic_cast<QTreeView *>(&peer(list));
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // The middle of a row's first cell, in the peer's coordinates.
    static QPoint row_point(HWND list, int row)
    {
        RECT box{};
        // The field works both ways: it carries in which part of the row is wanted and comes back
        // as the rectangle's left edge.
        box.left = LVIR_LABEL;
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
        return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    }

    HWND parent_ = nullptr;
    std::vector<UINT> codes_;
    std::vector<UINT> drawn_;
};

TEST_F(ListViewPeer, ShowsRowsColumnsAndTheSelection)
{
    // The list is never given the focus in this test, so without LVS_SHOWSELALWAYS the selection
    // would not show.
    HWND list = make_list(LVS_SHOWSELALWAYS);
    QTreeView &view = view_of(list);
    ASSERT_EQ(view.model()->rowCount(), 4);
    ASSERT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.model()->index(2, 0).data().toString(), "file2");
    EXPECT_EQ(view.model()->index(3, 1).data().toString(), "300");
    EXPECT_EQ(view.columnWidth(1), 120);

    LVITEMA state{};
    // stateMask names the bits to change and state gives their values, so both need the flag.
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(80, 0));
    pump();
    QModelIndexList shown = view.selectionModel()->selectedIndexes();
    // Without full-row selection only the row's first cell is selected, so one index stands for
    // one row.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].row(), 2);
    EXPECT_EQ(view.columnWidth(1), 80);
    // The rows begin where the control's do, under its header.
    auto heading = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    EXPECT_TRUE(IsWindowVisible(heading));
    EXPECT_EQ(view.viewport()->y(), 20);
    // visualRect counts from the viewport, so the viewport's offset is added to reach the peer's
    // coordinates. The 8 goes from the row's middle back to its top: with rows 16 high under a
    // heading of 20, row 1 has its middle at 44 and its top at 36.
    EXPECT_EQ(view.visualRect(view.model()->index(1, 0)).top() + view.viewport()->y(), row_point(list, 1).y() - 8);
}

TEST_F(ListViewPeer, SelectionShowsWithoutTheFocusOnlyWhenAskedAndClippedCellsHaveTips)
{
    HWND list = make_list();
    QTreeView &view = view_of(list);
    LVITEMA state{};
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    // Moving the focus away hides the selection but doesn't clear it: it shows again below without
    // being set a second time.
    SetFocus(parent_);
    pump();
    EXPECT_TRUE(view.selectionModel()->selectedIndexes().empty());
    SetFocus(list);
    pump();
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    // With LVS_EX_FULLROWSELECT every cell of the row is shown selected.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    // At 12 pixels "file1" no longer fits and gets a tip. The second column keeps its 120, so
    // "100" fits and has none.
    SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(12, 0));
    pump();
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 2);
    EXPECT_EQ(view.model()->index(1, 0).data(Qt::ToolTipRole).toString(), "file1");
    EXPECT_FALSE(view.model()->index(1, 1).data(Qt::ToolTipRole).isValid());
}

TEST_F(ListViewPeer, ClicksSelectAndNotify)
{
    HWND list = make_list();
    QTreeView &view = view_of(list);
    // Clicked where the view shows the row: the control finds the same row there.
    QPoint at = view.visualRect(view.model()->index(1, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    pump();
    // The search begins after the given index, so -1 lets row 0 be found too. This asks the
    // control, and the last two checks ask the view.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_NE(std::find(codes_.begin(), codes_.end(), LVN_ITEMCHANGED), codes_.end());
    EXPECT_NE(std::find(codes_.begin(), codes_.end(), static_cast<UINT>(NM_CLICK)), codes_.end());
    ASSERT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedIndexes()[0].row(), 1);
}

TEST_F(ListViewPeer, HeadingClickGivesColumnClick)
{
    HWND list = make_list();
    auto heading = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Both columns are 120 wide, so x = 150 falls in the second heading, well past the divider at
    // 120.
    QTest::mouseClick(&peer(heading), Qt::LeftButton, Qt::NoModifier, QPoint(150, 8));
    pump();
    // The header reports the click first, and the list view turns it into its own LVN_COLUMNCLICK.
    EXPECT_NE(std::find(codes_.begin(), codes_.end(), static_cast<UINT>(HDN_ITEMCLICKA)), codes_.end());
    EXPECT_NE(std::find(codes_.begin(), codes_.end(), LVN_COLUMNCLICK), codes_.end());
}

TEST_F(ListViewPeer, OwnerDrawnRowsAreDrawnByTheParentOntoThePeer)
{
    HWND list = make_list(LVS_OWNERDRAWFIXED);
    // Showing the list may already have drawn its rows, and only those drawn by the grab below
    // should count.
    drawn_.clear();
    QImage shown = peer(list).grab().toImage();
    EXPECT_EQ(drawn_, (std::vector<UINT>{0, 1, 2, 3}));
    QPoint inside = row_point(list, 2);
    EXPECT_EQ(shown.pixelColor(inside), QColor(255, 0, 0));
    // The point 40 below the last row's middle is past every row but still inside the list, so red
    // there would mean the parent's drawing had spilled out of its rows.
    QPoint below = row_point(list, 3) + QPoint(0, 40);
    EXPECT_NE(shown.pixelColor(below), QColor(255, 0, 0));
}

} // namespace
} // namespace ui_qt_test
