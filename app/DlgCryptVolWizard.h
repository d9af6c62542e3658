// The creation wizard: a Wizard97 sheet of five pages that prepares a removable drive for
// Vavudiv Evavezura. The pages fill in the shared creation state below; the confirmation page
// copies it to the creation worker.
#pragma once

#include "app/DlgWizEncryAlgo.h"
#include "app/DlgWizVolFormat.h"
#include "app/DlgWizVolPassword.h"
#include "app/DynDetect.h"
#include "app/DynType.h"
#include "app/WizardServices.h"

#include <afxwin.h>
#include <afxprsht.h>

// The file-system values of m_nFileSystem.
#define WIZARD_FS_FAT 1
#define WIZARD_FS_NTFS 5

class CDlgCryptVolWizard : public CPropertySheet {
    DECLARE_DYNAMIC(CDlgCryptVolWizard)
public:
    CDlgCryptVolWizard(CWnd *pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark, HPALETTE hpalWatermark,
                       HBITMAP hbmHeader, const CWizardServices &services);
    ~CDlgCryptVolWizard() override;

    // Prepares a run on `drive` with a volume of `sizeMB`; both are placeholders the first two
    // pages replace. 1.
    BOOL StartDynamicDetection(const CString &drive, UINT sizeMB);

    CDynDetect m_DynDetect;
    CDlgWizEncryAlgo m_EncryAlgo;
    CDlgWizVolPassword m_VolPassword;
    CDlgWizVolFormat m_VolFormat;
    CDynType m_DynType;

    BOOL m_bIsFile;
    CString m_strTarget; // the drive root, "E:\"
    CString m_strDevicePath;
    UINT m_nSizeMB;
    CString m_strCipher;
    CString m_strPassword;
    BOOL m_bDynamicDetection;
    BOOL m_bUserSize;
    BOOL m_bAutoFatOnly;
    BOOL m_bDynamicStart;
    UINT m_nFileSystem;
    BOOL m_bQuickFormat;
    CString m_strFileSystem;
    BOOL m_bMediumFormatted;

    CWizardServices m_Services;

    // The sheet a page lives in.
    static CDlgCryptVolWizard *Of(CWnd *page);
};
