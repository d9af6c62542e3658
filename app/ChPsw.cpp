/*
 * Checks the current application password, stores the new one with its hint and records the change
 * in the activity log. OK reads the fields, and FirstRefusal or a failed store leaves the dialog
 * open with a message. Cancel has no handler here, so the base class closes the dialog with
 * nothing changed.
 */
#include "app/ChPsw.h"

#include "app/PasswordHints.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

BEGIN_MESSAGE_MAP(CChPsw, CDialog)
ON_BN_CLICKED(IDOK, OnClickedOk)
END_MESSAGE_MAP()

CChPsw::CChPsw(CPasswordStore &passwords, CActivityLog &activityLog, CWnd *pParent)
    : CDialog(IDD_CHANGE_PASSWORD, pParent), m_Passwords(passwords), m_ActivityLog(activityLog)
{
}

CChPsw::~CChPsw()
{
    WipeText(m_CurrentPassword);
    WipeText(m_NewPassword);
    WipeText(m_Confirm);
}

void CChPsw::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CURRENT_PASSWORD, m_CurrentPassword);
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_NewPassword);
    DDX_Text(pDX, IDC_CONFIRM_PASSWORD, m_Confirm);
    DDX_Control(pDX, IDOK, m_OkButton);
    DDX_Control(pDX, IDCANCEL, m_CancelButton);
    DDX_Text(pDX, IDC_CHPSW_HINT, m_Hint);
}

BOOL CChPsw::OnInitDialog()
{
    CDialog::OnInitDialog();
    // This must follow the base call, whose data exchange fills the field from the still empty
    // m_Hint and would blank the hint shown.
    SetDlgItemText(IDC_CHPSW_HINT, ReadPasswordHint(PASSWORD_MODE_APPLICATION));
    GotoDlgCtrl(GetDlgItem(IDC_CURRENT_PASSWORD));
    return FALSE;
}

UINT CChPsw::FirstRefusal()
{
    CString stored = m_Passwords.GetApplPassword();
    BOOL currentMatches = m_CurrentPassword.Collate(stored) == 0;
    // The stored password is wiped before the first return, so no refusal leaves this copy behind.
    WipeText(stored);
    if (!currentMatches)
        return IDS_PASSWORD_INVALID;
    if (m_Hint.IsEmpty())
        return IDS_ENTER_HINT;
    if (m_NewPassword.Collate(m_Confirm) != 0)
        return IDS_PASSWORD_MISMATCH;
    return 0;
}

// The change is recorded only once the new password is kept: the log must not tell of a change
// that did not happen.
void CChPsw::OnClickedOk()
{
    if (!UpdateData(TRUE))
        return;
    UINT refusal = FirstRefusal();
    if (refusal == 0 && !m_Passwords.SetApplPassword(m_NewPassword))
        refusal = IDS_PASSWORD_NOT_STORED;
    if (refusal != 0) {
        AfxMessageBox(refusal, MB_OK);
        return;
    }
    // From here on the new password is already kept, so the hint written belongs to it.
    WritePasswordHint(PASSWORD_MODE_APPLICATION, m_Hint);
    m_ActivityLog.AddRecord(CString());
    AfxMessageBox(IDS_PASSWORD_CHANGED, MB_OK);
    EndDialog(IDOK);
}
