#include "app/DlgSelectUnfmtDrv.h"

#include "app/resource.h"
#include "engine/DriverClient.h"
#include "engine/VolumeStore.h"

#include <shellapi.h>

IMPLEMENT_DYNAMIC(CDlgSelectUnfmtDrv, CDialog)

#define DRIVE_ICON_SIZE 16
#define DRIVE_ICON_COUNT 25
#define SMALL_SYSTEM_ICON_FLAGS 0x4111
#define LIST_ICON_FIRST 142
#define LIST_ICON_SECOND 161
#define DRIVE_LETTERS 26

static const char DevicePrefix[] = "\\Device\\";

CDlgSelectUnfmtDrv::CDlgSelectUnfmtDrv(CDriverClient &client, CVolumeStore &store, CWnd *pParent)
    : CDialog(IDD_SELECT_UNFORMATTED_DRIVE, pParent), m_Client(client), m_Store(store)
{
}

void CDlgSelectUnfmtDrv::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_DRIVE_LIST, m_DriveList);
}

// A partition or drive saved as a volume is the program's; a container saves no device path.
static BOOL IsSavedDevice(const CStringArray &paths, const CString &devicePath)
{
    for (int i = 0; i < paths.GetSize(); i++)
        if (paths[i].Left(static_cast<int>(sizeof DevicePrefix - 1)) == DevicePrefix &&
            paths[i].CompareNoCase(devicePath) == 0)
            return TRUE;
    return FALSE;
}

void CDlgSelectUnfmtDrv::AddDriveRows()
{
    CImageList images;
    images.Create(DRIVE_ICON_SIZE, DRIVE_ICON_SIZE, ILC_COLOR32, DRIVE_ICON_COUNT, 0);
    for (UINT id : {LIST_ICON_FIRST, LIST_ICON_SECOND}) {
        HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
        if (icon != NULL)
            images.Add(icon);
    }
    m_Store.Refresh(FALSE, NULL);
    CStringArray paths;
    m_Store.GetPaths(paths);
    DWORD drives = GetLogicalDrives();
    for (int drive = 0; drive < DRIVE_LETTERS; drive++) {
        if ((drives & (1u << drive)) == 0)
            continue;
        CString root;
        root.Format("%c:\\", 'A' + drive);
        if (IsSavedDevice(paths, m_Client.DriveRootToDevicePath(root)))
            continue;
        int row = m_DriveList.AddRow(m_DriveList.GetItemCount(), root, drive);
        SHFILEINFOA info = {};
        if (SHGetFileInfoA(root, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SMALL_SYSTEM_ICON_FLAGS) && info.hIcon) {
            m_DriveList.SetItem(row, 0, LVIF_IMAGE, NULL, images.Add(info.hIcon), 0, 0, 0);
            DestroyIcon(info.hIcon);
        }
        ULONGLONG size = m_Client.GetDriveSize(root);
        m_DriveList.SetItemText(row, 1, size != 0 ? FormatSizeText(size) : CString());
    }
    m_DriveList.SetImageList(&images, LVSIL_SMALL);
    images.Detach();
}

BOOL CDlgSelectUnfmtDrv::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strDriveRoot.Empty();
    m_DriveList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CString heading;
    heading.LoadString(IDS_COLUMN_DRIVE);
    m_DriveList.AddColumn(heading, LVCFMT_LEFT, 100);
    heading.LoadString(IDS_COLUMN_SIZE);
    m_DriveList.AddColumn(heading, LVCFMT_RIGHT, 135);
    m_DriveList.EnableWindow(TRUE);
    m_DriveList.DeleteAllItems();
    AddDriveRows();
    return TRUE;
}

void CDlgSelectUnfmtDrv::OnOK()
{
    int row = m_DriveList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        AfxMessageBox(IDS_SELECT_DRIVE, MB_OK);
        return;
    }
    m_strDriveRoot = m_DriveList.GetItemText(row, 0);
    CDialog::OnOK();
}
