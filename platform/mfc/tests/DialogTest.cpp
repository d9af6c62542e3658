/*
 * Runs a password dialog built from a resource template, both modal and modeless, and checks when
 * its members and controls are exchanged. DoModal does not return until the dialog ends, so a test
 * queues its actions in steps beforehand and OnInitDialog starts them once the controls are
 * filled. OK takes the values back through DoDataExchange and its checks, Cancel does not, and the
 * tests look at the members after the dialog has gone.
 */
#include <afxwin.h>

#include "SteppedDialog.h"
#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using win32::ui::MessageSink;

// The ids of data/Dialogs.rc.
constexpr UINT IDD_PASSWORD = 200;
constexpr int IDC_PASSWORD = 1001;
constexpr int IDC_CACHE = 1002;
constexpr int IDC_SIZE = 1003;

class CPasswordDlg : public mfc_test::CSteppedDialog {
public:
    CString m_password;
    int m_bCache = BST_UNCHECKED;
    int m_nSize = 0;
    bool initialised_with_controls = false;
    // The password field's text as OnInitDialog found it, which shows whether the members had
    // reached the controls by then.
    CString seen_at_start;

    CPasswordDlg() : CSteppedDialog(IDD_PASSWORD) {}

protected:
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Text(pDX, IDC_PASSWORD, m_password);
        DDV_MaxChars(pDX, m_password, 64);
        DDX_Text(pDX, IDC_SIZE, m_nSize);
        DDV_MinMaxInt(pDX, m_nSize, 1, 10);
        // Comes after both checks, so a refused password or size ends the exchange before the
        // check box is read.
        DDX_Check(pDX, IDC_CACHE, m_bCache);
    }
    BOOL OnInitDialog() override
    {
        // The base class runs the first exchange from members to controls, so it must come before
        // the field is read and before the steps start.
        CDialog::OnInitDialog();
        initialised_with_controls = GetDlgItem(IDC_PASSWORD) != nullptr;
        GetDlgItem(IDC_PASSWORD)->GetWindowText(seen_at_start);
        StartSteps();
        return TRUE;
    }
};

void type(CDialog &dialog, int id, const char *text)
{
    dialog.SetDlgItemText(id, text);
}

// Sends what a clicked button sends its parent: the id in the low word, BN_CLICKED in the high
// word and the button's handle in lParam.
void press(CDialog &dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, id)));
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { MessageSink::instance().clear(); }
    void TearDown() override
    {
        MessageSink::instance().clear();
        CWnd::DeleteTempMap();
    }
};

TEST_F(Dialogs, AModalDialogShowsItsMembersAndTakesBackWhatWasTypedOnOK)
{
    CPasswordDlg dialog;
    dialog.m_password = "old";
    dialog.m_nSize = 3;
    dialog.steps = {
        [](CDialog &d) { type(d, IDC_PASSWORD, "correct horse"); },
        [](CDialog &d) { type(d, IDC_SIZE, "7"); },
        [](CDialog &d) { ::SendMessageA(::GetDlgItem(d.m_hWnd, IDC_CACHE), BM_CLICK, 0, 0); },
        [](CDialog &d) { press(d, IDOK); },
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.initialised_with_controls);
    EXPECT_STREQ(dialog.seen_at_start, "old");
    EXPECT_STREQ(dialog.m_password, "correct horse");
    EXPECT_EQ(dialog.m_nSize, 7);
    EXPECT_EQ(dialog.m_bCache, BST_CHECKED);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// Cancel ends the dialog without an exchange, so the typed text is lost with the controls.
TEST_F(Dialogs, CancelLeavesTheMembersAsTheyWere)
{
    CPasswordDlg dialog;
    dialog.m_password = "kept";
    dialog.m_nSize = 2;
    dialog.steps = {
        [](CDialog &d) { type(d, IDC_PASSWORD, "thrown away"); },
        [](CDialog &d) { press(d, IDCANCEL); },
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.m_password, "kept");
}

// The first OK is refused because 11 is above the limit of 10, and the dialog stays open, so the
// third step still runs. It records the focus and types 10, which the second OK accepts.
TEST_F(Dialogs, ARefusedValueKeepsTheDialogOpenWithTheFocusOnIt)
{
    CPasswordDlg dialog;
    dialog.m_nSize = 5;
    HWND focus_after_refusal = nullptr;
    HWND size_field = nullptr;
    dialog.steps = {
        [](CDialog &d) { type(d, IDC_SIZE, "11"); },
        [](CDialog &d) { press(d, IDOK); },
        [&](CDialog &d) {
            focus_after_refusal = ::GetFocus();
            size_field = ::GetDlgItem(d.m_hWnd, IDC_SIZE);
            type(d, IDC_SIZE, "10");
        },
        [](CDialog &d) { press(d, IDOK); },
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    auto shown = MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Please enter an integer between 1 and 10.");
    EXPECT_EQ(focus_after_refusal, size_field);
    EXPECT_EQ(dialog.m_nSize, 10);
}

// Create returns with the window up and OnInitDialog done, unlike DoModal. The dialog object is a
// local variable and outlives its window, so m_hWnd can still be read after DestroyWindow.
TEST_F(Dialogs, AModelessDialogLivesUntilItsWindowIsDestroyed)
{
    CPasswordDlg dialog;
    dialog.m_password = "shown";
    ASSERT_TRUE(dialog.Create(IDD_PASSWORD));
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    CString title;
    dialog.GetWindowText(title);
    EXPECT_STREQ(title, "Enter Password");
    EXPECT_STREQ(dialog.seen_at_start, "shown");
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_SIZE));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, IDC_SIZE));
    // Follows the tab order of the template, where the check box comes after the size field.
    dialog.NextDlgCtrl();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, IDC_CACHE));
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

} // namespace
