// The program's one client of the volume driver: the control device, the cached list of mounted
// volumes, mount and unmount, and the drive, partition and link utilities that need the driver.
#pragma once

#include "common/VolDrvControl.h"
#include "crypto/CryptoContext.h"

#include <afxstr.h>
#include <windows.h>

#include <mutex>

class CVolumeStore;

class CDriverClient {
public:
    CDriverClient();
    ~CDriverClient();
    CDriverClient(const CDriverClient &) = delete;
    CDriverClient &operator=(const CDriverClient &) = delete;

    // Connection and the temporary driver service.
    BOOL Open();
    void Close();
    int LoadDriverService();

    // The mount list and the queries answered from it.
    BOOL LoadMountList();
    BOOL LoadActivityTimes();
    DWORD GetMountedDrives();
    BOOL IsDriveMounted(LPCSTR drive);
    int FindVolumeDrive(LPCSTR volumePath);
    BOOL IsVolumeMounted(LPCSTR volumePath);
    BOOL FindVolumeByPrefix(LPCSTR prefix, CString *volumePath = NULL);
    BOOL FindLostDeviceDrive(CString &driveRoot);
    ULONGLONG GetMountedVolumeSize(LPCSTR drive);
    CString GetMountedVolumePath(LPCSTR drive);
    CString GetDriveCipherName(LPCSTR drive);
    ULONGLONG GetDriveSize(LPCSTR driveRoot);

    // Mount and unmount.
    BOOL Mount(LPCSTR volumePath, LPCSTR driveRoot, LPCSTR password, HWND owner = NULL);
    // Why the last Mount failed: the driver's result (VOLDRV_ERR_*), or MOUNT_FAILED_BEFORE_DRIVER
    // when the request never reached it or the driver answered done without the drive appearing.
    int GetLastMountResult() const { return m_LastMountResult; }
    BOOL Unmount(LPCSTR driveRoot, BYTE force, HWND owner = NULL);
    int SendDismount(int drive, BOOL force);
    HANDLE LockAndDismountDrive(int drive);
    BOOL IsDrivePath(LPCSTR path);
    BOOL IsHostDriveRemovable(LPCSTR volumePath);
    void NotifyDriveChange(WPARAM event, int drive);

    // Drives, partitions and links.
    BOOL ReadVolumeSector(LPCSTR path, BYTE *sector);
    BOOL ProbePath(LPCSTR path, BYTE *workBuffer);
    BOOL GetPartitionInfo(LPCSTR devicePath, ULONGLONG *size = NULL, DWORD *type = NULL, BOOL *removable = NULL);
    CString ResolveSymbolicLink(LPCSTR linkName);
    int DeviceToDrive(LPCSTR path);
    CString DriveRootToDevicePath(LPCSTR driveRoot);
    void WriteDynDetMarker(LPCSTR driveRoot);
    BOOL HasDynDetMarker(LPCSTR driveRoot);
    void SetDeviceFilesAttributes(LPCSTR driveRoot, int hide, BOOL skipContainer);
    BOOL DriveRootExists(LPCSTR driveRoot);

    // Volume creation: the whole creation with its repeated pass, and one pass of it.
    BOOL CreateVolume(LPCSTR volumePath, BOOL isFile, ULONGLONG size, LPCSTR cipherName, LPCSTR password,
                      int fileSystem, BOOL quick);
    BOOL CreateVolumeFile(LPCSTR targetPath, LPCSTR volumePath, BOOL isFile, ULONGLONG size, LPCSTR cipherName,
                          LPCSTR password, int fileSystem, BOOL quick);

    // The saved-volume store whose identities an unmount refreshes; the owner of both sets it.
    void SetVolumeStore(CVolumeStore *store) { m_VolumeStore = store; }

private:
    BOOL SendRequest(DWORD code, void *record, DWORD size);
    BOOL CheckDriverVersion();
    CString CachedDrivePath(int drive) const;
    BOOL IsListLoaded() const;
    void StoreMountList(const VolumeList &list, const VolumeDetails *details, DWORD answered);
    void FillMountRequest(MountRequest &request, LPCSTR volumePath, int drive, LPCSTR password);
    int DismountWithRetries(int drive, BYTE force);
    void RefreshStoredIdentity(const CString &volumePath);
    int RunCreationPass(LPCSTR volumePath, BOOL isFile, ULONGLONG size, LPCSTR cipherName, LPCSTR password,
                        int fileSystem, BOOL quick);
    void LockDeviceDrives(LPCSTR devicePath);
    BOOL FormatNtfsOnTemporaryMount(LPCSTR volumePath, LPCSTR password, PCRYPTO_CONTEXT context);

    HANDLE m_ControlDevice;
    BOOL m_ListLoaded;
    DWORD m_MountedDrives;
    ULONGLONG m_VolumeSizes[VOLDRV_DRIVE_COUNT];
    int m_ChainIds[VOLDRV_DRIVE_COUNT];
    WCHAR m_VolumePaths[VOLDRV_DRIVE_COUNT][VOLDRV_PATH_CHARS];
    BOOL m_FormattingMount;
    ActivityList m_Activity;
    CVolumeStore *m_VolumeStore;
    int m_LastMountResult;
    // The creation and search workers read the cache while the UI thread may reload it. The lock
    // is held only while the cache is copied in or out, never around a request, a message or a
    // call into the store.
    mutable std::mutex m_CacheLock;
};

#define MOUNT_FAILED_BEFORE_DRIVER (-1)

DWORD DriveLetterToMask(LPCSTR drive, int *index = NULL);
int FindHighestFreeDrive();

CString StripToDrivePath(LPCSTR path);
CString FormatSizeText(ULONGLONG size);
CString GetDriveTypeName(LPCSTR driveRoot);
CString GetPartitionTypeName(BYTE type);
BOOL SetDriveLabel(HWND owner, LPCSTR driveRoot, LPCSTR label);
BOOL FindDriveBySerial(DWORD serial, CString *driveRoot = NULL);
BOOL QueryStorageDescriptor(LPCSTR driveRoot, BYTE *buffer, DWORD *size);
BOOL IsWindowsXP();
