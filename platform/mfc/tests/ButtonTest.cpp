/*
 * Tests push buttons, check boxes and radio buttons on a small parent window that stands in for a
 * form. Clicks travel from the control to the parent's message map, which records the command's
 * number. State travels through UpdateData, which runs the form's DoDataExchange: FALSE writes the
 * members to the controls and TRUE reads them back. The fixture creates the window first and its
 * controls second, since they are its children, and destroys the window after each test.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT IDC_MOUNT = 301;
constexpr UINT IDC_READ_ONLY = 302;
constexpr UINT IDC_FAT = 303;
constexpr UINT IDC_NTFS = 304;
constexpr UINT IDC_EXFAT = 305;
constexpr UINT IDC_CACHE = 306;

class CMountForm : public CWnd {
public:
    CButton m_mount, m_readOnly, m_fat, m_ntfs, m_exfat, m_cache;
    // Holds a BST_ check state rather than a plain yes or no, as DDX_Check exchanges it.
    int m_bReadOnly = BST_UNCHECKED;
    // A position within the radio group counted from zero: 0 is FAT, 1 NTFS, 2 exFAT, and -1 means
    // that none is chosen.
    int m_nFileSystem = -1;
    std::vector<UINT> clicked;

    // Creation order matters to the radio buttons: a group runs from one WS_GROUP control to the
    // next. FAT opens the group of three, and the style on Cache closes it. The chain stops at the
    // first control that fails.
    BOOL MakeControls()
    {
        return m_mount.Create("&Mount", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 80, 24), this, IDC_MOUNT) &&
               m_readOnly.Create("Read-only", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 80, 50), this,
                                 IDC_READ_ONLY) &&
               m_fat.Create("FAT", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 60, 80, 80), this, IDC_FAT) &&
               m_ntfs.Create("NTFS", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 90, 80, 110), this, IDC_NTFS) &&
               m_exfat.Create("exFAT", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 120, 80, 140), this, IDC_EXFAT) &&
               m_cache.Create("Cache", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 150, 80, 170), this,
                              IDC_CACHE);
    }

protected:
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Check(pDX, IDC_READ_ONLY, m_bReadOnly);
        // DDX_Radio is given the first button of the group and finds the others by following it.
        DDX_Radio(pDX, IDC_FAT, m_nFileSystem);
    }
    afx_msg void OnMount() { clicked.push_back(IDC_MOUNT); }
    afx_msg void OnReadOnly() { clicked.push_back(IDC_READ_ONLY); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMountForm, CWnd)
ON_BN_CLICKED(IDC_MOUNT, OnMount)
ON_BN_CLICKED(IDC_READ_ONLY, OnReadOnly)
END_MESSAGE_MAP()

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(form.CreateEx(0, nullptr, "Mount", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(form.MakeControls());
    }
    void TearDown() override
    {
        form.DestroyWindow();
        CWnd::DeleteTempMap();
    }

    CMountForm form;
};

// Both clicks are recorded in order by the time Click returns, with no message loop run. The check
// box also turns itself on, as its automatic style provides.
TEST_F(Buttons, AClickedButtonReachesItsParentsEntry)
{
    EXPECT_TRUE(form.m_mount.IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_EQ(CWnd::FromHandlePermanent(form.m_mount.m_hWnd), &form.m_mount);
    EXPECT_EQ(form.m_readOnly.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));
    form.m_mount.Click();
    form.m_readOnly.Click();
    EXPECT_EQ(form.clicked, std::vector<UINT>({IDC_MOUNT, IDC_READ_ONLY}));
    EXPECT_EQ(form.m_readOnly.GetCheck(), BST_CHECKED);
}

TEST_F(Buttons, CheckBoxesAndRadioGroupsExchangeTheirState)
{
    form.m_bReadOnly = BST_CHECKED;
    form.m_nFileSystem = 1;
    form.m_cache.SetCheck(BST_CHECKED);
    ASSERT_TRUE(form.UpdateData(FALSE));
    EXPECT_EQ(form.m_readOnly.GetCheck(), BST_CHECKED);
    EXPECT_EQ(form.m_fat.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(form.m_ntfs.GetCheck(), BST_CHECKED);
    EXPECT_EQ(form.m_exfat.GetCheck(), BST_UNCHECKED);
    // The next group is not the radio's to touch.
    EXPECT_EQ(form.m_cache.GetCheck(), BST_CHECKED);

    // exFAT is third in its group, so the exchange reads 2, and the click on the ticked check box
    // clears it.
    form.m_exfat.Click();
    form.m_readOnly.Click();
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_nFileSystem, 2);
    EXPECT_EQ(form.m_bReadOnly, BST_UNCHECKED);

    // Writing -1 must clear the earlier choice of exFAT; otherwise reading back would give 2.
    form.m_nFileSystem = -1;
    ASSERT_TRUE(form.UpdateData(FALSE));
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_nFileSystem, -1);
}

} // namespace
