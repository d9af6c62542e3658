// The wizard's second page: makes the chosen drive usable (a system format when it has no file
// system, everything deleted for a full-size drive) and measures the room for the container.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxprsht.h>

class CDynType : public CPropertyPage {
    DECLARE_DYNAMIC(CDynType)
public:
    CDynType();

    CString m_strContainerPath;
    CAnimateCtrl m_Animation;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

private:
    BOOL FormatUnreadableDrive(const CString &root);
    BOOL EmptyDriveForFullSize(const CString &root);
};

// Deletes every file and folder under `path`; 1 when the walk finished, 0 when an entry could
// not be removed.
BOOL DeleteFolderContents(const CString &path);

// The most MiB a container at `root` may have, given `freeMB` free there: a FAT file holds at
// most 4 GiB less one byte.
UINT ContainerSizeLimitMB(const CString &root, UINT freeMB);
