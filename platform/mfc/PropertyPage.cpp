/*
 * Connects a page object to the dialog window that the property sheet creates for it. Construct
 * puts the object's address into the page record, and AfxPropPageProc takes it out again at
 * WM_INITDIALOG and subclasses the window, after which messages reach the object. OnNotify then
 * translates the sheet's notifications into calls of the virtual handlers and their answers into
 * the result codes that the sheet expects.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

namespace {

// A page answers PSN_SETACTIVE with -1 to be passed over, and PSN_KILLACTIVE, PSN_WIZFINISH and
// PSN_QUERYCANCEL with TRUE to keep the sheet where it is.
constexpr LRESULT pass_over = -1;

// Handlers say TRUE for yes while the sheet reads TRUE as a refusal, so the answer is turned
// round.
LRESULT refusal(BOOL agreed)
{
    return agreed ? FALSE : TRUE;
}

} // namespace

CPropertyPage::CPropertyPage()
{
    Construct(0);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD dwSize)
{
    Construct(nIDTemplate, nIDCaption);
    // Must follow Construct, which sets the full size of the record itself.
    m_psp.dwSize = dwSize;
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle,
                             DWORD dwSize)
{
    Construct(nIDTemplate, nIDCaption, nIDHeaderTitle, nIDHeaderSubTitle);
    m_psp.dwSize = dwSize;
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle)
{
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = m_lpszTemplateName;
    m_psp.pfnDlgProc = AfxPropPageProc;
    // Copies of the record carry this address too, so the page is found from whichever copy the
    // sheet hands over.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    // An identifier of 0 means that none was given; without the flag the sheet ignores the field.
    if (nIDCaption) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = MAKEINTRESOURCE(nIDCaption);
    }
    if (nIDHeaderTitle) {
        m_psp.dwFlags |= PSP_USEHEADERTITLE;
        m_psp.pszHeaderTitle = MAKEINTRESOURCE(nIDHeaderTitle);
    }
    if (nIDHeaderSubTitle) {
        m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
        m_psp.pszHeaderSubTitle = MAKEINTRESOURCE(nIDHeaderSubTitle);
    }
}

INT_PTR CALLBACK AfxPropPageProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    // For a property page, the parameter of WM_INITDIALOG points to the page's record.
    auto *record = reinterpret_cast<const PROPSHEETPAGE *>(lParam);
    auto *page = record ? reinterpret_cast<CPropertyPage *>(record->lParam) : nullptr;
    if (!page || !page->SubclassWindow(hWnd))
        return TRUE;
    CPropertySheet *sheet = page->m_pSheet;
    // The sheet's window is first reachable here, as the parent of a page. The first page to be
    // created attaches it, and later pages find m_hWnd already set.
    if (sheet && !sheet->m_hWnd)
        sheet->SubclassWindow(::GetParent(hWnd));
    return page->OnInitDialog();
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

// Reads the controls into the page's members; data that fails validation gives FALSE, which keeps
// the page in front.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

// Zero lets the wizard advance. An override's result goes to the sheet unchanged, so -1 stays on
// the page.
LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

// Runs OnOK, the place for a page to save its data, and agrees. An override that returns FALSE
// keeps the sheet open.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Tells the sheet whether this page has unsaved changes, which governs its Apply button. The
// page's window must exist.
void CPropertyPage::SetModified(BOOL bChanged)
{
    HWND sheet = ::GetParent(m_hWnd);
    ::SendMessageA(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Only the sheet's notifications are the page's own; a control's go the usual way.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    auto *header = reinterpret_cast<const NMHDR *>(lParam);
    // The sender must be the parent window, because a control on the page could use the same codes
    // for its own notifications.
    if (!header || header->hwndFrom != ::GetParent(m_hWnd))
        return CDialog::OnNotify(wParam, lParam, pResult);
    switch (header->code) {
    case PSN_SETACTIVE:
        *pResult = OnSetActive() ? 0 : pass_over;
        return TRUE;
    case PSN_KILLACTIVE:
        *pResult = refusal(OnKillActive());
        return TRUE;
    case PSN_WIZBACK:
        *pResult = OnWizardBack();
        return TRUE;
    case PSN_WIZNEXT:
        *pResult = OnWizardNext();
        return TRUE;
    case PSN_WIZFINISH:
        *pResult = refusal(OnWizardFinish());
        return TRUE;
    case PSN_QUERYCANCEL:
        *pResult = refusal(OnQueryCancel());
        return TRUE;
    case PSN_APPLY:
        *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return TRUE;
    case PSN_RESET:
        OnReset();
        *pResult = 0;
        return TRUE;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
}
