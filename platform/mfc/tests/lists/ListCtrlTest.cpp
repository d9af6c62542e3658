// CListCtrl and CHeaderCtrl over the list view's messages, with owner drawing reflected from
// the parent to the control's object.
#include "ListFixture.h"

namespace {

// Registered during static initialization, so the Qt backing is in place before a fixture creates
// its first window.
const auto *const qt_backing = ::testing::AddGlobalTestEnvironment(new list_test::QtBackingEnvironment);

using list_test::ListTest;

class DrawnList : public CListCtrl {
public:
    std::vector<UINT> drawn;
    UINT measured_height = 0;

    // The parent is the window that receives WM_DRAWITEM and WM_MEASUREITEM; reflection brings
    // them back to these overrides.
    void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(item->itemID); }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override
    {
        item->itemHeight = 24;
        measured_height = item->itemHeight;
    }
};

TEST_F(ListTest, ListCtrlWrapsItemsColumnsAndTheSelection)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 11));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    for (int i = 0; i < 3; ++i) {
        CString name;
        name.Format("volume%d", i);
        ASSERT_EQ(list.InsertItem(i, name), i);
        ASSERT_TRUE(list.SetItemText(i, 1, "42"));
        ASSERT_TRUE(list.SetItemData(i, 100 + i));
    }
    EXPECT_STREQ(list.GetItemText(1, 0), "volume1");
    EXPECT_STREQ(list.GetItemText(2, 1), "42");
    // Only rows 0 to 2 exist; a row out of range gives empty text.
    EXPECT_STREQ(list.GetItemText(7, 0), "");
    EXPECT_EQ(list.GetItemData(2), 102u);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem moves the position on by reference and leaves it null after the last
    // selected row, which ends the loop.
    for (POSITION at = list.GetFirstSelectedItemPosition(); at;)
        selected.push_back(list.GetNextSelectedItem(at));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    CRect row;
    ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(row.CenterPoint(), &flags), 1);
    EXPECT_NE(flags & LVHT_ONITEM, 0u);
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, cell));
    // The second column's cells begin where the first one's 120 pixels end.
    EXPECT_EQ(cell.left, 120);
    // Each entry names the column shown at that place, so Size comes first; the column indexes
    // themselves stay as they were.
    int order[2] = {1, 0};
    ASSERT_TRUE(list.SetColumnOrderArray(2, order));
    int read[2] = {};
    ASSERT_TRUE(list.GetColumnOrderArray(read));
    EXPECT_EQ(read[0], 1);

    // A list lets its image lists go with it unless they are shared.
    CImageList images;
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    list.DestroyWindow();
    int cx = 0, cy = 0;
    // The list view has already destroyed this image list. Detach hands over the dead handle for
    // the query and keeps the destructor from destroying it again.
    EXPECT_FALSE(ImageList_GetIconSize(images.Detach(), &cx, &cy));

    CListCtrl sharing;
    // With LVS_SHAREIMAGELISTS the control leaves the image list alone, so kept stays its owner.
    ASSERT_TRUE(sharing.Create(WS_CHILD | LVS_REPORT | LVS_SHAREIMAGELISTS, CRect(0, 0, 100, 100), &parent, 13));
    CImageList kept;
    kept.Create(16, 16, ILC_COLOR32, 1, 1);
    sharing.SetImageList(&kept, LVSIL_SMALL);
    sharing.DestroyWindow();
    EXPECT_TRUE(ImageList_GetIconSize(kept, &cx, &cy));
}

TEST_F(ListTest, OwnerDrawingIsReflectedToTheList)
{
    DrawnList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &parent, 12));
    // With LVS_OWNERDRAWFIXED the height is asked for while the window is being created, before
    // there are rows.
    EXPECT_EQ(list.measured_height, 24u);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertItem(0, "one");
    list.InsertItem(1, "two");
    pump();
    // Drops what was drawn while the list was being filled, so the record holds just the one full
    // paint that grab asks for.
    list.drawn.clear();
    peer(list.GetSafeHwnd()).grab();
    EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1}));
    CRect row;
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    EXPECT_EQ(row.Height(), 24);
}

} // namespace
