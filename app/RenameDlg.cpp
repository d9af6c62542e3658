/*
 * Lists the drives on which the driver reports a mounted volume and, on OK, hands the chosen drive
 * and the typed text to SetDriveLabel. Both outcomes are told to the user; a success also
 * refreshes the view set through SetViewCalls, if there is one.
 */
#include "app/RenameDlg.h"

#include "app/DialogLists.h"
#include "app/VolumeViewCalls.h"
#include "app/resource.h"

CRenameDlg::CRenameDlg(CDriverClient &driverClient, CWnd *pParent)
    : CDialog(IDD_RENAME_LABEL, pParent), m_DriverClient(driverClient), m_ViewCalls(NULL)
{
}

void CRenameDlg::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RENAME_DRIVE, m_DriveCombo);
    DDX_Text(pDX, IDC_NEW_LABEL, m_NewLabel);
    DDX_Control(pDX, IDOK, m_RenameButton);
    DDX_Control(pDX, IDCANCEL, m_CancelButton);
}

// The mounted drive processed last stays selected.
BOOL CRenameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CStringArray roots;
    CDWordArray positions;
    ReadDriveRoots(roots, positions);
    for (INT_PTR i = 0; i < roots.GetSize(); i++) {
        if (!m_DriverClient.IsDriveMounted(roots[i]))
            continue;
        // The loop skips drives, so i is not the row number; the data and the selection go by the
        // row AddString returns.
        int entry = m_DriveCombo.AddString(roots[i]);
        m_DriveCombo.SetItemData(entry, positions[i]);
        m_DriveCombo.SetCurSel(entry);
    }
    return TRUE;
}

// The label goes to the file system as typed: the file system judges it, and the dialog closes
// whatever the outcome.
void CRenameDlg::OnOK()
{
    UpdateData(TRUE);
    int entry = m_DriveCombo.GetCurSel();
    // Without a selection the dialog stays open, so that the user can still choose a drive.
    if (entry == CB_ERR) {
        AfxMessageBox(IDS_SELECT_TARGET_DRIVE, MB_OK);
        return;
    }
    CString drive;
    m_DriveCombo.GetLBText(entry, drive);
    // "F:\" becomes "F:".
    drive.Trim('\\');
    if (SetDriveLabel(m_hWnd, drive, m_NewLabel)) {
        AfxMessageBox(IDS_LABEL_RENAMED, MB_OK);
        if (m_ViewCalls != NULL)
            m_ViewCalls->RefreshView();
    } else {
        AfxMessageBox(IDS_LABEL_RENAME_FAILED, MB_OK);
    }
    EndDialog(IDOK);
}
