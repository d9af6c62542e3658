/*
 * Shows the drives the driver client reports as mounted and unmounts the selected one or the whole
 * list. Both buttons go through UnmountEntry, which turns a row into a drive root and hands it to
 * the client. Rows are not removed one by one: the list is rebuilt from the client's mask of
 * mounted drives, so after a partial failure it still shows what stayed mounted.
 */
#include "app/DlgUnmountVol.h"

#include "app/DialogLists.h"
#include "app/VolumeViewCalls.h"
#include "app/resource.h"

static const DWORD FullRowSelectAndHeaderDrag = 0x30;

// IDOK is the Unmount button here. Its handler does not call CDialog::OnOK, so the dialog stays
// open for another drive.
BEGIN_MESSAGE_MAP(CDlgUnmountVol, CDialog)
ON_BN_CLICKED(IDOK, OnUnmount)
ON_BN_CLICKED(IDC_UNMOUNT_ALL, OnUnmountAll)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDlgUnmountVol::CDlgUnmountVol(CDriverClient &driverClient, CWnd *pParent)
    : CDialog(IDD_UNMOUNT_VOLUME, pParent), m_DriverClient(driverClient), m_ViewCalls(NULL)
{
}

BOOL CDlgUnmountVol::UnmountEntry(int index, LPCSTR driveRoot)
{
    // With -1 the list control is not touched, so the call works without a window. Otherwise
    // column 0 must hold the bare root, such as E:\, since its text is what gets unmounted.
    CString drive = index == -1 ? CString(driveRoot) : m_MountedList.GetItemText(index, 0);
    return m_DriverClient.Unmount(drive, FALSE, m_hWnd);
}

void CDlgUnmountVol::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MOUNTED_DRIVES, m_MountedList);
    DDX_Control(pDX, IDC_UNMOUNT_ALL, m_UnmountAllButton);
    DDX_Control(pDX, IDOK, m_UnmountButton);
    DDX_Control(pDX, IDCANCEL, m_CloseButton);
}

BOOL CDlgUnmountVol::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_MountedList; the list cannot be styled
    // or filled before that.
    CDialog::OnInitDialog();
    m_Look.Apply(*this);
    m_MountedList.SetExtendedStyle(FullRowSelectAndHeaderDrag);
    static const DialogListColumn columns[] = {{IDS_COLUMN_DRIVE, LVCFMT_LEFT, 120},
                                               {IDS_COLUMN_TYPE, LVCFMT_LEFT, 100},
                                               {IDS_COLUMN_SIZE, LVCFMT_RIGHT, 120},
                                               {IDS_COLUMN_CIPHER, LVCFMT_LEFT, 170}};
    AddListColumns(m_MountedList, columns, 4);
    FillMountedList();
    return TRUE;
}

// Each row goes in at the top, so the list runs from the highest letter down.
void CDlgUnmountVol::FillMountedList()
{
    m_MountedList.DeleteAllItems();
    HIMAGELIST images = AttachListImages(m_MountedList);
    DWORD mounted = m_DriverClient.GetMountedDrives();
    for (int drive = 0; drive < 26; drive++) {
        if ((mounted & (1u << drive)) == 0)
            continue;
        CString root;
        root.Format("%c:\\", 'A' + drive);
        int image = AddSmallShellIcon(images, root);
        int row = m_MountedList.AddRow(0, root, static_cast<DWORD_PTR>(drive));
        SetRowImage(m_MountedList, row, image);
        m_MountedList.SetItemText(row, 1, GetDriveTypeName(root));
        m_MountedList.SetItemText(row, 2, FormatSizeText(m_DriverClient.GetDriveSize(root)));
        m_MountedList.SetItemText(row, 3, m_DriverClient.GetDriveCipherName(root));
    }
}

void CDlgUnmountVol::RefreshView()
{
    if (m_ViewCalls != NULL)
        m_ViewCalls->RefreshView();
}

// A failed unmount shows nothing of its own: the driver client has asked its force question.
void CDlgUnmountVol::OnUnmount()
{
    int row = m_MountedList.SelectedRow();
    if (row < 0) {
        AfxMessageBox(IDS_SELECT_DRIVE, MB_OK);
        return;
    }
    if (UnmountEntry(row, NULL)) {
        AfxMessageBox(IDS_UNMOUNTED, MB_OK);
        FillMountedList();
    }
    // The list is rebuilt only after a success, but the view is refreshed either way.
    RefreshView();
}

void CDlgUnmountVol::OnUnmountAll()
{
    int rows = m_MountedList.GetItemCount();
    if (rows == 0)
        return;
    BOOL anyFailed = FALSE;
    // The rows stay in place until the loop ends, so each index still names its drive. A failure
    // does not stop the loop; it only holds back the success message.
    for (int row = 0; row < rows; row++)
        if (!UnmountEntry(row, NULL))
            anyFailed = TRUE;
    if (!anyFailed)
        AfxMessageBox(IDS_UNMOUNTED, MB_OK);
    FillMountedList();
    RefreshView();
}

HBRUSH CDlgUnmountVol::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    return m_Look.ControlColor(pDC, pWnd, brush, {IDOK, IDCANCEL, IDC_MOUNTED_DRIVES}, {});
}

BOOL CDlgUnmountVol::OnEraseBkgnd(CDC *pDC)
{
    return m_Look.EraseBackground(*this, pDC);
}
