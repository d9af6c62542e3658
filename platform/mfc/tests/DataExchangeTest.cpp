#include <afxwin.h>

#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

namespace {

using win32::ui::MessageSink;

constexpr int IDC_PASSWORD = 101;
constexpr int IDC_SIZE = 102;
constexpr int IDC_READ_ONLY = 103;
constexpr int IDC_CLUSTER = 104;

// A check box's state as a button answers for it.
class CCheckStandIn : public CWnd {
    int state_ = BST_UNCHECKED;

protected:
    afx_msg LRESULT OnGetCheck(WPARAM, LPARAM) { return state_; }
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM)
    {
        state_ = static_cast<int>(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// DDX_Check reads a control with BM_GETCHECK and sets it with BM_SETCHECK, so answering these two
// messages is enough to pass for a check box.
BEGIN_MESSAGE_MAP(CCheckStandIn, CWnd)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
END_MESSAGE_MAP()

class CVolumeForm : public CWnd {
public:
    CString m_password;
    int m_nSize = 0;
    int m_bReadOnly = 0;
    UINT m_nCluster = 0;
    CWnd m_passwordControl;

protected:
    void DoDataExchange(CDataExchange *pDX) override
    {
        // The first exchange subclasses the field and ties it to m_passwordControl; later
        // exchanges find it already attached.
        DDX_Control(pDX, IDC_PASSWORD, m_passwordControl);
        DDX_Text(pDX, IDC_PASSWORD, m_password);
        // A DDV check puts the focus on the control of the DDX call before it, so it must directly
        // follow the exchange of its own value.
        DDV_MaxChars(pDX, m_password, 8);
        DDX_Text(pDX, IDC_SIZE, m_nSize);
        DDV_MinMaxInt(pDX, m_nSize, 1, 100);
        DDX_Check(pDX, IDC_READ_ONLY, m_bReadOnly);
        DDX_Text(pDX, IDC_CLUSTER, m_nCluster);
    }
};

class DataExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(form.CreateEx(0, nullptr, "Volume", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        // Text fields of a class of their own: windows the framework knows nothing of until
        // DDX_Control subclasses one.
        static ATOM field_class = [] {
            // A class name can be registered once per process, while SetUp runs for each test; the
            // static keeps the result of the single registration.
            WNDCLASSA field{};
            field.lpfnWndProc = DefWindowProcA;
            field.lpszClassName = "KorvanaMfcTestField";
            return RegisterClassA(&field);
        }();
        ASSERT_NE(field_class, 0);
        for (int id : {IDC_PASSWORD, IDC_SIZE, IDC_CLUSTER})
            ASSERT_TRUE(::CreateWindowExA(0, "KorvanaMfcTestField", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                          form.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                          nullptr));
        ASSERT_TRUE(check.Create(nullptr, "", WS_VISIBLE, CRect(0, 30, 50, 50), &form, IDC_READ_ONLY));
        MessageSink::instance().clear();
    }
    void TearDown() override
    {
        // Destroying the form takes its child windows along, the check box and the subclassed
        // field included, before the temporary CWnd objects are dropped.
        form.DestroyWindow();
        MessageSink::instance().clear();
        CWnd::DeleteTempMap();
    }

    CString text_of(int id)
    {
        CString text;
        form.GetDlgItem(id)->GetWindowText(text);
        return text;
    }

    CVolumeForm form;
    CCheckStandIn check;
};

TEST_F(DataExchange, MembersGoToTheControlsAndComeBack)
{
    form.m_password = "hunter2";
    form.m_nSize = 64;
    form.m_bReadOnly = BST_CHECKED;
    form.m_nCluster = 4096;
    ASSERT_TRUE(form.UpdateData(FALSE));
    EXPECT_STREQ(text_of(IDC_PASSWORD), "hunter2");
    EXPECT_STREQ(text_of(IDC_SIZE), "64");
    EXPECT_STREQ(text_of(IDC_CLUSTER), "4096");
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), BST_CHECKED);
    // FromHandlePermanent makes no temporary object, so a match proves that DDX_Control attached
    // the member itself.
    EXPECT_EQ(CWnd::FromHandlePermanent(form.GetDlgItem(IDC_PASSWORD)->m_hWnd), &form.m_passwordControl);

    form.SetDlgItemText(IDC_PASSWORD, "s3cret");
    form.SetDlgItemText(IDC_SIZE, "100");
    // The largest 32-bit unsigned value, which a signed conversion could not hold; the 100 above
    // it is the upper limit of the size, still accepted.
    form.SetDlgItemText(IDC_CLUSTER, "4294967295");
    check.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_STREQ(form.m_password, "s3cret");
    EXPECT_EQ(form.m_nSize, 100);
    EXPECT_EQ(form.m_nCluster, 4294967295u);
    EXPECT_EQ(form.m_bReadOnly, BST_UNCHECKED);
    EXPECT_TRUE(MessageSink::instance().shown().empty());
}

struct Refusal {
    const char *name;
    const char *password;
    const char *size;
    const char *cluster;
    int focused;
    const char *prompt;
};

// Each row has one bad field and two good ones, so the single prompt can come from that field
// alone: nine characters against a limit of 8, 101 against 100, a trailing letter, and a minus
// sign for an unsigned member.
const Refusal refusals[] = {
    {"a password too long", "123456789", "10", "1", IDC_PASSWORD, "Please enter no more than 8 characters."},
    {"a size out of range", "ok", "101", "1", IDC_SIZE, "Please enter an integer between 1 and 100."},
    {"a size that is no number", "ok", "12x", "1", IDC_SIZE, "Please enter an integer."},
    {"a cluster below zero", "ok", "5", "-1", IDC_CLUSTER, "Please enter a positive integer."},
};

TEST_F(DataExchange, AValueThatFailsItsCheckIsRefusedWithAPromptAndTheFocusOnItsControl)
{
    for (const Refusal &one : refusals) {
        MessageSink::instance().clear();
        // DDX_Text stores the number before DDV_MinMaxInt looks at it, so the row with 101 leaves
        // 101 in the member; each row starts from 50 again.
        form.m_nSize = 50;
        form.SetDlgItemText(IDC_PASSWORD, one.password);
        form.SetDlgItemText(IDC_SIZE, one.size);
        form.SetDlgItemText(IDC_CLUSTER, one.cluster);
        ::SetFocus(form.m_hWnd);
        EXPECT_FALSE(form.UpdateData(TRUE)) << one.name;
        auto shown = MessageSink::instance().shown();
        ASSERT_EQ(shown.size(), 1u) << one.name;
        EXPECT_EQ(shown[0].text, one.prompt) << one.name;
        // The form took the focus before the exchange, so the second of the two IDC_SIZE rows
        // cannot pass on the focus left by the first.
        EXPECT_EQ(::GetFocus(), form.GetDlgItem(one.focused)->m_hWnd) << one.name;
    }
}

// The limits apply only when values are taken from the controls: 21 characters and a size of 5000
// are shown as they are, with no prompt.
TEST_F(DataExchange, ShowingValuesNeverChecksThem)
{
    form.m_password = "far longer than eight";
    form.m_nSize = 5000;
    EXPECT_TRUE(form.UpdateData(FALSE));
    EXPECT_STREQ(text_of(IDC_PASSWORD), "far longer than eight");
    EXPECT_TRUE(MessageSink::instance().shown().empty());
}

} // namespace
