#include "app/DlgVolumeUninstall.h"

#include "app/DialogLook.h"
#include "app/DlgSelectUnfmtDrv.h"
#include "app/resource.h"
#include "engine/Globals.h"

#include <shlwapi.h>

// The container the program keeps on a prepared drive, among its program files.
static const char ContainerFileName[] = "dyndtc.qvd";

BEGIN_MESSAGE_MAP(CDlgVolumeUninstall, CDialog)
ON_BN_CLICKED(IDC_UNINSTALL_SELECT, OnClickedSelectDrive)
ON_BN_CLICKED(IDOK, OnClickedUninstall)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgVolumeUninstall::CDlgVolumeUninstall(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_VOLUME_UNINSTALL, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore)
{
}

static CString WithBackslash(const CString &driveRoot)
{
    return driveRoot.Right(1) == "\\" ? driveRoot : driveRoot + "\\";
}

static BOOL IsProgramFileName(const CString &name)
{
    for (int i = 0; i < DEVICE_PROGRAM_FILE_COUNT; ++i)
        if (DeviceProgramFiles[i].CompareNoCase(name) == 0)
            return TRUE;
    return FALSE;
}

BOOL CDlgVolumeUninstall::HasDeviceProgramFiles(const CString &driveRoot)
{
    CString root = WithBackslash(driveRoot);
    for (int i = 0; i < DEVICE_PROGRAM_FILE_COUNT; ++i)
        if (!PathFileExistsA(root + DeviceProgramFiles[i]))
            return FALSE;
    return TRUE;
}

// Only the root is looked at: a file of the same name in a folder is the user's. The names
// are matched as the file system matches them, without regard to case, so that a file renamed
// by another system is removed too; the result counts what is still there afterwards.
BOOL CDlgVolumeUninstall::DeleteDeviceFiles(const CString &driveRoot)
{
    CString root = WithBackslash(driveRoot);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(root + "*.*", &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            CString name = entry.cFileName;
            if (name == "." || name == "..")
                continue;
            CString path = root + name;
            BOOL folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            SetFileAttributesA(path, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
            if (!folder && IsProgramFileName(name))
                DeleteFileA(path);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    for (int i = 0; i < DEVICE_PROGRAM_FILE_COUNT; ++i)
        if (PathFileExistsA(root + DeviceProgramFiles[i]))
            return FALSE;
    return TRUE;
}

void CDlgVolumeUninstall::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_UninstallButton);
    DDX_Control(pDX, IDCANCEL, m_CloseButton);
    DDX_Text(pDX, IDC_UNINSTALL_DRIVE, m_DriveText);
}

BOOL CDlgVolumeUninstall::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_UninstallButton.EnableWindow(FALSE);
    GetDlgItem(IDC_UNINSTALL_PROGRESS)->ShowWindow(SW_HIDE);
    LoadDialogBackground(m_Background);
    SetDialogTitleFont(*GetDlgItem(IDC_DIALOG_TITLE), m_TitleFont);
    m_DriveText.Empty();
    m_DriveRoot.Empty();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgVolumeUninstall::OnClickedSelectDrive()
{
    CDlgSelectUnfmtDrv select(m_DriverClient, m_VolumeStore, this);
    if (select.DoModal() != IDOK)
        return;
    m_DriveRoot = select.GetDriveRoot();
    m_DriveText = m_DriveRoot;
    UninstallDriveRoot = m_DriveRoot;
    UpdateData(FALSE);
    m_UninstallButton.EnableWindow(HasDeviceProgramFiles(m_DriveRoot));
}

// A disabled Uninstall loses the focus; it goes to Close, so that the keyboard still works.
void CDlgVolumeUninstall::ShowProgress(BOOL running)
{
    CWnd *progress = GetDlgItem(IDC_UNINSTALL_PROGRESS);
    progress->ShowWindow(running ? SW_SHOW : SW_HIDE);
    progress->UpdateWindow();
    m_UninstallButton.EnableWindow(FALSE);
    GotoDlgCtrl(&m_CloseButton);
    m_CloseButton.SetWindowText(running ? "Cancel" : "Close");
}

// The drive's container is unmounted by this program, quietly: no copy of the program on the
// medium is ever started. A container still in use stays mounted, and the deletion then
// reports that the drive was not cleared.
void CDlgVolumeUninstall::UnmountDriveContainer()
{
    m_DriverClient.LoadMountList();
    int drive = m_DriverClient.FindVolumeDrive(WithBackslash(UninstallDriveRoot) + ContainerFileName);
    if (drive < 0)
        return;
    CString mountedRoot;
    mountedRoot.Format("%c:\\", 'A' + drive);
    DriverQuietFlag = 1;
    m_DriverClient.Unmount(mountedRoot, 0, m_hWnd);
    DriverQuietFlag = 0;
}

void CDlgVolumeUninstall::OnClickedUninstall()
{
    UpdateData(TRUE);
    if (AfxMessageBox("This operation will delete all files stored in the selected device.\n"
                      "Are you sure you want to continue?",
                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    ShowProgress(TRUE);
    UnmountDriveContainer();
    if (DeleteDeviceFiles(UninstallDriveRoot)) {
        GetDlgItem(IDC_UNINSTALL_PROGRESS)->ShowWindow(SW_HIDE);
        UpdateWindow();
        AfxMessageBox("Uninstallation is complete successfully!\nPlease remove the device to reflect the changes.",
                      MB_OK);
    } else {
        AfxMessageBox("Error in drive uninstallation !", MB_OK);
    }
    ShowProgress(FALSE);
    UpdateData(FALSE);
}

BOOL CDlgVolumeUninstall::OnEraseBkgnd(CDC *pDC)
{
    PaintDialogBackground(*this, *pDC, m_Background);
    return TRUE;
}

HBRUSH CDlgVolumeUninstall::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    int id = pWnd->GetDlgCtrlID();
    if (nCtlColor == CTLCOLOR_STATIC && (id == IDC_DIALOG_TITLE || id == IDC_STATIC))
        return TransparentText(*pDC, RGB(0, 0, 0));
    if (nCtlColor == CTLCOLOR_BTN && (id == IDOK || id == IDCANCEL))
        return TransparentText(*pDC, DIALOG_BUTTON_TEXT_COLOUR);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
