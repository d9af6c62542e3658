// Data exchange with combo boxes, list boxes, a radio group and numbers, on a dialog made from
// data/Dialogs.rc.
#include <afxwin.h>

#include "SteppedDialog.h"
#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using win32::ui::MessageSink;

constexpr UINT IDD_OPTIONS = 210;
constexpr int IDC_FILESYSTEM = 1101;
constexpr int IDC_CLUSTER = 1102;
constexpr int IDC_DRIVES = 1103;
// DDX_Radio is given the first button of the group and counts from 0, so m_nMode 2 stands for
// IDC_MODE_OUTER.
constexpr int IDC_MODE_NORMAL = 1104;
constexpr int IDC_MODE_OUTER = 1106;
constexpr int IDC_PASSES = 1107;
constexpr int IDC_KEYFILES = 1108;
// The public members are the dialog's values: a test sets them before Create or DoModal and reads
// them after UpdateData(TRUE).
class COptionsDlg : public mfc_test::CSteppedDialog {
public:
    CString m_fileSystem;
    CString m_cluster;
    CString m_drive;
    // The two index members take no part in this class's own exchange; COptionsByIndexDlg uses
    // them. -1 means no selection.
    int m_nClusterIndex = -1;
    int m_nDriveIndex = -1;
    int m_nMode = 0;
    int m_nPasses = 1;
    DWORD m_dwKeyfiles = 0;
    bool exact = false;

    COptionsDlg() : CSteppedDialog(IDD_OPTIONS) {}

    // The result of GetDlgItem is used without a check, so this may be called only while the
    // dialog's window exists, and with the id of a combo box.
    CComboBox &combo(int id) { return *static_cast<CComboBox *>(GetDlgItem(id)); }
    CListBox &drives() { return *static_cast<CListBox *>(GetDlgItem(IDC_DRIVES)); }

protected:
    BOOL OnInitDialog() override
    {
        // The lists are filled before the base call because CDialog::OnInitDialog runs the
        // exchange that selects items in them. Filled afterwards, "4096" would find nothing to
        // select.
        for (const char *name : {"FAT", "NTFS", "exFAT"})
            combo(IDC_FILESYSTEM).AddString(name);
        for (const char *size : {"512", "4096", "Default"})
            combo(IDC_CLUSTER).AddString(size);
        for (const char *drive : {"M:", "N:", "O:"})
            drives().AddString(drive);
        CDialog::OnInitDialog();
        // Comes after the exchange, so the steps meet controls that already show their values.
        StartSteps();
        return TRUE;
    }
    void DoDataExchange(CDataExchange *pDX) override
    {
        // Both forms ignore case, but the exact one wants the whole text: "NT" chooses NTFS only
        // without it.
        if (exact)
            DDX_CBStringExact(pDX, IDC_FILESYSTEM, m_fileSystem);
        else
            DDX_CBString(pDX, IDC_FILESYSTEM, m_fileSystem);
        DDX_CBString(pDX, IDC_CLUSTER, m_cluster);
        DDX_LBString(pDX, IDC_DRIVES, m_drive);
        DDX_Radio(pDX, IDC_MODE_NORMAL, m_nMode);
        DDX_Text(pDX, IDC_PASSES, m_nPasses);
        // Each range check follows the exchange of its own field, since it tests the value just
        // read and a refusal goes back to the control exchanged last. Both limits are allowed, so
        // 35 passes and 36 does not.
        DDV_MinMaxInt(pDX, m_nPasses, 1, 35);
        DDX_Text(pDX, IDC_KEYFILES, m_dwKeyfiles);
        DDV_MinMaxDWord(pDX, m_dwKeyfiles, 0, 8);
    }
};

// The index forms of the same controls, on the same template.
class COptionsByIndexDlg : public COptionsDlg {
protected:
    // Replaces the whole exchange without calling the base, so the text, radio and number members
    // stay as they were.
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_CBIndex(pDX, IDC_CLUSTER, m_nClusterIndex);
        DDX_LBIndex(pDX, IDC_DRIVES, m_nDriveIndex);
    }
};

CString text_of(CWnd &window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

class OptionsExchange : public ::testing::Test {
protected:
    // The sink is one object shared by the whole program, so boxes from an earlier test would
    // otherwise be counted in this one.
    void SetUp() override { MessageSink::instance().clear(); }
    void TearDown() override
    {
        MessageSink::instance().clear();
        CWnd::DeleteTempMap();
    }
};

TEST_F(OptionsExchange, ChoicesGoToTheListsAndComeBack)
{
    COptionsDlg dialog;
    // A prefix in another case is enough: "nt" selects "NTFS", the item at index 1.
    dialog.m_fileSystem = "nt";
    dialog.m_cluster = "4096";
    dialog.m_drive = "N:";
    dialog.m_nMode = 2;
    dialog.m_nPasses = 3;
    dialog.m_dwKeyfiles = 2;
    ASSERT_TRUE(dialog.Create(IDD_OPTIONS));
    EXPECT_EQ(dialog.combo(IDC_FILESYSTEM).GetCurSel(), 1) << "the first item that begins with the value";
    EXPECT_STREQ(text_of(dialog.combo(IDC_FILESYSTEM)), "NTFS");
    EXPECT_EQ(dialog.combo(IDC_CLUSTER).GetCurSel(), 1);
    EXPECT_EQ(dialog.drives().GetCurSel(), 1);
    EXPECT_EQ(dialog.SendDlgItemMessage(IDC_MODE_OUTER, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(dialog.SendDlgItemMessage(IDC_MODE_NORMAL, BM_GETCHECK), BST_UNCHECKED);

    // What a person typed into the edit part counts, item or not.
    dialog.SetDlgItemText(IDC_FILESYSTEM, "ReFS");
    dialog.combo(IDC_CLUSTER).SetCurSel(2);
    dialog.drives().SetCurSel(0);
    // Clears the only checked button, so reading the group back gives -1.
    dialog.SendDlgItemMessage(IDC_MODE_OUTER, BM_SETCHECK, BST_UNCHECKED);
    // Blanks around the number are accepted, and 35 is the upper limit itself.
    dialog.SetDlgItemText(IDC_PASSES, " 35 ");
    dialog.SetDlgItemText(IDC_KEYFILES, "8");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_STREQ(dialog.m_fileSystem, "ReFS");
    EXPECT_STREQ(dialog.m_cluster, "Default");
    EXPECT_STREQ(dialog.m_drive, "M:");
    EXPECT_EQ(dialog.m_nMode, -1) << "no button of the group checked";
    EXPECT_EQ(dialog.m_nPasses, 35);
    EXPECT_EQ(dialog.m_dwKeyfiles, 8u);

    // Taking the selection away must empty m_drive and not leave the "M:" read before.
    dialog.drives().SetCurSel(-1);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_STREQ(dialog.m_drive, "");
    // Neither of the two reads raised a prompt, not even for an empty list selection.
    EXPECT_TRUE(MessageSink::instance().shown().empty());
    dialog.DestroyWindow();
}

TEST_F(OptionsExchange, AValueNoItemMatchesGoesToTheEditPartOrLeavesTheChoice)
{
    struct Case {
        const char *name;
        bool exact;
        const char *value;
        // The index of the selected item; -1 means that none was selected and the text stands in
        // the edit part alone.
        int chosen;
        const char *shown;
    };
    const Case cases[] = {
        {"a prefix chooses", false, "ex", 2, "exFAT"},
        {"exactly, case aside", true, "ntfs", 1, "NTFS"},
        {"exactly, a prefix is not enough", true, "NT", -1, "NT"},
        {"no item at all", false, "UDF", -1, "UDF"},
    };
    for (const Case &one : cases) {
        COptionsDlg dialog;
        dialog.exact = one.exact;
        dialog.m_fileSystem = one.value;
        // Neither this nor the drive below matches an item, and both controls have no edit part to
        // show the text, so they stay without a selection.
        dialog.m_cluster = "none such";
        dialog.m_drive = "Z:";
        ASSERT_TRUE(dialog.Create(IDD_OPTIONS)) << one.name;
        EXPECT_EQ(dialog.combo(IDC_FILESYSTEM).GetCurSel(), one.chosen) << one.name;
        EXPECT_STREQ(text_of(dialog.combo(IDC_FILESYSTEM)), one.shown) << one.name;
        EXPECT_EQ(dialog.combo(IDC_CLUSTER).GetCurSel(), -1) << one.name << ": a drop-down list keeps its choice";
        EXPECT_EQ(dialog.drives().GetCurSel(), -1) << one.name;
        dialog.DestroyWindow();
    }
}

TEST_F(OptionsExchange, TheIndexFormsChooseAndTakeByPosition)
{
    COptionsByIndexDlg dialog;
    dialog.m_nClusterIndex = 2;
    dialog.m_nDriveIndex = 1;
    ASSERT_TRUE(dialog.Create(IDD_OPTIONS));
    EXPECT_EQ(dialog.combo(IDC_CLUSTER).GetCurSel(), 2);
    EXPECT_EQ(dialog.drives().GetCurSel(), 1);
    // Having no selection is also a position to read back, as -1.
    dialog.combo(IDC_CLUSTER).SetCurSel(-1);
    dialog.drives().SetCurSel(2);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_nClusterIndex, -1);
    EXPECT_EQ(dialog.m_nDriveIndex, 2);
    dialog.DestroyWindow();
}

TEST_F(OptionsExchange, ANumberThatIsNoneKeepsTheDialogOpenWithTheFrameworksPrompt)
{
    struct Case {
        const char *name;
        int field;
        const char *typed;
        const char *prompt;
    };
    // 99999999999 does not fit an int, whose largest value is 2147483647, and gets the same prompt
    // as letters. A number that can be read but lies outside the limits gets the prompt of the
    // range check instead.
    const Case cases[] = {
        {"letters for an int", IDC_PASSES, "three", "Please enter an integer."},
        {"beyond an int", IDC_PASSES, "99999999999", "Please enter an integer."},
        {"an int out of its range", IDC_PASSES, "36", "Please enter an integer between 1 and 35."},
        {"below zero for a DWORD", IDC_KEYFILES, "-1", "Please enter a positive integer."},
        {"a fraction for a DWORD", IDC_KEYFILES, "1.5", "Please enter a positive integer."},
        {"a DWORD out of its range", IDC_KEYFILES, "9", "Please enter an integer between 0 and 8."},
    };
    for (const Case &one : cases) {
        MessageSink::instance().clear();
        COptionsDlg dialog;
        HWND focus_after_refusal = nullptr;
        bool open_after_refusal = false;
        // The steps play the user inside DoModal: type the bad value, press OK, look at the dialog
        // after the refusal, type a good value and press OK again. The second OK has to succeed,
        // or DoModal would not return.
        dialog.steps = {
            [&](CDialog &d) { d.SetDlgItemText(one.field, one.typed); },
            [](CDialog &d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)); },
            [&](CDialog &d) {
                open_after_refusal = ::IsWindow(d.m_hWnd) != FALSE;
                focus_after_refusal = ::GetFocus();
                // 4 lies within both ranges, 1 to 35 and 0 to 8, so it mends whichever field the
                // case spoiled.
                d.SetDlgItemText(one.field, "4");
            },
            [](CDialog &d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)); },
        };
        HWND field = nullptr;
        // Put in front of the other steps, because the control's handle can be fetched only while
        // the dialog is open. After DoModal it serves for comparison only.
        dialog.steps.insert(dialog.steps.begin(), [&](CDialog &d) { field = ::GetDlgItem(d.m_hWnd, one.field); });
        EXPECT_EQ(dialog.DoModal(), IDOK) << one.name;
        auto shown = MessageSink::instance().shown();
        // One box for two presses of OK: the corrected value raised no prompt.
        ASSERT_EQ(shown.size(), 1u) << one.name;
        EXPECT_EQ(shown[0].text, one.prompt) << one.name;
        EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION)) << one.name;
        EXPECT_TRUE(open_after_refusal) << one.name;
        EXPECT_EQ(focus_after_refusal, field) << one.name;
    }
}

} // namespace
