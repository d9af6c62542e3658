/*
 * Gathers page objects and settings for a property sheet or wizard and shows it, either modally or
 * not. The constructors and setters fill m_psh, AddPage collects the pages, and BuildHeader turns
 * both into the structures given to PropertySheetA by DoModal and Create. The sheet's window is
 * attached only when its first page is initialised, so calls that need the window test m_hWnd
 * first.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet()
{
    CommonConstruct(nullptr, 0);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd *pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    // The caption follows CommonConstruct, which does not set one.
    m_psh.pszCaption = MAKEINTRESOURCE(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd *pParentWnd, UINT iSelectPage) : m_strCaption(pszCaption)
{
    CommonConstruct(pParentWnd, iSelectPage);
    // Points into the object's own copy, so the caller's text need not outlive the constructor.
    m_psh.pszCaption = m_strCaption;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd *pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_psh.pszCaption = MAKEINTRESOURCE(nIDCaption);
    m_psh.dwFlags |= PSH_WIZARD97;
    // Each bitmap is optional, and its flags are set only when one is given. The USEHBM flags say
    // that the field holds a handle, not a resource name.
    if (hbmWatermark) {
        m_psh.dwFlags |= PSH_WATERMARK | PSH_USEHBMWATERMARK;
        m_psh.hbmWatermark = hbmWatermark;
        m_psh.hplWatermark = hpalWatermark;
    }
    if (hbmHeader) {
        m_psh.dwFlags |= PSH_HEADER | PSH_USEHBMHEADER;
        m_psh.hbmHeader = hbmHeader;
    }
}

// A modeless sheet still open when its object goes is destroyed with it, as any window is.
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::CommonConstruct(CWnd *pParentWnd, UINT iSelectPage)
{
    m_pParentWnd = pParentWnd;
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = iSelectPage;
}

// Only the pointer is kept, so the page must outlive its use by the sheet. The link back to the
// sheet is what lets the first page attach the sheet's window.
void CPropertySheet::AddPage(CPropertyPage *pPage)
{
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
}

// An index outside the list gives null, and so does any index while the list is empty.
CPropertyPage *CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<std::size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage *pPage) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage)
            return static_cast<int>(i);
    return -1;
}

CPropertyPage *CPropertySheet::GetActivePage() const
{
    if (!m_hWnd)
        return nullptr;
    HWND current = PropSheet_GetCurrentPageHwnd(m_hWnd);
    // Pages never shown have no window yet. Testing current keeps a null answer from matching one
    // of them.
    for (CPropertyPage *page : m_pages)
        if (current && page->m_hWnd == current)
            return page;
    return nullptr;
}

// Without a window there is no active page, and the search for null ends in -1.
int CPropertySheet::GetActiveIndex() const
{
    return GetPageIndex(GetActivePage());
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    // The null page handle makes the sheet choose by index.
    return m_hWnd && PropSheet_SetCurSel(m_hWnd, nullptr, nPage);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage *pPage)
{
    int index = GetPageIndex(pPage);
    return index >= 0 && SetActivePage(index);
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    // Assigning the string may move its buffer, so the pointer is taken again.
    m_psh.pszCaption = m_strCaption;
    // Only the PSH_PROPTITLE bit is replaced by the caller's style; the wizard and bitmap flags
    // stay.
    m_psh.dwFlags = (m_psh.dwFlags & ~static_cast<DWORD>(PSH_PROPTITLE)) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd)
        PropSheet_SetTitle(m_hWnd, nStyle, lpszText);
}

// Takes effect when the header is next built, so it must be called before DoModal or Create.
void CPropertySheet::SetWizardMode()
{
    m_psh.dwFlags |= PSH_WIZARD;
}

// Does nothing until the sheet has a window, so it is usually called from a page's OnSetActive.
void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    if (m_hWnd)
        PropSheet_SetWizButtons(m_hWnd, dwFlags);
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
    if (m_hWnd)
        PropSheet_SetFinishText(m_hWnd, lpszText);
}

BOOL CPropertySheet::PressButton(int nButton)
{
    return m_hWnd && PropSheet_PressButton(m_hWnd, nButton);
}

// The records are made afresh each time, from the pages as they are now, and live as long as
// the sheet: the pages see them at WM_INITDIALOG.
PROPSHEETHEADER CPropertySheet::BuildHeader(DWORD dwExtraFlags)
{
    m_records.clear();
    for (CPropertyPage *page : m_pages) {
        // A copy, so the page's own record keeps its values and later changes to it do not reach
        // this showing.
        PROPSHEETPAGE record = page->m_psp;
        record.hInstance = AfxGetResourceHandle();
        m_records.push_back(record);
    }
    PROPSHEETHEADER header = m_psh;
    header.dwFlags |= PSH_PROPSHEETPAGE | dwExtraFlags;
    header.hInstance = AfxGetResourceHandle();
    // The main window stands in when no parent was given, and without either the sheet has no
    // owner.
    CWnd *owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    header.hwndParent = owner ? owner->m_hWnd : nullptr;
    header.nPages = static_cast<UINT>(m_records.size());
    // Taken after the last record is added, since adding one may move the array.
    header.ppsp = m_records.data();
    return header;
}

INT_PTR CPropertySheet::DoModal()
{
    PROPSHEETHEADER header = BuildHeader(0);
    // Clears a modeless flag that m_psh may carry, because the call has to wait for the user here.
    header.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
    INT_PTR result = ::PropertySheetA(&header);
    // A negative result is a failure, 0 a cancellation and any positive value an acceptance,
    // reported as ID_WIZFINISH for a wizard and IDOK otherwise.
    if (result < 0)
        return -1;
    if (result == 0)
        return IDCANCEL;
    return IsWizard() ? ID_WIZFINISH : IDOK;
}

BOOL CPropertySheet::Create(CWnd *pParentWnd)
{
    // A null argument keeps the parent given to the constructor.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    PROPSHEETHEADER header = BuildHeader(PSH_MODELESS);
    // Returns while the sheet is still open, so this object, its records and its pages must stay
    // alive until it closes.
    return ::PropertySheetA(&header) > 0;
}
