/*
 * Lets the user pick a drive from those present, leaving out drives already saved as encrypted
 * devices. Opening the dialog sets up two columns and fills them once: FillDriveList refreshes the
 * volume store, compares each drive's device path with the stored paths and appends a row for each
 * drive that is left. OnOK copies the chosen root into m_DriveRoot, which the caller can read
 * after IDOK.
 */
#include "app/DlgSelectUnfmtDrv.h"

#include "app/DialogLists.h"
#include "app/resource.h"

#include <shellapi.h>

// The shell's small icon of a drive root, taken by its attributes alone.
static const UINT DriveIconFlags = SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
static const int DriveCount = 26;
static const char DevicePathPrefix[] = "\\Device\\";

CDlgSelectUnfmtDrv::CDlgSelectUnfmtDrv(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_SELECT_UNFORMATTED_DRIVE, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore)
{
}

void CDlgSelectUnfmtDrv::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_DRIVE_LIST, m_DriveList);
}

BOOL CDlgSelectUnfmtDrv::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Cleared on every opening, so that after Cancel no root from an earlier run is left.
    m_DriveRoot.Empty();
    m_DriveList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CString heading;
    heading.LoadString(IDS_COLUMN_DRIVE);
    m_DriveList.InsertColumn(0, heading, LVCFMT_LEFT, 100);
    heading.LoadString(IDS_COLUMN_SIZE);
    m_DriveList.InsertColumn(1, heading, LVCFMT_RIGHT, 135);
    m_DriveList.EnableWindow(TRUE);
    FillDriveList();
    return TRUE;
}

// Only encrypted partitions and drives are stored by their kernel device path; a container
// saved in the store does not hide the drive it lies on.
BOOL CDlgSelectUnfmtDrv::IsSavedAsDevice(const CString &devicePath, const CStringArray &storedPaths) const
{
    for (INT_PTR i = 0; i < storedPaths.GetSize(); ++i) {
        const CString &stored = storedPaths[i];
        // The prefix is 8 characters, sizeof counting the closing zero as a ninth. As a match must
        // start with it, a drive whose device path comes back empty is never taken for saved and
        // stays in the list.
        if (stored.Left(static_cast<int>(sizeof DevicePathPrefix - 1)).CompareNoCase(DevicePathPrefix) == 0 &&
            stored.CompareNoCase(devicePath) == 0)
            return TRUE;
    }
    return FALSE;
}

void CDlgSelectUnfmtDrv::AppendDriveRow(int drive, const CString &root)
{
    SHFILEINFOA info = {};
    SHGetFileInfoA(root, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, DriveIconFlags);
    // Without a shell icon the row takes image 0, the first of the two icons FillDriveList loads.
    int image = info.hIcon != NULL ? m_Images.Add(info.hIcon) : 0;
    if (info.hIcon != NULL)
        DestroyIcon(info.hIcon);
    int row = m_DriveList.InsertItem(m_DriveList.GetItemCount(), root, image);
    // The drive number, 0 for A to 25 for Z.
    m_DriveList.SetItemData(row, static_cast<DWORD_PTR>(drive));
    ULONGLONG size = m_DriverClient.GetDriveSize(root);
    // A drive whose size is given as 0 keeps an empty cell.
    m_DriveList.SetItemText(row, 1, size != 0 ? FormatSizeText(size) : CString());
}

void CDlgSelectUnfmtDrv::FillDriveList()
{
    m_DriveList.DeleteAllItems();
    m_Images.DeleteImageList();
    m_Images.Create(16, 16, ILC_COLOR32, DriveCount, 0);
    // These two take images 0 and 1, so the drives' own icons start at 2.
    m_Images.Add(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PANE_FIRST)));
    m_Images.Add(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PANE_SECOND)));
    // Refreshed before the paths are read, as this one copy of them serves for every drive below.
    m_VolumeStore.Refresh(FALSE, NULL);
    CStringArray storedPaths;
    m_VolumeStore.GetPaths(storedPaths);
    CStringArray roots;
    ReadPresentDriveRoots(roots);
    for (INT_PTR i = 0; i < roots.GetSize(); ++i) {
        const CString &root = roots[i];
        if (IsSavedAsDevice(m_DriverClient.DriveRootToDevicePath(root), storedPaths))
            continue;
        // "E:\" gives 4; this relies on the roots having capital letters.
        AppendDriveRow(root[0] - 'A', root);
    }
    m_DriveList.SetImageList(&m_Images, LVSIL_SMALL);
}

void CDlgSelectUnfmtDrv::OnOK()
{
    POSITION position = m_DriveList.GetFirstSelectedItemPosition();
    // With nothing chosen the dialog stays open, because EndDialog is not reached.
    if (position == NULL) {
        AfxMessageBox(IDS_SELECT_DRIVE, MB_OK);
        return;
    }
    m_DriveRoot = m_DriveList.GetItemText(m_DriveList.GetNextSelectedItem(position), 0);
    EndDialog(IDOK);
}
