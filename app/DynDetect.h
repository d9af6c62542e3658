// The wizard's first page: the removable drives to choose from, and clearing the chosen one of
// the program's volumes and of an earlier container.
#pragma once

#include "app/ECListCtrlEx.h"

#include <afxwin.h>
#include <afxlistkit.h>
#include <afxprsht.h>

class CDriverClient;
class CVolumeStore;

class CDynDetect : public CPropertyPage {
    DECLARE_DYNAMIC(CDynDetect)
public:
    CDynDetect();

    CECListCtrlEx m_DriveList;
    CString m_strSelectedRow;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

private:
    // The row chosen as a drive, or -1 when none is (a heading or separator row counts as none).
    int SelectedDriveRow() const;
};

// Fills `list` with the drives on removable disks, grouped under their heading. 1.
BOOL FillPartitionList(CListCtrlEx &list, CDriverClient &client);

// Asks before the drive's volumes are unmounted and its container overwritten; 1 to go on, 0 to
// stay. `refresh` is set when the mounted volumes changed.
BOOL ConfirmOverwriteTarget(CString target, const CString &devicePath, int &refresh, CDriverClient &client,
                            CVolumeStore &store);

// The right pane reads the mount table again, when the program's main window shows one.
void RefreshRightPane();
