// The list kit: sorting by the header, hidden columns, owner-drawn rows with a tinted sort
// column, cell tips, rows' kinds, and the column state kept in the profile.
#include "ListFixture.h"
#include "OnAMachine.h"

#include "win32/user32/MenuBacking.h"

#include <afxlistkit.h>

#include <QTest>
#include <QTreeView>

#include <cstring>
#include <memory>

namespace {

using list_test::ListTest;

constexpr UINT list_id = 21;

// Name, size and kind of five files, in the order they are added.
struct File {
    const char *name;
    const char *size;
    int kind;
};
// The values tell the orderings apart. As numbers the sizes run 7, 30, 400, 1200, 99999, but as
// text 1200 would come before 30. The capital in Zeta.bin would put it first if case counted.
constexpr File files[] = {
    {"report.doc", "1200", 2}, {"alpha.txt", "30", 1}, {"Zeta.bin", "7", 3}, {"beta.txt", "400", 1}, {"disk.img", "99999", 4},
};

void fill(CListCtrlEx &list)
{
    list.AddColumn("Name", LVCFMT_LEFT, 120);
    list.AddColumn("Size", LVCFMT_RIGHT, 70);
    list.AddColumn("Type", LVCFMT_LEFT, 80);
    for (int at = 0; at < 5; ++at) {
        // The returned index is used for the other cells. Row data is 1000 plus the place of
        // adding, so alpha.txt carries 1001 wherever sorting moves it.
        int item = list.AddRow(at, files[at].name, 1000 + at, files[at].kind);
        list.SetItemText(item, 1, files[at].size);
        list.SetItemText(item, 2, files[at].kind == 1 ? "Text" : "Other");
    }
}

std::vector<CString> names(const CListCtrl &list)
{
    std::vector<CString> shown;
    for (int item = 0; item < list.GetItemCount(); ++item)
        shown.push_back(list.GetItemText(item, 0));
    return shown;
}

// Gives the arrow bits alone, or 0 for a heading without an arrow; alignment bits such as the
// right alignment of Size are masked off.
int header_format(CListCtrl &list, int column)
{
    HDITEM item{};
    item.mask = HDI_FORMAT;
    list.GetHeaderCtrl()->GetItem(column, &item);
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
}

class ListKit : public ListTest {
protected:
    void SetUp() override
    {
        // The base makes the parent window, which has to exist before the list can be created in
        // it.
        ListTest::SetUp();
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS, CRect(10, 10, 410, 250), &parent, list_id));
        fill(list);
        pump();
    }
    void TearDown() override
    {
        // The list goes while its parent still exists; the base then destroys the parent and
        // clears the temporary objects.
        list.DestroyWindow();
        ListTest::TearDown();
    }

    // A click on a heading of the header's peer, as the mouse gives it.
    void click_heading(int column)
    {
        // The rectangle is in the header's own client coordinates, the same ones the click on its
        // peer uses.
        CRect heading;
        list.GetHeaderCtrl()->GetItemRect(column, &heading);
        QTest::mouseClick(&peer(list.GetHeaderCtrl()->GetSafeHwnd()), Qt::LeftButton, Qt::NoModifier,
                          QPoint(heading.CenterPoint().x, heading.CenterPoint().y));
        pump();
    }

    CListCtrlEx list;
};

TEST_F(ListKit, HeadingClicksSortTheRowsAndShowTheArrow)
{
    click_heading(1);
    EXPECT_TRUE(told(LVN_COLUMNCLICK));
    // Ascending by numeric value: 7, 30, 400, 1200, 99999.
    EXPECT_EQ(names(list), (std::vector<CString>{"Zeta.bin", "alpha.txt", "beta.txt", "report.doc", "disk.img"}));
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_EQ(header_format(list, 1), HDF_SORTUP);
    // A second click on the same heading reverses the order, while a click on another one, as
    // below, starts ascending again and takes the arrow away from the old heading.
    click_heading(1);
    EXPECT_EQ(names(list), (std::vector<CString>{"disk.img", "report.doc", "beta.txt", "alpha.txt", "Zeta.bin"}));
    EXPECT_EQ(header_format(list, 1), HDF_SORTDOWN);
    click_heading(0);
    EXPECT_EQ(names(list), (std::vector<CString>{"alpha.txt", "beta.txt", "disk.img", "report.doc", "Zeta.bin"}));
    EXPECT_EQ(header_format(list, 0), HDF_SORTUP);
    EXPECT_EQ(header_format(list, 1), 0);
    // Each row's data and kind went with it.
    EXPECT_EQ(list.GetRowData(0), 1001u);
    EXPECT_EQ(list.GetRowKind(0), 1);
    EXPECT_EQ(list.GetRowKind(2), 4);
    EXPECT_TRUE(list.SetRowKind(2, 9));
    EXPECT_EQ(list.GetRowKind(2), 9);
    // Five rows make 0 to 4 the valid range. A setter past it returns FALSE, and reading row -1
    // gives 0.
    EXPECT_FALSE(list.SetRowKind(5, 9));
    EXPECT_EQ(list.GetRowData(-1), 0u);
}

TEST_F(ListKit, AHiddenColumnTakesNoWidthAndKeepsItsOwnForLater)
{
    // The first column refuses to be hidden, which is also why its menu entry is greyed below.
    EXPECT_FALSE(list.ShowColumn(0, FALSE));
    ASSERT_TRUE(list.ShowColumn(1, FALSE));
    EXPECT_FALSE(list.IsColumnVisible(1));
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    pump();
    // The width is read from the Qt view as well, since the control's own figure would not show
    // whether the display followed.
    auto *view = dynamic_cast<QTreeView *>(&peer(list.GetSafeHwnd()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->columnWidth(1), 0);
    // Its divider may not bring it back: the track is refused at its start.
    CRect heading;
    list.GetHeaderCtrl()->GetItemRect(1, &heading);
    HWND header = list.GetHeaderCtrl()->GetSafeHwnd();
    // A heading of zero width has its right edge at the end of column 0. Dragging 40 pixels from
    // there must leave column 1 at zero.
    SendMessageA(header, WM_LBUTTONDOWN, 0, MAKELPARAM(heading.right, 5));
    SendMessageA(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(heading.right + 40, 5));
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(heading.right + 40, 5));
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    ASSERT_TRUE(list.ShowColumn(1, TRUE));
    // Back at the 70 it was added with, not at the zero it had while hidden.
    EXPECT_EQ(list.GetColumnWidth(1), 70);

    // The header's menu lists every column, checked while shown, the first not to be hidden.
    list.ShowColumn(2, FALSE);
    // The menu belongs to the caller, hence the DestroyMenu at the end.
    HMENU menu = list.MakeColumnMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char text[32] = {};
    GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Size");
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_NE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    DestroyMenu(menu);
}

// A menu backing that picks an item of the first popup that opens, and puts back the one it
// stood in for.
class PickingMenus final : public win32::ui::MenuBacking {
public:
    // The current backing is remembered before this object takes its place. The destructor puts it
    // back, so an instance should live only around the message that opens the menu.
    explicit PickingMenus(UINT position) : previous_(win32::ui::menu_backing()), position_(position)
    {
        win32::ui::set_menu_backing(this);
    }
    ~PickingMenus() override { win32::ui::set_menu_backing(&previous_); }

    void menu_changed(HMENU) override {}
    void menu_bar_set(HWND, HMENU) override {}
    void popup_opened(HMENU menu, HWND, const win32::ui::PopupPlace &) override
    {
        // Choosing from within the opening call lets the menu finish by itself; otherwise its
        // tracking would wait for input that no one gives.
        win32::ui::deliver_menu_input(menu, position_, win32::ui::MenuInput::chosen);
    }
    void popup_closed(HMENU) override {}
    void popup_hot_item(HMENU, int) override {}

private:
    win32::ui::MenuBacking &previous_;
    UINT position_;
};

TEST_F(ListKit, TheHeadersContextMenuHidesAndShowsAColumn)
{
    CRect heading;
    list.GetHeaderCtrl()->GetItemRect(0, &heading);
    HWND header = list.GetHeaderCtrl()->GetSafeHwnd();
    {
        // Position 2 is the Type column, as the menu lists columns by index. The same pick hides
        // it the first time and shows it again the second.
        PickingMenus pick(2);
        SendMessageA(header, WM_RBUTTONUP, 0, MAKELPARAM(20, 5));
    }
    EXPECT_FALSE(list.IsColumnVisible(2));
    EXPECT_TRUE(told(NM_RCLICK));
    {
        PickingMenus pick(2);
        SendMessageA(header, WM_RBUTTONUP, 0, MAKELPARAM(20, 5));
    }
    EXPECT_TRUE(list.IsColumnVisible(2));
    EXPECT_EQ(list.GetColumnWidth(2), 80);
}

TEST_F(ListKit, RowsAreDrawnWithTheSortColumnTinted)
{
    // Ascending by size puts Zeta.bin in row 0 and alpha.txt in row 1, which is then selected.
    list.SortBy(1, TRUE);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    pump();
    QImage shown = peer(list.GetSafeHwnd()).grab().toImage();
    CRect plain_row, selected_row;
    list.GetItemRect(0, &plain_row, LVIR_BOUNDS);
    list.GetItemRect(1, &selected_row, LVIR_BOUNDS);
    auto colour_at = [&](int x, int y) {
        QColor c = shown.pixelColor(x, y);
        return RGB(c.red(), c.green(), c.blue());
    };
    // Near the top of each cell, clear of its text.
    int plain_y = plain_row.top + 2, selected_y = selected_row.top + 2;
    // With widths 120, 70 and 80, x = 150 falls in Size, which spans 120 to 190, and x = 300 lies
    // past the last column at 270. In the selected row the highlight wins over the tint.
    EXPECT_EQ(colour_at(150, plain_y), list.GetSortTint());
    EXPECT_EQ(colour_at(300, plain_y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(colour_at(150, selected_y), GetSysColor(COLOR_HIGHLIGHT));
    // Were the tint equal to the window colour, the first check could not tell a tinted cell from
    // a plain one.
    EXPECT_NE(list.GetSortTint(), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListKit, ClippedCellsHaveTheirWholeTextAsATip)
{
    // At 30 pixels the name no longer fits, so its cell has something to tell.
    list.SetColumnWidth(0, 30);
    CRect row;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    CString tip;
    EXPECT_TRUE(list.GetCellTip(CPoint(10, row.CenterPoint().y), tip));
    EXPECT_STREQ(tip, "report.doc");
    // The columns now end at 30 + 70 + 80 = 180, so x = 250 is outside every cell; the next point,
    // y = 230, is below the last row.
    EXPECT_FALSE(list.GetCellTip(CPoint(250, row.CenterPoint().y), tip));
    EXPECT_FALSE(list.GetCellTip(CPoint(10, 230), tip));
    EXPECT_NE(list.GetExtendedStyle() & LVS_EX_LABELTIP, 0u);
}

class ListKitState : public OnAMachine {
protected:
    // Setting a registry key sends the profile calls to the registry instead of an INI file.
    ListKitState() : app("Korvana") { app.SetRegistryKey("Korvana Labs"); }

    // One run of the program: a parent and a kit list over the same profile.
    struct Run {
        list_test::RecordingParent parent;
        CListCtrlEx list;
        Run()
        {
            parent.CreateEx(0, nullptr, "Lists", WS_POPUP, 0, 0, 420, 260, nullptr, nullptr);
            list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &parent, list_id);
            fill(list);
        }
        ~Run()
        {
            // Child first, then parent, and the temporary objects last, so that the next run
            // starts without leftovers from this one.
            list.DestroyWindow();
            parent.DestroyWindow();
            CWnd::DeleteTempMap();
        }
    };

    static std::vector<int> order_of(CListCtrl &list)
    {
        std::vector<int> order(3);
        list.GetColumnOrderArray(order.data(), 3);
        return order;
    }

    CWinApp app;
};

TEST_F(ListKitState, TheNextRunComesBackWithTheColumnsAsLeft)
{
    {
        // The inner block ends this run and its windows before the next one is made, so what the
        // next one finds can only have come through the profile.
        Run first;
        // Type is shown first, then Name, then Size.
        int order[3] = {2, 0, 1};
        first.list.SetColumnOrderArray(3, order);
        first.list.SetColumnWidth(0, 150);
        first.list.ShowColumn(1, FALSE);
        first.list.SortBy(2, FALSE);
        ASSERT_TRUE(first.list.SaveState("Lists", "Volumes"));
    }
    Run next;
    ASSERT_TRUE(next.list.LoadState("Lists", "Volumes"));
    EXPECT_EQ(order_of(next.list), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(next.list.GetColumnWidth(0), 150);
    EXPECT_FALSE(next.list.IsColumnVisible(1));
    // Hidden state and width are separate: the column reads 0 here, yet showing it below gives 70.
    EXPECT_EQ(next.list.GetColumnWidth(1), 0);
    EXPECT_EQ(next.list.GetSortColumn(), 2);
    EXPECT_FALSE(next.list.IsSortAscending());
    // Sorted by type from Z to A, the text files first, in the order they were added.
    EXPECT_EQ(names(next.list).front(), "alpha.txt");
    ASSERT_TRUE(next.list.ShowColumn(1, TRUE));
    EXPECT_EQ(next.list.GetColumnWidth(1), 70);
}

TEST_F(ListKitState, DamagedOrForeignBlocksChangeNothing)
{
    Run run;
    std::vector<BYTE> good = run.list.GetStateBlock();
    // A header of 20 bytes and 12 for each of three columns, 56 in all; the offsets below build on
    // this layout.
    ASSERT_EQ(good.size(), 20u + 3 * 12u);
    // Byte offsets into the block: the header's fields, then the columns' records.
    struct Damage {
        const char *what;
        std::size_t at;
        BYTE value;
        std::size_t length;
    };
    // The last two entries write the first byte back unchanged, so length is their only fault: 55
    // bytes and 68 against 56. The width entry hits byte 20 + 12 + 5 = 37, inside the second
    // column's record.
    const Damage damages[] = {
        {"magic", 0, 'X', good.size()},
        {"checksum", 4, 0x55, good.size()},
        {"version", 8, 9, good.size()},
        {"a width", 20 + 12 + 5, 0x80, good.size()},
        {"cut short", 0, good[0], good.size() - 1},
        {"one column more", 0, good[0], good.size() + 12},
    };
    int order[3] = {1, 2, 0};
    // Unlike the order 0, 1, 2 held in the good block, so a refused block that was partly applied
    // would show.
    run.list.SetColumnOrderArray(3, order);
    for (const Damage &damage : damages) {
        std::vector<BYTE> block = good;
        // Resizing comes before the write; bytes added at the end are zero.
        block.resize(damage.length, 0);
        block[damage.at] = damage.value;
        EXPECT_FALSE(run.list.SetStateBlock(block.data(), static_cast<UINT>(block.size()))) << damage.what;
        EXPECT_EQ(order_of(run.list), (std::vector<int>{1, 2, 0})) << damage.what;
    }
    // A block whose checksum is right but whose columns are not a true order is refused too:
    // written to the profile, it is ignored there.
    std::vector<BYTE> twice = good;
    twice[20 + 12] = 0; // the second column's place becomes the first's
    DWORD checksum = 2166136261u;
    // The sum starts at byte 8, past the magic and the checksum field itself, and wraps at 32 bits
    // as DWORD arithmetic does.
    for (std::size_t at = 8; at < twice.size(); ++at)
        checksum = (checksum ^ twice[at]) * 16777619u;
    // Stored only after the record was changed and summed, so the checksum matches and the
    // repeated place is the sole ground for refusal.
    std::memcpy(twice.data() + 4, &checksum, sizeof checksum);
    ASSERT_TRUE(app.WriteProfileBinary("Lists", "Volumes", twice.data(), static_cast<UINT>(twice.size())));
    EXPECT_FALSE(run.list.LoadState("Lists", "Volumes"));
    // An entry that was never written is refused in the same way and leaves the columns alone.
    EXPECT_FALSE(run.list.LoadState("Lists", "Missing"));
    EXPECT_EQ(order_of(run.list), (std::vector<int>{1, 2, 0}));
    // The untouched block is accepted, which shows that the refusals above came from the damage,
    // and the order returns to the one it holds.
    EXPECT_TRUE(run.list.SetStateBlock(good.data(), static_cast<UINT>(good.size())));
    EXPECT_EQ(order_of(run.list), (std::vector<int>{0, 1, 2}));
}

} // namespace
