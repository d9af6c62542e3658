/*
 * Runs a three-page wizard on real windows, both modeless through Create and modal through
 * DoModal. The pages append what they hear to one shared list and answer from members that the
 * tests set beforehand. Modeless tests click the sheet's buttons and then pump the message queue.
 * DoModal returns only when the wizard has ended, so there the pages press the buttons themselves
 * when they become active.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids of data/Wizard.rc.
constexpr UINT IDD_WIZARD_WELCOME = 300;
constexpr UINT IDD_WIZARD_NAME = 301;
constexpr UINT IDD_WIZARD_DONE = 302;
constexpr int IDC_WIZARD_NAME = 3001;
constexpr UINT IDS_WIZARD_CAPTION = 3100;
constexpr UINT IDS_WIZARD_NAME_TITLE = 3101;
constexpr UINT IDS_WIZARD_NAME_SUBTITLE = 3102;

// One list for all pages, so that the order of events between different pages can be compared.
std::vector<std::string> &events()
{
    static std::vector<std::string> seen;
    return seen;
}

// A page that writes down what it hears and answers from its members.
class CScriptedPage : public CPropertyPage {
public:
    CScriptedPage(UINT id, const char *name, DWORD buttons) : CPropertyPage(id), name_(name), buttons_(buttons)
    {
        // Must be set before the sheet makes the page, which reads the flags from m_psp.
        m_psp.dwFlags |= PSP_HIDEHEADER;
    }
    CScriptedPage(UINT id, const char *name, DWORD buttons, UINT title, UINT subtitle)
        : CPropertyPage(id, 0, title, subtitle), name_(name), buttons_(buttons)
    {
    }

    BOOL m_bAgreeToLeave = TRUE;
    LRESULT m_nextAnswer = 0;
    BOOL m_bAgreeToCancel = TRUE;
    CPropertySheet *m_pSheetSeen = nullptr;
    std::vector<WPARAM> m_presses; // pressed from the first OnSetActive

    BOOL OnSetActive() override
    {
        events().push_back(name_ + " set-active");
        CWnd *parent = GetParent();
        // Checks the class before the cast, since the parent could be missing or of another kind;
        // m_pSheetSeen then stays null.
        m_pSheetSeen = parent && parent->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet *>(parent)
                                                                                : nullptr;
        if (m_pSheetSeen) {
            m_pSheetSeen->SetWizardButtons(buttons_);
            // Empties m_presses before the first press, so a page that becomes active again, by
            // going back or in a second run, does not repeat them.
            for (WPARAM pressed : std::exchange(m_presses, {}))
                m_pSheetSeen->PressButton(static_cast<int>(pressed));
        }
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        events().push_back(name_ + " kill-active");
        // A refusal skips the base call and with it the transfer of the controls' values into the
        // members.
        return m_bAgreeToLeave && CPropertyPage::OnKillActive();
    }
    LRESULT OnWizardNext() override
    {
        events().push_back(name_ + " next");
        // 0 goes on to the next page and -1 stays on this one.
        return m_nextAnswer;
    }
    BOOL OnWizardFinish() override
    {
        events().push_back(name_ + " finish");
        return CPropertyPage::OnWizardFinish();
    }
    BOOL OnQueryCancel() override
    {
        events().push_back(name_ + " query-cancel");
        return m_bAgreeToCancel;
    }
    void OnCancel() override { events().push_back(name_ + " cancel"); }

private:
    std::string name_;
    DWORD buttons_;
};

class CNamePage : public CScriptedPage {
public:
    CNamePage()
        : CScriptedPage(IDD_WIZARD_NAME, "name", PSWIZB_BACK | PSWIZB_NEXT, IDS_WIZARD_NAME_TITLE,
                        IDS_WIZARD_NAME_SUBTITLE)
    {
    }
    // Shown in the edit control when the page is entered and replaced by its text when the page is
    // left.
    CString m_name = "Secret";

protected:
    void DoDataExchange(CDataExchange *pDX) override { DDX_Text(pDX, IDC_WIZARD_NAME, m_name); }
};

class PropertySheetClasses : public ::testing::Test {
protected:
    PropertySheetClasses()
        : welcome(IDD_WIZARD_WELCOME, "welcome", PSWIZB_NEXT), done(IDD_WIZARD_DONE, "done", PSWIZB_BACK | PSWIZB_FINISH),
          sheet(IDS_WIZARD_CAPTION)
    {
        // The list outlives each test, so events of the one before are dropped here.
        events().clear();
        sheet.m_psh.dwFlags |= PSH_WIZARD97;
        sheet.SetWizardMode();
        // The order of these calls gives the page indexes, so done is page 2.
        sheet.AddPage(&welcome);
        sheet.AddPage(&name);
        sheet.AddPage(&done);
    }
    ~PropertySheetClasses() override
    {
        // A modeless sheet is still open when its test ends, and its window must go while the page
        // objects it uses exist.
        if (sheet.m_hWnd)
            sheet.DestroyWindow();
    }

    // Serves messages until the queue is empty, because requests posted to the sheet, such as the
    // one for its buttons, take effect only then.
    static void pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    void click(int id)
    {
        ::SendMessageA(::GetDlgItem(sheet.m_hWnd, id), BM_CLICK, 0, 0);
        pump();
    }

    CScriptedPage welcome;
    CNamePage name;
    CScriptedPage done;
    CPropertySheet sheet;
};

TEST_F(PropertySheetClasses, PagesFindTheirSheetAsTheirParentAndSetItsButtons)
{
    ASSERT_TRUE(sheet.Create());
    pump();
    EXPECT_EQ(welcome.m_pSheetSeen, &sheet);
    EXPECT_EQ(sheet.GetActivePage(), &welcome);
    // The first page asks for PSWIZB_NEXT alone, which leaves Back disabled.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_WIZBACK))) << "the posted buttons were served";
    char caption[64] = {};
    ::GetWindowTextA(sheet.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Volume Creation Wizard");
}

TEST_F(PropertySheetClasses, LeavingAPageTakesItsValuesAndEnteringShowsThem)
{
    ASSERT_TRUE(sheet.Create());
    pump();
    click(ID_WIZNEXT);
    ASSERT_EQ(sheet.GetActivePage(), &name);
    char shown[32] = {};
    ::GetDlgItemTextA(name.m_hWnd, IDC_WIZARD_NAME, shown, sizeof shown);
    EXPECT_STREQ(shown, "Secret");
    ::SetDlgItemTextA(name.m_hWnd, IDC_WIZARD_NAME, "Archive");
    click(ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(name.m_name, CString("Archive"));
}

TEST_F(PropertySheetClasses, PagesKeepTheUserWhenTheyRefuse)
{
    name.m_bAgreeToLeave = FALSE;
    // Both refusals are set up front but met in turn: the first click is stopped by welcome, and
    // name's comes into play only once welcome lets go.
    welcome.m_nextAnswer = -1;
    ASSERT_TRUE(sheet.Create());
    pump();
    click(ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActivePage(), &welcome) << "OnWizardNext's -1 stays";
    welcome.m_nextAnswer = 0;
    click(ID_WIZNEXT);
    // The click before moved on to name; this one asks name to leave and is refused.
    click(ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActivePage(), &name) << "OnKillActive's FALSE stays";
    name.m_bAgreeToCancel = FALSE;
    click(IDCANCEL);
    EXPECT_EQ(sheet.GetActivePage(), &name) << "OnQueryCancel's FALSE stays";
    name.m_bAgreeToCancel = TRUE;
    events().clear();
    click(IDCANCEL);
    // A modeless sheet reports its end by having no active page; its window is still there until
    // it is destroyed.
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    // Only the active page is asked, then each page that was made is told. The third page was
    // never entered, so it has no window and hears nothing.
    EXPECT_EQ(events(), (std::vector<std::string>{"name query-cancel", "welcome cancel", "name cancel"}));
}

TEST_F(PropertySheetClasses, ModalWizardEndsWithFinishOrCancel)
{
    // The first press leads to name, which has none of its own, so the second press takes the
    // wizard on to done, where Finish is pressed.
    welcome.m_presses = {PSBTN_NEXT, PSBTN_NEXT};
    done.m_presses = {PSBTN_FINISH};
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(events().back(), "done finish");
    EXPECT_EQ(sheet.m_hWnd, nullptr) << "the sheet's window went with its loop";
    EXPECT_EQ(name.m_hWnd, nullptr);

    events().clear();
    // Needed again, since the first run used up the presses.
    welcome.m_presses = {PSBTN_CANCEL};
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(events().front(), "welcome set-active") << "a second run makes the pages again";
}

TEST_F(PropertySheetClasses, AMissingPageTemplateFailsDoModal)
{
    // No template has this id, so the sheet fails before a page becomes active and the list of
    // events stays empty.
    CPropertyPage missing(999);
    sheet.AddPage(&missing);
    EXPECT_EQ(sheet.DoModal(), -1);
    EXPECT_TRUE(events().empty());
}

} // namespace
