/*
 * Keeps the state the wizard's pages share and links those pages into one sheet.
 * StartDynamicDetection sets the values of a fresh run and adds the pages, so it comes before the
 * sheet is shown and once per object. A page finds the sheet, and with it the state, through Of.
 */
#include "app/DlgCryptVolWizard.h"

#include "app/resource.h"
#include "engine/WipeText.h"

IMPLEMENT_DYNAMIC(CDlgCryptVolWizard, CPropertySheet)

CDlgCryptVolWizard::CDlgCryptVolWizard(CWnd *pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                                       HPALETTE hpalWatermark, HBITMAP hbmHeader, const CWizardServices &services)
    : CPropertySheet(IDS_APP_TITLE, pParentWnd, iSelectPage, hbmWatermark, hpalWatermark, hbmHeader),
      m_bIsFile(TRUE), m_nSizeMB(0), m_bDynamicDetection(FALSE), m_bUserSize(FALSE), m_bAutoFatOnly(FALSE),
      m_bDynamicStart(FALSE), m_nFileSystem(WIZARD_FS_FAT), m_bQuickFormat(FALSE), m_bMediumFormatted(FALSE),
      m_Services(services)
{
    m_psh.dwFlags |= PSH_WIZARD97;
}

CDlgCryptVolWizard::~CDlgCryptVolWizard()
{
    WipeText(m_strPassword);
}

BOOL CDlgCryptVolWizard::StartDynamicDetection(const CString &drive, UINT sizeMB)
{
    m_bDynamicStart = TRUE;
    m_bDynamicDetection = TRUE;
    m_bIsFile = TRUE;
    m_strTarget = drive;
    m_strDevicePath.Empty();
    m_nSizeMB = sizeMB;
    m_bMediumFormatted = FALSE;
    m_strCipher.Empty();
    WipeText(m_strPassword);
    m_strFileSystem.Empty();
    m_bUserSize = FALSE;
    m_bAutoFatOnly = FALSE;
    // The pages are members, so they live as long as the sheet. Their order here is the order of
    // the steps.
    AddPage(&m_DynDetect);
    AddPage(&m_DynType);
    AddPage(&m_EncryAlgo);
    AddPage(&m_VolPassword);
    AddPage(&m_VolFormat);
    SetWizardMode();
    return TRUE;
}

CDlgCryptVolWizard *CDlgCryptVolWizard::Of(CWnd *page)
{
    // The cast is unchecked: `page` must already be created, with this sheet as its parent window.
    return static_cast<CDlgCryptVolWizard *>(page->GetParent());
}
