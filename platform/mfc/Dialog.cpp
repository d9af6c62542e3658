/*
 * Runs dialogs made from templates, modal through DoModal or modeless through Create. Both pass
 * the object as the creation parameter; AfxDlgProc attaches it to the window at WM_INITDIALOG, and
 * OnInitDialog then loads the controls from the members. OK copies the controls back and closes
 * the dialog if that succeeds, while Cancel closes it without copying.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd *pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd *pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Before WM_INITDIALOG no object is attached to handle messages, and afterwards the subclassed
    // window sees them first, so FALSE leaves the rest to the system.
    if (message != WM_INITDIALOG)
        return FALSE;
    auto *dialog = reinterpret_cast<CDialog *>(lParam);
    if (!dialog || !dialog->SubclassWindow(hWnd))
        return TRUE;
    return dialog->OnInitDialog();
}

// A modal dialog without a parent of its own belongs to the program's main window.
HWND CDialog::OwnerWindow() const
{
    if (m_pParentWnd)
        return m_pParentWnd->m_hWnd;
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

INT_PTR CDialog::DoModal()
{
    return ::DialogBoxParamA(AfxGetResourceHandle(), m_lpszTemplateName, OwnerWindow(), AfxDlgProc,
                             reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd *pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd *pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
    HWND hWnd = ::CreateDialogParamA(AfxGetResourceHandle(), lpszTemplateName, OwnerWindow(), AfxDlgProc,
                                     reinterpret_cast<LPARAM>(this));
    return hWnd != nullptr;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE lets the system set the first focus; an override that sets it itself returns FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// The dialog's keys (Tab, Enter, Esc, mnemonics) work inside any loop, the program's too.
BOOL CDialog::PreTranslateMessage(MSG *pMsg)
{
    bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                 (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    return input && m_hWnd && ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::GotoDlgCtrl(CWnd *pWndCtrl)
{
    // TRUE says that the first parameter is a window handle. The message also moves the default
    // button's border, which SetFocus would not.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}
