/*
 * Carries out one creation pass: the header goes into the first sector and the data area follows
 * it. FAT is written directly into the open target. For NTFS the area is filled, the target is
 * closed, and the volume is mounted on a spare drive letter for the system to format. The crypto
 * context made with the header accompanies all these steps and is closed exactly once on every way
 * out. The open target is kept in the global CreationFileHandle, from which it is taken to be
 * closed.
 */
#include "engine/CreationMessages.h"
#include "engine/DataAreaFill.h"
#include "engine/DriverClient.h"
#include "engine/FatFormatter.h"
#include "engine/Globals.h"
#include "engine/SystemFormat.h"
#include "engine/VolumeCreation.h"

#include "crypto/ProgramWriter.h"

#include <windows.h>

#include <cstring>

#define SECTOR_BYTES 512
#define FIRST_DATA_SECTOR 1
#define DEFAULT_CLUSTER_SIZE 0

// Only a quick creation tells files from devices; a full one fills both with random data.
static int FillModeOf(BOOL quick, BOOL isFile)
{
    if (!quick)
        return FILL_MODE_RANDOM;
    return isFile ? FILL_MODE_ZEROS : FILL_MODE_NONE;
}

// The writer's side ends the use of the target, so no write of this pass can reach a file that
// was given the same handle after a close from elsewhere.
static void CloseCreationTarget()
{
    // The exchange hands the handle to a single caller, so a second close finds the invalid value
    // and does nothing.
    HANDLE target = CreationFileHandle.exchange(INVALID_HANDLE_VALUE);
    if (target != INVALID_HANDLE_VALUE)
        CloseHandle(target);
}

static HANDLE OpenCreationTarget(LPCSTR targetPath, BOOL isFile)
{
    // Tested before the open, because CREATE_ALWAYS would bring back a container file that a
    // cancel has just removed.
    if (CreationCancelled)
        return INVALID_HANDLE_VALUE;
    HANDLE target =
        CreateFileA(targetPath, GENERIC_WRITE, 0, NULL, isFile ? CREATE_ALWAYS : OPEN_EXISTING, 0, NULL);
    // A device that someone else holds open still takes writes beside them.
    if (target == INVALID_HANDLE_VALUE && !isFile)
        target = CreateFileA(targetPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                             NULL);
    return target;
}

// Takes over the context and closes it on every path. The creation target must be closed before
// this is called, as the mount opens the volume anew.
BOOL CDriverClient::FormatNtfsOnTemporaryMount(LPCSTR volumePath, LPCSTR password, PCRYPTO_CONTEXT context)
{
    int drive = FindHighestFreeDrive();
    if (drive < 0) {
        CloseCrypto(context);
        ShowCreationMessage(FALSE, IDS_NTFS_NO_DRIVE_LETTER);
        return FALSE;
    }
    CString driveRoot;
    driveRoot.Format("%c:", 'A' + drive);
    m_FormattingMount = TRUE;
    PostCreationMessage(WM_VOLCREATE_NOCANCEL, 0);
    if (!Mount(volumePath, driveRoot, password, NULL)) {
        CloseCrypto(context);
        // The first pass fails without a message because CreateVolume runs a second one; only that
        // one reports the failure.
        if (CreateRetryPass == 1)
            ShowCreationMessage(FALSE, IDS_NTFS_MOUNT_FAILED);
        m_FormattingMount = FALSE;
        return FALSE;
    }
    m_FormattingMount = FALSE;
    if (!FormatNTFS(drive, DEFAULT_CLUSTER_SIZE)) {
        CloseCrypto(context);
        ShowCreationMessage(FALSE, IDS_NTFS_FORMAT_FAILED);
        Unmount(driveRoot, 1, NULL);
        return FALSE;
    }
    // A forced dismount puts no question to the user and makes a single round of tries.
    Unmount(driveRoot, 1, NULL);
    CloseCrypto(context);
    return TRUE;
}

BOOL CDriverClient::CreateVolumeFile(LPCSTR targetPath, LPCSTR volumePath, BOOL isFile, ULONGLONG size,
                                     LPCSTR cipherName, LPCSTR password, int fileSystem, BOOL quick)
{
    if (!IsCreatableVolumeSize(size, fileSystem))
        return FALSE;
    // The first sector belongs to the header: a volume of 1048576 bytes leaves 1048064 bytes, or
    // 2047 sectors, for data.
    const ULONGLONG dataBytes = size - SECTOR_BYTES;
    const ULONGLONG dataSectors = dataBytes / SECTOR_BYTES;
    const int fillMode = FillModeOf(quick, isFile);
    const int chainId = ChainIdOfCipherName(cipherName);
    if (chainId == 0) {
        ShowCreationText(FALSE, "INTERNAL:Unknown algo name in format");
        return FALSE;
    }

    uint8_t header[SECTOR_BYTES];
    // Keeps the header out of the paging file while it is in use; each later exit has to pass an
    // unlock.
    VirtualLock(header, sizeof(header));
    int headerFailure = HEADER_WRITE_DONE;
    PCRYPTO_CONTEXT context = Fmt_InitVolumeHeader(header, chainId, password, &headerFailure);
    if (context == NULL) {
        VirtualUnlock(header, sizeof(header));
        if (headerFailure == HEADER_WRITE_NO_CONTEXT)
            ShowCreationText(FALSE, "INTERNAL:Failed OpenCrypto");
        ShowCreationText(FALSE, "INTERNAL:Fmt_InitVolumeHeader failed");
        return FALSE;
    }

    HANDLE target = OpenCreationTarget(targetPath, isFile);
    if (target == INVALID_HANDLE_VALUE) {
        VirtualUnlock(header, sizeof(header));
        // A device is named by its drive where it has one.
        int drive = strncmp(volumePath, "\\Device\\", 8) == 0 ? DeviceToDrive(volumePath) : -1;
        if (drive >= 0) {
            CString driveRoot;
            driveRoot.Format("%c:\\", 'A' + drive);
            ShowCreationMessage(FALSE, IDS_DEVICE_OPEN_FAILED, static_cast<LPCSTR>(driveRoot));
        } else {
            ShowCreationMessage(FALSE, IDS_DEVICE_OPEN_FAILED, volumePath);
        }
        CloseCrypto(context);
        return FALSE;
    }
    // From here on the target is closed through CloseCreationTarget and not directly, so that the
    // global never keeps a closed handle.
    CreationFileHandle = target;

    // The handle is fresh and stands at position 0, so this write has to come before any data.
    BOOL written = WriteCreationBytes(target, header, sizeof(header));
    VirtualUnlock(header, sizeof(header));
    if (!written) {
        CloseCreationTarget();
        ShowCreationMessage(FALSE, IDS_DEVICE_WRITE_FAILED, volumePath, 0);
        CloseCrypto(context);
        return FALSE;
    }
    PostCreationMessage(WM_VOLCREATE_PROGRESS, CREATION_HEADER_POSITION);

    if (fileSystem != CREATION_FS_NTFS) {
        // FormatFAT is given the data area in bytes, whereas FormatNoFs below is given it in
        // sectors.
        BOOL result = FormatFAT(target, FIRST_DATA_SECTOR, dataBytes, fillMode, context);
        CloseCrypto(context);
        CloseCreationTarget();
        return result;
    }

    BOOL filled = FormatNoFs(FIRST_DATA_SECTOR, dataSectors, target, context, fillMode);
    // Closed whether or not the fill succeeded, and before the mount: a handle opened without
    // sharing would keep the volume from being opened again.
    CloseCreationTarget();
    if (!filled) {
        CloseCrypto(context);
        return FALSE;
    }
    return FormatNtfsOnTemporaryMount(volumePath, password, context);
}
