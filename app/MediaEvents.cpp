// Drives coming and going: the shell's notifications to the view, the queue of unregistered
// drives that "Permit only registered drive" keeps out, and the removable-drive pass.
#include "app/Velmorer.h"

#include "app/AutomaticOperation.h"
#include "app/MainFrm.h"
#include "app/PaneCalls.h"
#include "app/ProgramStrings.h"
#include "app/resource.h"
#include "engine/Globals.h"
#include "engine/RegisteredDrives.h"

#include <ntddstor.h>
#include <shlobj.h>

#define MEDIA_EVENTS (SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_DRIVEREMOVED | SHCNE_DRIVEADD)
#define DRIVE_STRINGS_BUFFER 1024

CString DriveRootFromPidl(LPCITEMIDLIST pidl)
{
    char path[MAX_PATH + 1] = {};
    if (pidl == NULL || !::SHGetPathFromIDListA(pidl, path))
        return CString();
    return path;
}

BOOL CVelmorerApp::RegisterMediaNotify(HWND window)
{
    LPITEMIDLIST desktop = NULL;
    if (FAILED(::SHGetSpecialFolderLocation(window, CSIDL_DESKTOP, &desktop)))
        return FALSE;
    SHChangeNotifyEntry entry = {desktop, TRUE};
    m_MediaNotifyId = ::SHChangeNotifyRegister(window, SHCNRF_InterruptLevel | SHCNRF_ShellLevel, MEDIA_EVENTS,
                                               WM_APP_MEDIANOTIFY, 1, &entry);
    ::ILFree(desktop);
    return m_MediaNotifyId != 0;
}

void CVelmorerApp::UnregisterMediaNotify()
{
    if (m_MediaNotifyId != 0) {
        ::SHChangeNotifyDeregister(m_MediaNotifyId);
        m_MediaNotifyId = 0;
    }
}

static CMainFrame *GetMainFrame() { return static_cast<CMainFrame *>(AfxGetMainWnd()); }

// The own drive's event is the program's own mount or dismount: its caller refreshes the panes
// itself. Another drive's event meanwhile is a person's and is handled.
static void OnDriveArrival(CVelmorerApp &app, const CString &root)
{
    CDriverClient &client = app.GetDriverClient();
    if (root.IsEmpty() || !client.DriveRootExists(root) || client.IsDriveMounted(root))
        return;
    BOOL registered = IsDriveRegistered(root);
    if (!RegisteredDriveList::IsPermitOnlyRegistered() || registered) {
        if (!IsOwnMountDrive(root))
            RefreshPanes();
        return;
    }
    app.PendingDrives.Add(root);
    if (GetMainFrame() != NULL)
        GetMainFrame()->StartDrivePollTimer();
}

// Only the removed drive's own entry leaves the queue: another pending drive still has to be
// ejected.
static void DropPendingDrive(CSortStringArray &pending, const CString &root)
{
    for (INT_PTR index = 0; index < pending.GetSize(); ++index)
        if (pending[index].CompareNoCase(root) == 0) {
            pending.RemoveAt(index);
            return;
        }
}

static void OnDriveRemoval(CVelmorerApp &app, const CString &root)
{
    CDriverClient &client = app.GetDriverClient();
    if (root.IsEmpty() || client.IsDriveMounted(root) || IsOwnMountDrive(root))
        return;
    DropPendingDrive(app.PendingDrives, root);
    if (app.PendingDrives.GetSize() == 0) {
        RefreshPanes();
        if (GetMainFrame() != NULL)
            GetMainFrame()->StopDrivePollTimer();
    }
    app.GetVolumeStore().Refresh(FALSE, NULL);
    CString volumePath;
    if (client.FindVolumeByPrefix(root, &volumePath)) {
        if (AfxMessageBox(IDS_CONFIRM_DELETE_LOST_DRIVE, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            AfxMessageBox(IDS_REINSERT_DISK);
        int drive = client.FindVolumeDrive(volumePath);
        if (drive >= 0) {
            CString volumeRoot;
            volumeRoot.Format("%c:\\", 'A' + drive);
            client.Unmount(volumeRoot, FALSE, NULL);
        }
        return;
    }
    CString lostRoot;
    if (client.FindLostDeviceDrive(lostRoot)) {
        CString text;
        text.Format(LoadProgramString(IDS_LOST_DRIVE_FATAL), static_cast<LPCTSTR>(lostRoot));
        AfxMessageBox(text);
    }
}

LRESULT CVelmorerApp::OnShellMediaEvent(UINT, WPARAM wParam, LPARAM lParam)
{
    // A removal question of an earlier event, or a prompt of an automatic pass, is still open.
    LPCITEMIDLIST *items = reinterpret_cast<LPCITEMIDLIST *>(wParam);
    CString root = DriveRootFromPidl(items != NULL ? items[0] : NULL);
    BOOL own = IsOwnMountDrive(root);
    CAutomaticOperation operation;
    if (operation.Entered()) {
        switch (lParam) {
        case SHCNE_MEDIAINSERTED:
        case SHCNE_DRIVEADD:
            OnDriveArrival(*this, root);
            break;
        case SHCNE_MEDIAREMOVED:
        case SHCNE_DRIVEREMOVED:
            OnDriveRemoval(*this, root);
            break;
        }
    }
    if (own)
        EndOwnMount();
    return 0;
}

// Fixed disks count only when they hang on USB or IEEE 1394: a stick that calls itself fixed.
static BOOL IsExternalFixedDisk(LPCSTR root)
{
    BYTE descriptor[sizeof(STORAGE_DEVICE_DESCRIPTOR)] = {};
    DWORD size = sizeof descriptor;
    if (!QueryStorageDescriptor(root, descriptor, &size))
        return FALSE;
    STORAGE_BUS_TYPE bus = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR *>(descriptor)->BusType;
    return bus == BusTypeUsb || bus == BusType1394;
}

void CVelmorerApp::ScanRemovableDrives()
{
    char roots[DRIVE_STRINGS_BUFFER] = {};
    if (::GetLogicalDriveStringsA(sizeof roots, roots) == 0)
        return;
    CString fixed = LoadProgramString(IDS_DRIVE_FIXED);
    CString cdrom = LoadProgramString(IDS_DRIVE_CDROM);
    for (const char *root = roots; *root != '\0'; root += strlen(root) + 1) {
        CString drive = root;
        if (drive.CompareNoCase("A:\\") == 0 || drive.CompareNoCase("B:\\") == 0)
            continue;
        CString type = GetDriveTypeName(root);
        if ((type == fixed && !IsExternalFixedDisk(root)) || type == cdrom)
            continue;
        if (m_DriverClient.IsDriveMounted(root))
            continue;
        CheckRegisteredDrive(drive);
        m_VolumeStore.Refresh(TRUE, &drive);
    }
}
