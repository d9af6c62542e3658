/*
 * Runs a modal prompt that compares typed text with a password supplied by the caller.
 * VerifyPassword sets the expected text and mode before DoModal, the OK handler counts tries and
 * records the outcome, and the destructor wipes both passwords.
 */
#include "app/KVpassWord.h"

#include "app/PasswordHints.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

BEGIN_MESSAGE_MAP(CKVpassWord, CDialog)
ON_BN_CLICKED(IDOK, OnClickedOk)
ON_BN_CLICKED(IDC_HINT_BUTTON, OnClickedHint)
END_MESSAGE_MAP()

CKVpassWord::CKVpassWord(CWnd *pParent)
    : CDialog(IDD_CHECK_PASSWORD, pParent), m_Tries(0), m_Mode(PASSWORD_MODE_APPLICATION), m_Result(FALSE)
{
}

CKVpassWord::~CKVpassWord()
{
    WipeText(m_Typed);
    WipeText(m_Expected);
}

void CKVpassWord::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TYPED_PASSWORD, m_Typed);
    DDX_Text(pDX, IDC_HINT_LINE, m_Hint);
}

BOOL CKVpassWord::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_Mode == PASSWORD_MODE_ACTIVITY_LOG) {
        CString heading;
        heading.LoadString(IDS_ENTER_LOG_PASSWORD);
        SetDlgItemText(IDC_PASSWORD_HEADING, heading);
    }
    GotoDlgCtrl(GetDlgItem(IDC_TYPED_PASSWORD));
    // FALSE keeps the focus on the edit; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

// A wrong entry stays in the edit for the next try; the third one ends the prompt.
void CKVpassWord::OnClickedOk()
{
    if (!UpdateData(TRUE))
        return;
    m_Tries++;
    if (m_Typed.Collate(m_Expected) == 0) {
        m_Result = TRUE;
        CDialog::OnOK();
        return;
    }
    m_Result = FALSE;
    AfxMessageBox(IDS_PASSWORD_INVALID, MB_OK);
    // The last wrong try also closes through OnOK, so callers must read m_Result, not DoModal's
    // return value.
    if (m_Tries >= PASSWORD_TRIES)
        CDialog::OnOK();
}

void CKVpassWord::OnClickedHint()
{
    if (!UpdateData(TRUE))
        return;
    // The typed text was read above, so UpdateData(FALSE) writes it back unchanged beside the
    // hint.
    m_Hint = ReadPasswordHint(m_Mode);
    UpdateData(FALSE);
}

BOOL VerifyPassword(const CString &expected, int mode)
{
    CKVpassWord dialog;
    dialog.m_Expected = expected;
    dialog.m_Mode = mode;
    dialog.DoModal();
    return dialog.m_Result;
}
