// Opening the driver's control device, installing the driver as a temporary service when the
// device is missing, and checking that the driver speaks our interface version.
#include "engine/DriverClient.h"
#include "engine/DriverMessages.h"
#include "engine/Globals.h"

#include <winsvc.h>

#include <cstring>

// No device is open at first, so Close and the destructor do nothing until Open succeeds. The
// arrays and the activity record are plain memory without constructors of their own, hence the
// explicit zeroing.
CDriverClient::CDriverClient()
    : m_ControlDevice(INVALID_HANDLE_VALUE), m_ListLoaded(FALSE), m_MountedDrives(0), m_FormattingMount(FALSE),
      m_VolumeStore(NULL), m_LastMountResult(MOUNT_FAILED_BEFORE_DRIVER)
{
    std::memset(m_VolumeSizes, 0, sizeof m_VolumeSizes);
    std::memset(m_ChainIds, 0, sizeof m_ChainIds);
    std::memset(m_VolumePaths, 0, sizeof m_VolumePaths);
    std::memset(&m_Activity, 0, sizeof m_Activity);
}

CDriverClient::~CDriverClient()
{
    Close();
}

// Resets the member after closing, so a second call, or the destructor after an explicit Close,
// does not close the same handle value twice.
void CDriverClient::Close()
{
    if (m_ControlDevice == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(m_ControlDevice);
    m_ControlDevice = INVALID_HANDLE_VALUE;
}

static HANDLE OpenControlDevice()
{
    // Zero access rights are enough to send control requests that ask for no read or write access.
    // OPEN_EXISTING makes the call fail while the driver is not loaded, which is how Open notices
    // it.
    return CreateFileA(VOLDRV_USER_PATH, 0, 0, NULL, OPEN_EXISTING, 0, NULL);
}

BOOL CDriverClient::Open()
{
    m_ControlDevice = OpenControlDevice();
    // A missing device is taken as a driver not yet running: install and start it, then try
    // exactly once more.
    if (m_ControlDevice == INVALID_HANDLE_VALUE) {
        if (LoadDriverService() != 0) {
            ShowDriverMessage(IDS_DRIVER_LOAD_FAILED);
            return FALSE;
        }
        m_ControlDevice = OpenControlDevice();
        if (m_ControlDevice == INVALID_HANDLE_VALUE) {
            ShowDriverMessage(IDS_DRIVER_LOAD_FAILED);
            return FALSE;
        }
    }
    if (!CheckDriverVersion()) {
        ShowDriverMessage(IDS_DRIVER_ACCESS_FAILED);
        return FALSE;
    }
    return TRUE;
}

// A failed request and a different version number give the same FALSE. The match must be exact,
// since the record layouts are shared with the driver.
BOOL CDriverClient::CheckDriverVersion()
{
    DWORD version = 0;
    if (!SendRequest(IOCTL_VOLDRV_GET_VERSION, &version, sizeof version))
        return FALSE;
    return version == VOLDRV_VERSION;
}

// Every driver record travels in one buffer, in and out.
BOOL CDriverClient::SendRequest(DWORD code, void *record, DWORD size)
{
    // The byte count is required for a call without an OVERLAPPED, but is not passed on. A short
    // answer therefore looks like a full one, which is why callers zero their records first.
    DWORD returned = 0;
    return DeviceIoControl(m_ControlDevice, code, record, size, record, size, &returned, NULL);
}

// The driver ships beside the program.
static CString DriverFilePath()
{
    // The buffer is zeroed and one byte longer than the size passed, so the path stays terminated
    // even when it is cut off.
    char module[MAX_PATH + 1] = {0};
    GetModuleFileNameA(NULL, module, MAX_PATH);
    CString path = module;
    // Keeps the last backslash, so the file name can be appended directly.
    path = path.Left(path.ReverseFind('\\') + 1);
    return path + LoadEngineString(IDS_DRIVER_FILE);
}

static BOOL DriverFileExists(const CString &path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(search);
    return TRUE;
}

// Returns 0 once the driver is started. 100 stands for a missing driver file or denied access, 1
// for the other failures; Open treats both alike.
int CDriverClient::LoadDriverService()
{
    CString driverPath = DriverFilePath();
    if (!DriverFileExists(driverPath)) {
        ShowDriverMessage(IDS_DRIVER_NOT_FOUND);
        return 100;
    }
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
    if (manager == NULL) {
        if (GetLastError() != ERROR_ACCESS_DENIED)
            return 1;
        ShowDriverMessage(IDS_SERVICE_ACCESS_DENIED);
        return 100;
    }
    SC_HANDLE service = CreateServiceA(manager, DriverServiceName, DriverServiceName, SERVICE_ALL_ACCESS,
                                       SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                       driverPath, NULL, NULL, NULL, NULL, NULL);
    if (service == NULL) {
        // Read at once, because loading the string below may change the thread's last error.
        DWORD error = GetLastError();
        CString text;
        text.Format("%s\nERROR:%u", static_cast<LPCSTR>(LoadEngineString(IDS_SERVICE_MANAGER_FAILED)), error);
        ShowDriverText(text);
        CloseServiceHandle(manager);
        return 1;
    }
    BOOL started = StartServiceA(service, 0, NULL);
    if (!started) {
        CString text;
        text.Format("Failed to StartService\nError %d", static_cast<int>(GetLastError()));
        ShowDriverText(text);
    }
    // The service entry is only the way in; a started driver keeps running without it.
    DeleteService(service);
    // The deleted entry disappears only when its handles are closed and the driver has stopped. It
    // is also deleted after a failed start, so the same name can be created again.
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return started ? 0 : 1;
}
