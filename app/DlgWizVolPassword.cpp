/*
 * Takes a new volume's password twice and hands it to the wizard sheet once the pair passes the
 * checks. Next pulls both fields into the members, asks VolumePasswordRefusal for a message and,
 * when there is none, copies the password into the sheet's own m_strPassword. The page's two
 * copies are wiped when the page is shown, when its window is destroyed and in the destructor,
 * while the sheet's copy outlives them.
 */
#include "app/DlgWizVolPassword.h"

#include "app/DlgCryptVolWizard.h"
#include "app/WizardStaticColor.h"
#include "app/resource.h"
#include "engine/WipeText.h"

IMPLEMENT_DYNAMIC(CDlgWizVolPassword, CPropertyPage)

BEGIN_MESSAGE_MAP(CDlgWizVolPassword, CPropertyPage)
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

#define PASSWORD_MIN_CHARS 6
#define PASSWORD_MAX_CHARS 40

CDlgWizVolPassword::CDlgWizVolPassword()
    : CPropertyPage(IDD_WIZ_PASSWORD, 0, IDS_WIZ_PASSWORD_TITLE, IDS_WIZ_PASSWORD_SUBTITLE)
{
}

CDlgWizVolPassword::~CDlgWizVolPassword()
{
    WipeEntries();
}

void CDlgWizVolPassword::WipeEntries()
{
    WipeText(m_strPassword);
    WipeText(m_strConfirm);
}

void CDlgWizVolPassword::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Each DDV call has to follow the DDX call of its own field, because a failed check puts the
    // focus on the control exchanged last.
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, PASSWORD_MAX_CHARS);
    DDX_Text(pDX, IDC_CONFIRM_PASSWORD, m_strConfirm);
    DDV_MaxChars(pDX, m_strConfirm, PASSWORD_MAX_CHARS);
}

BOOL CDlgWizVolPassword::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    static_cast<CEdit *>(GetDlgItem(IDC_NEW_PASSWORD))->SetLimitText(PASSWORD_MAX_CHARS);
    static_cast<CEdit *>(GetDlgItem(IDC_CONFIRM_PASSWORD))->SetLimitText(PASSWORD_MAX_CHARS);
    GotoDlgCtrl(GetDlgItem(IDC_NEW_PASSWORD));
    return FALSE;
}

BOOL CDlgWizVolPassword::OnSetActive()
{
    CDlgCryptVolWizard::Of(this)->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // The wipe comes before UpdateData(FALSE), which copies the members into the fields; the other
    // way round, an earlier password would reappear there.
    WipeEntries();
    UpdateData(FALSE);
    return CPropertyPage::OnSetActive();
}

static BOOL IsPasswordCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first failed check picks the message: "abc" is too short whatever the confirmation says, and
// "abc-123" is long enough but stops at the '-'.
UINT VolumePasswordRefusal(const CString &password, const CString &confirm)
{
    if (password.GetLength() < PASSWORD_MIN_CHARS)
        return IDS_PASSWORD_TOO_SHORT;
    for (int i = 0; i < password.GetLength(); i++)
        if (!IsPasswordCharacter(password[i]))
            return IDS_PASSWORD_BAD_CHARACTERS;
    if (confirm.IsEmpty() || password != confirm)
        return IDS_PASSWORD_MISMATCH;
    return 0;
}

LRESULT CDlgWizVolPassword::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return -1;
    UINT refusal = VolumePasswordRefusal(m_strPassword, m_strConfirm);
    if (refusal != 0) {
        AfxMessageBox(refusal, MB_OK);
        return -1;
    }
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    // An earlier pass through this page may have left a password in the sheet, so that text is
    // wiped before the assignment replaces it.
    WipeText(sheet->m_strPassword);
    sheet->m_strPassword = m_strPassword;
    return CPropertyPage::OnWizardNext();
}

HBRUSH CDlgWizVolPassword::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    return WizardStaticColor(pDC, pWnd, nCtlColor, CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor));
}

// The typed password stays in the fields' members no longer than the page's window.
void CDlgWizVolPassword::OnDestroy()
{
    WipeEntries();
    CPropertyPage::OnDestroy();
}
