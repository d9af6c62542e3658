#include "engine/VolumeCreation.h"
#include "engine/CreationMessages.h"
#include "engine/CreationPause.h"
#include "engine/DriverClient.h"
#include "engine/FatFormatter.h"
#include "engine/Globals.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#define SECTOR_BYTES 512
#define LAST_PARTITION_OF_DISK 31
#define RAW_DEVICE_FLAGS_REMOVE (DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE)
#define PASS_REFUSED -1

int ChainIdOfCipherName(LPCSTR CipherName)
{
    static const struct {
        LPCSTR Name;
        int ChainId;
    } Names[] = {{"Rijndael (AES)", 1}, {"Two fish", 2}, {"Blowfish", 3}};
    if (CipherName == nullptr)
        return 0;
    for (const auto &Row : Names)
        if (strcmp(CipherName, Row.Name) == 0)
            return Row.ChainId;
    return 0;
}

BOOL IsCreatableVolumeSize(uint64_t Size, int FileSystem)
{
    if (Size < VOLDRV_MIN_VOLUME_BYTES)
        return FALSE;
    if (FileSystem == CREATION_FS_NTFS)
        return TRUE;
    FAT_LAYOUT Layout;
    return SelectFatLayout((Size - SECTOR_BYTES) / SECTOR_BYTES, &Layout);
}

int CloseCreationHandle()
{
    CreationCancelled = 1;
    // A writer held by a pause sees the cancel at once.
    ResumeCreation();
    return 0;
}

// The drive of a device, and of every partition of a whole disk, loses its file system before
// the device is written; the partitions of a disk stay locked for the rest of the run.
void CDriverClient::LockDeviceDrives(LPCSTR devicePath)
{
    int drive = DeviceToDrive(devicePath);
    if (drive >= 0) {
        HANDLE handle = LockAndDismountDrive(drive);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    if (strstr(devicePath, "\\Partition0") == nullptr)
        return;
    CString disk(devicePath);
    disk = disk.Left(disk.ReverseFind('\\'));
    for (int n = 1; n <= LAST_PARTITION_OF_DISK; n++) {
        CString partition;
        partition.Format("%s\\Partition%d", static_cast<LPCSTR>(disk), n);
        int partitionDrive = DeviceToDrive(partition);
        if (partitionDrive >= 0)
            LockAndDismountDrive(partitionDrive);
    }
}

// 1 done, 0 failed, PASS_REFUSED when the device cannot be reached at all.
int CDriverClient::RunCreationPass(LPCSTR volumePath, BOOL isFile, ULONGLONG size, LPCSTR cipherName,
                                   LPCSTR password, int fileSystem, BOOL quick)
{
    if (isFile)
        return CreateVolumeFile(volumePath, volumePath, isFile, size, cipherName, password, fileSystem, quick);

    LockDeviceDrives(volumePath);
    CString rawName;
    rawName.Format("xyz%d", rand());
    if (!DefineDosDeviceA(DDD_RAW_TARGET_PATH, rawName, volumePath)) {
        ShowCreationMessage(FALSE, IDS_DOSDEV_LINK_FAILED, volumePath);
        return PASS_REFUSED;
    }
    CString target;
    target.Format("\\\\.\\%s", static_cast<LPCSTR>(rawName));
    BOOL done = CreateVolumeFile(target, volumePath, isFile, size, cipherName, password, fileSystem, quick);
    DefineDosDeviceA(RAW_DEVICE_FLAGS_REMOVE, rawName, volumePath);
    return done ? 1 : 0;
}

BOOL CDriverClient::CreateVolume(LPCSTR volumePath, BOOL isFile, ULONGLONG size, LPCSTR cipherName,
                                 LPCSTR password, int fileSystem, BOOL quick)
{
    CreateRetryPass = 0;
    CreationCancelled = 0;
    // Refused before any pass: nothing is written, and a file already at the path stays.
    if (ChainIdOfCipherName(cipherName) == 0) {
        ShowCreationText(FALSE, "INTERNAL:Unknown algo name in format");
        return FALSE;
    }
    if (!IsCreatableVolumeSize(size, fileSystem))
        return FALSE;

    int result = RunCreationPass(volumePath, isFile, size, cipherName, password, fileSystem, quick);
    if (result == PASS_REFUSED)
        return FALSE;
    // A cancelled creation is not run again: a second pass would bring back the container the
    // canceller is deleting.
    if (result == 0 && !CreationCancelled) {
        CreateRetryPass = 1;
        result = RunCreationPass(volumePath, isFile, size, cipherName, password, fileSystem, quick);
        if (result == PASS_REFUSED)
            return FALSE;
    }
    if (result == 1) {
        MessageBeep(0xFFFFFFFF);
        return TRUE;
    }
    if (isFile)
        DeleteFileA(volumePath);
    return FALSE;
}
