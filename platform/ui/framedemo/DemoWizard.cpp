// The demonstration's wizard.
#include "DemoWizard.h"

#include "FrameDemoIds.h"

namespace framedemo {
namespace {

// Pages call this from OnSetActive, when their window already sits in the sheet. With a parent
// that is not a CPropertySheet the cast gives null and the buttons stay as they were.
void show_buttons(CPropertyPage &page, DWORD buttons)
{
    if (auto *sheet = dynamic_cast<CPropertySheet *>(page.GetParent()))
        sheet->SetWizardButtons(buttons);
}

} // namespace

CTermsPage::CTermsPage() : CPropertyPage(IDD_WIZARD_TERMS, 0, IDS_TERMS_TITLE, IDS_TERMS_SUBTITLE) {}

// The buttons belong to the sheet and outlast a change of page, so each page sets its own on every
// activation. Without this the terms would keep the welcome's lone Next and offer no way back.
BOOL CTermsPage::OnSetActive()
{
    show_buttons(*this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

// Next keeps the person here until the box is checked.
LRESULT CTermsPage::OnWizardNext()
{
    // Copies the check box into m_bAgreed through DoDataExchange; without it the test below would
    // see the value of the last exchange, not the box as it stands now.
    UpdateData(TRUE);
    if (m_bAgreed)
        return 0;
    ++m_nKept;
    return -1;
}

void CTermsPage::DoDataExchange(CDataExchange *pDX)
{
    DDX_Check(pDX, IDC_AGREE, m_bAgreed);
}

CNamePage::CNamePage() : CPropertyPage(IDD_WIZARD_NAME, 0, IDS_NAME_TITLE, IDS_NAME_SUBTITLE) {}

BOOL CNamePage::OnSetActive()
{
    show_buttons(*this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

void CNamePage::DoDataExchange(CDataExchange *pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
}

// The welcome and the end are exterior pages: the watermark's side, no header.
CEndPage::CEndPage(UINT nIDTemplate, DWORD dwButtons) : CPropertyPage(nIDTemplate), m_dwButtons(dwButtons)
{
    // The flag has to be in m_psp before the sheet builds its pages from it, hence the
    // constructor.
    m_psp.dwFlags |= PSP_HIDEHEADER;
}

BOOL CEndPage::OnSetActive()
{
    show_buttons(*this, m_dwButtons);
    return CPropertyPage::OnSetActive();
}

CDemoWizard::CDemoWizard(CWnd *pParentWnd)
    : CPropertySheet(IDS_WIZARD_CAPTION, pParentWnd), m_welcome(IDD_WIZARD_WELCOME, PSWIZB_NEXT),
      m_done(IDD_WIZARD_DONE, PSWIZB_BACK | PSWIZB_FINISH),
      m_hbmWatermark(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_WATERMARK))),
      m_hbmHeader(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_HEADER)))
{
    // The two USEHBM flags make the sheet read the header and watermark fields as bitmap handles;
    // without them it would take them for resource names.
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_WATERMARK | PSH_USEHBMWATERMARK | PSH_HEADER | PSH_USEHBMHEADER;
    m_psh.hbmWatermark = m_hbmWatermark;
    m_psh.hbmHeader = m_hbmHeader;
    SetWizardMode();
    // The order of these calls is the order Next walks. The sheet keeps pointers, so the pages are
    // members and live as long as it does.
    AddPage(&m_welcome);
    AddPage(&m_terms);
    AddPage(&m_name);
    AddPage(&m_done);
}

CDemoWizard::~CDemoWizard()
{
    ::DeleteObject(m_hbmWatermark);
    ::DeleteObject(m_hbmHeader);
}

} // namespace framedemo
