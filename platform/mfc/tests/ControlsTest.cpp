#include <afxwin.h>

#include <gtest/gtest.h>

namespace {

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Controls", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }

    CWnd parent;
};

TEST_F(Controls, AnEditsTextLimitAndSelectionGoThroughItsMessages)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 401));
    EXPECT_TRUE(edit.IsKindOf(RUNTIME_CLASS(CEdit)));
    edit.SetLimitText(64);
    EXPECT_EQ(edit.GetLimitText(), 64u);
    edit.SetWindowText("secret volume");
    edit.SetSel(7, 13);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 13);
    edit.ReplaceSel("disk");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "secret disk");
}

TEST_F(Controls, AListBoxKeepsItsItemsTheirDataAndTheSelection)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 30, 100, 130), &parent, 402));
    EXPECT_EQ(list.AddString("C:"), 0);
    EXPECT_EQ(list.AddString("E:"), 1);
    EXPECT_EQ(list.InsertString(1, "D:"), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_NE(list.SetItemData(2, 0xE), LB_ERR);
    EXPECT_EQ(list.GetItemData(2), 0xEu);
    EXPECT_EQ(list.FindStringExact(-1, "d:"), 1);
    list.SetCurSel(2);
    EXPECT_EQ(list.GetCurSel(), 2);
    CString text;
    list.GetText(list.GetCurSel(), text);
    EXPECT_STREQ(text, "E:");
    list.GetText(9, text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(list.DeleteString(0), 2);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(Controls, AStaticShowsItsText)
{
    CStatic label;
    ASSERT_TRUE(label.Create("&Password:", WS_VISIBLE | SS_LEFT, CRect(0, 140, 100, 160), &parent));
    CString text;
    label.GetWindowText(text);
    EXPECT_STREQ(text, "&Password:");
    EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
}

} // namespace
