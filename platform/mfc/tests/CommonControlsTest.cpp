// The tree, extended combo, animation and tool tip classes over their controls, with a
// parent whose message map answers the tree's notifications.
#include <afxcmn.h>

#include "win32/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDC_TREE = 501;
constexpr UINT IDC_DRIVES = 502;
constexpr UINT IDC_BUSY = 503;
// The number of the animation resource that the playing test opens.
constexpr int sweep_clip = 1;

// Refuses to expand an item whose data is zero, and keeps what it heard.
class CTreeParent : public CWnd {
public:
    std::vector<std::string> heard;

protected:
    afx_msg void OnItemExpanding(NMHDR *pNMHDR, LRESULT *pResult)
    {
        auto *change = reinterpret_cast<NMTREEVIEWA *>(pNMHDR);
        // The item's data names it in the record, so the tests can tell items apart without their
        // handles.
        heard.push_back("expanding " + std::to_string(change->itemNew.lParam));
        *pResult = change->itemNew.lParam == 0;
    }
    // The result is left alone because a selection that has already changed cannot be refused.
    afx_msg void OnSelChanged(NMHDR *pNMHDR, LRESULT *)
    {
        heard.push_back("selected " + std::to_string(reinterpret_cast<NMTREEVIEWA *>(pNMHDR)->itemNew.lParam));
    }
    DECLARE_MESSAGE_MAP()
};

// The entries match on both the code and the control's number, so the tree must be created with
// IDC_TREE to be heard.
BEGIN_MESSAGE_MAP(CTreeParent, CWnd)
ON_NOTIFY(TVN_ITEMEXPANDINGA, IDC_TREE, OnItemExpanding)
ON_NOTIFY(TVN_SELCHANGEDA, IDC_TREE, OnSelChanged)
END_MESSAGE_MAP()

class CommonControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test clock goes in before any window exists and comes out after the last is
        // destroyed, so timers run on one clock throughout.
        win32::set_clock(&clock);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Common controls", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
        win32::set_clock(nullptr);
    }

    // Moves time in steps of 10 ms and empties the queue after each, so that a timer falling due
    // is handled before time goes on. The span is rounded up to a whole step: 95 would pass 100
    // ms.
    void wait(DWORD milliseconds)
    {
        for (DWORD passed = 0; passed < milliseconds; passed += 10) {
            clock.advance(10);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
        }
    }

    win32::TestClock clock{1000};
    CTreeParent parent;
};

// Two root items, each with a child, differ in their data: the first keeps 0 and is refused
// expansion by the parent, the second is given 7 and allowed.
TEST_F(CommonControls, TreeCtrlBuildsItemsAndTheParentsMapAnswersItsNotifications)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 160), &parent, IDC_TREE));
    EXPECT_TRUE(tree.IsKindOf(RUNTIME_CLASS(CTreeCtrl)));
    HTREEITEM locked = tree.InsertItem("Locked", 1, 2);
    HTREEITEM open = tree.InsertItem("Open");
    HTREEITEM inside = tree.InsertItem("inside", locked);
    tree.InsertItem("inside too", open);
    tree.SetItemData(open, 7);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetRootItem(), locked);
    EXPECT_EQ(tree.GetNextSiblingItem(locked), open);
    EXPECT_EQ(tree.GetParentItem(inside), locked);
    EXPECT_STREQ(tree.GetItemText(inside), "inside");
    EXPECT_TRUE(tree.SetItemText(inside, "renamed"));
    EXPECT_STREQ(tree.GetItemText(inside), "renamed");
    int image = 0, selected = 0;
    EXPECT_TRUE(tree.GetItemImage(locked, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(tree.ItemHasChildren(locked));
    EXPECT_FALSE(tree.ItemHasChildren(inside));

    // The parent's nonzero result makes Expand fail, yet the request is still recorded as the
    // first entry in heard.
    EXPECT_FALSE(tree.Expand(locked, TVE_EXPAND));
    EXPECT_TRUE(tree.Expand(open, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemState(open, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
    EXPECT_TRUE(tree.SelectItem(open));
    EXPECT_EQ(tree.GetSelectedItem(), open);
    EXPECT_EQ(parent.heard, (std::vector<std::string>{"expanding 0", "expanding 7", "selected 7"}));

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    // SetImageList returns the list that was there before, and none was.
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    ASSERT_NE(tree.GetImageList(TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL)->GetSafeHandle(), images.GetSafeHandle());

    CRect label;
    // TRUE asks for the rectangle of the text alone. A point just inside it hits the label, and
    // one 5 pixels to its left falls on the item's picture, which needs the image list set above.
    ASSERT_TRUE(tree.GetItemRect(open, &label, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(label.left + 1, label.top + 1), &flags), open);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    EXPECT_EQ(tree.HitTest(CPoint(label.left - 5, label.top + 1), &flags), open);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMICON));
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

// The control wraps an ordinary combo box as its child, and both are reached here: items go
// through the outer one, while the inner one is checked for its parent.
TEST_F(CommonControls, ComboBoxExKeepsItemsBesideItsInnerComboBox)
{
    CComboBoxEx drives;
    ASSERT_TRUE(drives.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 150, 100), &parent, IDC_DRIVES));
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
    // An index of -1 appends, and the call answers with the index given, here 0.
    item.iItem = -1;
    item.pszText = const_cast<LPSTR>("K:");
    item.iImage = 3;
    item.lParam = 0x4B;
    EXPECT_EQ(drives.InsertItem(&item), 0);
    ASSERT_NE(drives.GetComboBoxCtrl(), nullptr);
    EXPECT_EQ(drives.GetComboBoxCtrl()->GetParent()->GetSafeHwnd(), drives.GetSafeHwnd());
    EXPECT_EQ(drives.GetItemData(0), 0x4Bu);
    EXPECT_EQ(drives.SetCurSel(0), 0);
    // A fresh structure asking for the image alone shows that the 3 comes from the control and not
    // from the item filled in above.
    COMBOBOXEXITEMA read{};
    read.mask = CBEIF_IMAGE;
    read.iItem = 0;
    ASSERT_TRUE(drives.GetItem(&read));
    EXPECT_EQ(read.iImage, 3);
    // The result is the number of items left, so 0 means success here.
    EXPECT_EQ(drives.DeleteItem(0), 0);
    EXPECT_EQ(drives.GetCount(), 0);
}

TEST_F(CommonControls, AnimateCtrlPlaysAClipOfTheResourceModule)
{
    CAnimateCtrl busy;
    ASSERT_TRUE(busy.Create(WS_VISIBLE | ACS_CENTER, CRect(0, 0, 40, 40), &parent, IDC_BUSY));
    // With no clip open there is nothing to play. Once one is, -1 as the last frame means the
    // clip's end, and the final 1 plays it once.
    EXPECT_FALSE(busy.Play(0, static_cast<UINT>(-1), 1));
    ASSERT_TRUE(busy.Open(sweep_clip));
    EXPECT_TRUE(busy.Play(0, static_cast<UINT>(-1), 1));
    EXPECT_TRUE(busy.IsPlaying());
    // Long enough on the test clock for a single pass to finish by itself.
    wait(400);
    EXPECT_FALSE(busy.IsPlaying());
    EXPECT_TRUE(busy.Seek(2));
    EXPECT_FALSE(busy.IsPlaying());
    // A repeat count of -1 plays without end, so Stop is what ends this one.
    EXPECT_TRUE(busy.Play(0, 3, static_cast<UINT>(-1)));
    EXPECT_TRUE(busy.Stop());
    EXPECT_FALSE(busy.IsPlaying());
    EXPECT_TRUE(busy.Close());
    EXPECT_FALSE(busy.Seek(0));
}

// A tip is shown in two steps: a relayed mouse move over a tool starts the delay, and the timer
// shows the tip when the clock has passed it. The first tool is a whole window, the second a
// rectangle of the parent known by the number 1.
TEST_F(CommonControls, ToolTipCtrlShowsAWindowsTipFromRelayedMouseMoves)
{
    CButton button;
    ASSERT_TRUE(button.Create("Mount", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &parent, 504));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&parent));
    ASSERT_TRUE(tips.AddTool(&button, "Mount the selected volume"));
    ASSERT_TRUE(tips.AddTool(&parent, "Free space", CRect(100, 100, 200, 150), 1));
    EXPECT_EQ(tips.GetToolCount(), 2);
    // The later waits of 100 ms match this delay exactly.
    tips.SetDelayTime(TTDT_INITIAL, 100);
    EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 100);

    MSG moved{};
    moved.hwnd = button.GetSafeHwnd();
    moved.message = WM_MOUSEMOVE;
    // The point is in the button's own client coordinates, well inside its 80 by 30 area.
    moved.lParam = MAKELPARAM(5, 5);
    tips.RelayEvent(&moved);
    wait(100);
    EXPECT_TRUE(tips.IsWindowVisible());
    CString shown;
    tips.GetWindowText(shown);
    EXPECT_STREQ(shown, "Mount the selected volume");

    tips.UpdateTipText("Mount it now", &button);
    CString text;
    tips.GetText(text, &button);
    EXPECT_STREQ(text, "Mount it now");
    // Turning the tips off also hides the one on show, so the next tool starts from a hidden tip.
    tips.Activate(FALSE);
    EXPECT_FALSE(tips.IsWindowVisible());

    tips.Activate(TRUE);
    moved.hwnd = parent.GetSafeHwnd();
    // Now relative to the parent, (150, 120) lies within the second tool's rectangle, 100 to 200
    // across and 100 to 150 down.
    moved.lParam = MAKELPARAM(150, 120);
    tips.RelayEvent(&moved);
    wait(100);
    tips.GetWindowText(shown);
    EXPECT_STREQ(shown, "Free space");
    // Removing the tool whose tip is showing must take the tip away too, and leaves the button's
    // tool in place.
    tips.DelTool(&parent, 1);
    EXPECT_EQ(tips.GetToolCount(), 1);
    EXPECT_FALSE(tips.IsWindowVisible());
    tips.DestroyWindow();
}

} // namespace
