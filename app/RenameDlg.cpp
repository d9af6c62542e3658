#include "app/RenameDlg.h"

#include "app/VolumeViewCalls.h"
#include "app/resource.h"

static const DWORD DriveStringsSize = 1024;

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
    char roots[DriveStringsSize] = "";
    DWORD length = GetLogicalDriveStringsA(DriveStringsSize, roots);
    if (length == 0 || length > DriveStringsSize)
        return TRUE;
    for (const char *root = roots; *root != '\0'; root += strlen(root) + 1) {
        if (!m_DriverClient.IsDriveMounted(root))
            continue;
        int entry = m_DriveCombo.AddString(root);
        m_DriveCombo.SetItemData(entry, static_cast<DWORD_PTR>(root - roots));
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
    if (entry == CB_ERR) {
        AfxMessageBox(IDS_SELECT_TARGET_DRIVE, MB_OK);
        return;
    }
    CString drive;
    m_DriveCombo.GetLBText(entry, drive);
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
