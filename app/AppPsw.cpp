/*
 * Takes a new password, its repetition and a hint from the user and keeps them in the password
 * store and the hint storage. OK copies the fields into the members, asks FirstRefusal for an
 * objection and only then lets StorePassword write. The mode, set by the caller before DoModal,
 * selects the heading, the store's setter and whether a hint is required.
 */
#include "app/AppPsw.h"

#include "app/PasswordHints.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

BEGIN_MESSAGE_MAP(CAppPsw, CDialog)
ON_BN_CLICKED(IDOK, OnClickedOk)
ON_BN_CLICKED(IDCANCEL, OnClickedCancel)
END_MESSAGE_MAP()

CAppPsw::CAppPsw(CPasswordStore &passwords, CWnd *pParent)
    : CDialog(IDD_APP_PASSWORD, pParent), m_Mode(PASSWORD_MODE_APPLICATION), m_PasswordSet(FALSE),
      m_Passwords(passwords)
{
}

CAppPsw::~CAppPsw()
{
    WipeText(m_Password);
    WipeText(m_Confirm);
}

void CAppPsw::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_Password);
    DDX_Text(pDX, IDC_CONFIRM_PASSWORD, m_Confirm);
    DDX_Control(pDX, IDOK, m_OkButton);
    DDX_Control(pDX, IDCANCEL, m_CancelButton);
    DDX_Text(pDX, IDC_APPPSW_HINT, m_Hint);
}

BOOL CAppPsw::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_Mode == PASSWORD_MODE_ACTIVITY_LOG) {
        CString heading;
        heading.LoadString(IDS_SET_LOG_PASSWORD);
        SetDlgItemText(IDC_PASSWORD_HEADING, heading);
    }
    GotoDlgCtrl(GetDlgItem(IDC_NEW_PASSWORD));
    // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it to
    // the first control.
    return FALSE;
}

// The log's hint may stay empty: only the application password guards the program itself.
UINT CAppPsw::FirstRefusal() const
{
    if (m_Password.IsEmpty())
        return IDS_ENTER_PASSWORD;
    if (m_Mode == PASSWORD_MODE_APPLICATION && m_Hint.IsEmpty())
        return IDS_ENTER_HINT;
    if (m_Password.Collate(m_Confirm) != 0)
        return IDS_PASSWORD_MISMATCH;
    return 0;
}

// The hint is written only beside a password that was kept, so that it never speaks of another.
BOOL CAppPsw::StorePassword()
{
    BOOL stored = m_Mode == PASSWORD_MODE_ACTIVITY_LOG ? m_Passwords.SetLogPassword(m_Password)
                                                        : m_Passwords.SetApplPassword(m_Password);
    if (!stored)
        return FALSE;
    WritePasswordHint(m_Mode, m_Hint);
    return TRUE;
}

void CAppPsw::OnClickedOk()
{
    if (!UpdateData(TRUE))
        return;
    UINT refusal = FirstRefusal();
    // Storing is tried only when nothing was refused, so a failed store and a bad entry share the
    // message below, and the dialog stays open for another try.
    if (refusal == 0 && !StorePassword())
        refusal = IDS_PASSWORD_NOT_STORED;
    if (refusal != 0) {
        AfxMessageBox(refusal, MB_OK);
        return;
    }
    m_PasswordSet = TRUE;
    EndDialog(IDOK);
}

void CAppPsw::OnClickedCancel()
{
    // Only the application password asks before giving up; the log's dialog closes at once.
    if (m_Mode == PASSWORD_MODE_APPLICATION &&
        AfxMessageBox(IDS_CONFIRM_CANCEL_PASSWORD_SETUP, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    EndDialog(IDCANCEL);
}
