/*
 * Exercises the wrappers of the basic controls against real child windows: edit, static, list box,
 * combo box, progress bar and spin button. The fixture makes one popup parent for each test, and
 * the test creates its control in it, changes it through the wrapper and reads the state back.
 * Many calls answer with a previous value or a remaining count, so the order of the steps decides
 * the expected numbers. Calls with a bad index or an unsuitable style are checked for their
 * failure result too.
 */
#include <afxwin.h>

#include <cstring>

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
    // Positions count characters from 0 and the end is exclusive: 7 to 13 covers the six letters
    // of "volume", which ReplaceSel then swaps for "disk".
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
    // The list has no sorting style, so added strings stay in order, and inserting at 1 moves "E:"
    // to index 2, where its data is set next.
    EXPECT_EQ(list.InsertString(1, "D:"), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_NE(list.SetItemData(2, 0xE), LB_ERR);
    EXPECT_EQ(list.GetItemData(2), 0xEu);
    // The search ignores case, and -1 starts it at the first item.
    EXPECT_EQ(list.FindStringExact(-1, "d:"), 1);
    list.SetCurSel(2);
    EXPECT_EQ(list.GetCurSel(), 2);
    CString text;
    list.GetText(list.GetCurSel(), text);
    EXPECT_STREQ(text, "E:");
    // An index past the end must empty the string, which still holds "E:" from the call before.
    list.GetText(9, text);
    EXPECT_STREQ(text, "");
    // The answer is how many items remain, not the index removed.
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
    // Created without a number, a static gets 0xFFFF, the low 16 bits of -1.
    EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
}

// A dialog's title is set in a bold face of its own, read back to be changed.
TEST_F(Controls, AStaticKeepsTheFontItIsGiven)
{
    CStatic title;
    ASSERT_TRUE(title.Create("Mount Volume", WS_VISIBLE | SS_LEFT, CRect(0, 0, 200, 20), &parent, 1006));
    // Null means that no font has been set and the control draws with the system's.
    EXPECT_EQ(title.GetFont(), nullptr);
    LOGFONTA face{};
    face.lfHeight = 13;
    face.lfWeight = FW_BOLD;
    std::strcpy(face.lfFaceName, "Tahoma");
    CFont bold;
    ASSERT_TRUE(bold.CreateFontIndirect(&face));
    title.SetFont(bold);
    ASSERT_EQ(title.GetFont(), static_cast<HFONT>(bold.m_hObject));
    LOGFONTA kept{};
    // Reading the weight back through the handle shows that it leads to the bold face just made.
    ASSERT_TRUE(CFont::FromHandle(title.GetFont())->GetLogFont(&kept));
    EXPECT_EQ(kept.lfWeight, FW_BOLD);
    // The control uses the font without owning it. The font object is declared later and so
    // destroyed first, hence the window goes before it.
    title.DestroyWindow();
}

// The items end up as FAT, FAT32 and NTFS. Their shared beginnings tell a prefix search from an
// exact one, and both ignore case.
TEST_F(Controls, AComboBoxKeepsItsItemsTheirDataTheChoiceAndTheEditPart)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 100, 120), &parent, 403));
    EXPECT_TRUE(combo.IsKindOf(RUNTIME_CLASS(CComboBox)));
    EXPECT_EQ(combo.AddString("FAT"), 0);
    EXPECT_EQ(combo.AddString("NTFS"), 1);
    EXPECT_EQ(combo.InsertString(1, "FAT32"), 1);
    EXPECT_EQ(combo.GetCount(), 3);
    int cookie = 0;
    EXPECT_NE(combo.SetItemDataPtr(2, &cookie), CB_ERR);
    EXPECT_EQ(combo.GetItemDataPtr(2), &cookie);
    EXPECT_NE(combo.SetItemData(0, 12), CB_ERR);
    EXPECT_EQ(combo.GetItemData(0), 12u);

    EXPECT_EQ(combo.FindString(-1, "fat"), 0);
    EXPECT_EQ(combo.FindString(0, "fat"), 1) << "the search starts after the item named";
    EXPECT_EQ(combo.FindStringExact(-1, "fat32"), 1);
    // "FAT3" begins "FAT32" but equals no item, so the exact search fails.
    EXPECT_EQ(combo.FindStringExact(-1, "FAT3"), CB_ERR);
    EXPECT_EQ(combo.SelectString(-1, "nt"), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.SelectString(-1, "UDF"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 2) << "a failed search leaves the choice";
    CString text;
    combo.GetLBText(1, text);
    EXPECT_STREQ(text, "FAT32");
    char buffer[16] = {};
    // The length returned leaves out the terminating null: 4 for "NTFS".
    EXPECT_EQ(combo.GetLBText(2, buffer), 4);
    EXPECT_STREQ(buffer, "NTFS");
    EXPECT_EQ(combo.GetLBTextLen(9), CB_ERR);
    combo.GetLBText(9, text);
    EXPECT_STREQ(text, "");

    // Five characters is just the length of "exFAT", set next.
    EXPECT_TRUE(combo.LimitText(5));
    combo.SetWindowText("exFAT");
    EXPECT_TRUE(combo.SetEditSel(2, 5));
    // The start is packed in the low word and the end in the high word.
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(2, 5)));
    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());

    EXPECT_EQ(combo.DeleteString(0), 2);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

// The drop-down list style shows the choice without an edit control, so calls meant for that part
// report failure even though an item exists.
TEST_F(Controls, ADropDownListHasNoEditPartToLimitOrSelect)
{
    CComboBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 120), &parent, 404));
    list.AddString("512");
    EXPECT_FALSE(list.LimitText(3));
    EXPECT_FALSE(list.SetEditSel(0, 1));
}

TEST_F(Controls, AProgressBarMovesWithinItsRangeAndAnswersWithThePositionBefore)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 405));
    // Both limits need the 32-bit form: 100000 does not fit in 16 bits.
    progress.SetRange32(-50, 100000);
    int lower = 0, upper = 0;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, -50);
    EXPECT_EQ(upper, 100000);
    progress.SetRange(0, 200);
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 200);
    // SetPos, OffsetPos and StepIt answer with the position before the move: 0, then 50 on the way
    // to 75, then 75 on the way to 105. SetStep likewise returns the old step, 10 by default.
    EXPECT_EQ(progress.SetPos(50), 0);
    EXPECT_EQ(progress.OffsetPos(25), 50);
    EXPECT_EQ(progress.GetPos(), 75);
    EXPECT_EQ(progress.SetStep(30), 10);
    EXPECT_EQ(progress.StepIt(), 75);
    EXPECT_EQ(progress.GetPos(), 105);
    progress.SetPos(500);
    EXPECT_EQ(progress.GetPos(), 200) << "a position beyond the range stops at its end";
}

TEST_F(Controls, ASpinButtonKeepsItsRangePositionAndBuddy)
{
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 406));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the spin button write its position into the buddy's text and read it
    // back from there, which the checks on "7" and "x" rely on.
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, CRect(60, 0, 75, 20), &parent, 407));
    EXPECT_EQ(spin.SetBuddy(&buddy), nullptr);
    EXPECT_EQ(spin.GetBuddy()->m_hWnd, buddy.m_hWnd);

    spin.SetRange(1, 35);
    int lower = 0, upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 35);
    spin.SetPos(9);
    EXPECT_EQ(spin.SetPos(7), 9);
    // GetPos packs two answers: the position in the low word and an error mark in the high word.
    EXPECT_EQ(LOWORD(spin.GetPos()), 7);
    CString shown;
    buddy.GetWindowText(shown);
    EXPECT_STREQ(shown, "7") << "the buddy shows the position";
    buddy.SetWindowText("x");
    EXPECT_NE(HIWORD(spin.GetPos()), 0) << "the buddy's text is no number";

    spin.SetRange32(-100000, 100000);
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, -100000);
    EXPECT_EQ(upper, 100000);
    // -70000 is beyond 16 bits, so a position cut short on the way would not compare equal.
    // Setting it also replaces the buddy's "x" with a number again.
    spin.SetPos32(-70000);
    // Starts as TRUE so that GetPos32 has to clear it to report success.
    BOOL error = TRUE;
    EXPECT_EQ(spin.GetPos32(&error), -70000);
    EXPECT_FALSE(error);
}

} // namespace
