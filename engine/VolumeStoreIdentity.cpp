/*
 * Decides whether saved volumes are still where their records say, and finds them again after a
 * drive has changed its device path. The identity is the start of a volume's first sector, taken
 * through the driver client when a volume is added and compared later. Validation either drops an
 * entry from memory for this run or removes its record for good, depending on whether the volume
 * is merely out of reach or shown to be gone. Reidentifying searches the file and not the arrays,
 * so it also finds entries that were dropped.
 */
#include "engine/VolumeStore.h"

#include "engine/DriverClient.h"
#include "engine/VolumeStoreFile.h"

#include <shlwapi.h>

#include <cstring>

typedef std::lock_guard<std::recursive_mutex> StoreLock;

#define DEVICE_PATH_PREFIX "\\Device\\"

static BOOL IdentityEquals(const VolumeStoreRecord &record, const BYTE *sector)
{
    return memcmp(record.Identity, sector, VOLSTORE_IDENTITY_BYTES) == 0;
}

static BOOL IsDevicePath(const CString &path)
{
    return path.Find(DEVICE_PATH_PREFIX) == 0;
}

// A container whose drive is not there now (an unplugged disk, a volume not mounted) is not gone:
// only a readable drive without the file says that the file was deleted.
static BOOL IsContainerDriveAbsent(const CString &path)
{
    if (path.GetLength() < 2 || path[1] != ':')
        return FALSE;
    // GetVolumeInformation needs the trailing backslash: "E:\v.qvd" is asked about as "E:\".
    CString root = path.Left(2) + "\\";
    return !GetVolumeInformationA(root, NULL, 0, NULL, NULL, NULL, NULL, 0);
}

BOOL CVolumeStore::ReadVolumeSector(LPCSTR path, BYTE *sector) const
{
    return m_DriverClient != NULL && m_DriverClient->ReadVolumeSector(path, sector);
}

// With a record given, only that record is filled, as Add needs before an entry exists; with NULL,
// the stored record is read, changed and written back.
BOOL CVolumeStore::StoreIdentity(LPCSTR path, VolumeStoreRecord *record)
{
    StoreLock lock(m_Lock);
    BYTE sector[VOLSTORE_RECORD_SIZE];
    if (!ReadVolumeSector(path, sector))
        return FALSE;
    if (record != NULL) {
        memcpy(record->Identity, sector, VOLSTORE_IDENTITY_BYTES);
        record->Flags |= VOLSTORE_FLAG_IDENTITY;
        return TRUE;
    }
    VolumeStoreRecord own;
    if (!ReadRecord(path, &own))
        return FALSE;
    memcpy(own.Identity, sector, VOLSTORE_IDENTITY_BYTES);
    own.Flags |= VOLSTORE_FLAG_IDENTITY;
    return WriteRecord(path, &own);
}

BOOL CVolumeStore::IdentityMatches(LPCSTR path, const BYTE *sector) const
{
    VolumeStoreRecord record;
    if (!ReadRecord(path, &record))
        return FALSE;
    // A record saved without an identity proves nothing, so it counts as a match and ValidateEntry
    // keeps it.
    if (!(record.Flags & VOLSTORE_FLAG_IDENTITY))
        return TRUE;
    return IdentityEquals(record, sector);
}

// Returns a record number in the file, not an index into the arrays, or -1 if nothing matches.
int CVolumeStore::FindByIdentity(const BYTE *sector, VolumeStoreRecord *found) const
{
    StoreLock lock(m_Lock);
    HANDLE file = OpenStoreFile(m_FileName, STORE_READ);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    int result = -1;
    VolumeStoreRecord record;
    for (int number = 0; result < 0 && ReadNextStoreRecord(file, &record); number++) {
        if (IsEntryRecord(record) && (record.Flags & VOLSTORE_FLAG_IDENTITY) && IdentityEquals(record, sector)) {
            result = number;
            if (found != NULL)
                *found = record;
        }
    }
    CloseStoreFile(file, m_FileName);
    return result;
}

void CVolumeStore::Refresh(BOOL withDevice, const CString *driveRoot)
{
    StoreLock lock(m_Lock);
    // With a device but no drive root, nothing is done.
    if (!withDevice)
        ValidateEntries();
    else if (driveRoot != NULL)
        ReidentifyDrive(*driveRoot);
}

void CVolumeStore::ValidateEntries()
{
    // Backwards, because ValidateEntry may take out the entry at i and shift those behind it.
    for (int i = static_cast<int>(m_Paths.GetSize()) - 1; i >= 0; i--)
        ValidateEntry(i);
}

void CVolumeStore::ValidateEntry(int index)
{
    CString path = m_Paths[index];
    if (!IsDevicePath(path)) {
        if (PathFileExistsA(path))
            return;
        if (IsContainerDriveAbsent(path))
            DropEntry(index);
        else
            Remove(path, -1);
        return;
    }
    // A mounted volume is kept without reading its sector.
    if (m_DriverClient != NULL && m_DriverClient->IsVolumeMounted(path))
        return;
    BYTE sector[VOLSTORE_RECORD_SIZE];
    // An unreadable device may come back, so its entry is only hidden; a readable one with another
    // identity holds a different volume, so the record goes.
    if (!ReadVolumeSector(path, sector))
        DropEntry(index);
    else if (!IdentityMatches(path, sector))
        Remove(path, -1);
}

// The stored volume is taken over to its new device path only once the new entry is written,
// so a failing write never loses it.
void CVolumeStore::ReidentifyDrive(const CString &driveRoot)
{
    if (m_DriverClient == NULL)
        return;
    CString device = m_DriverClient->DriveRootToDevicePath(driveRoot);
    if (device.IsEmpty())
        return;
    BYTE sector[VOLSTORE_RECORD_SIZE];
    if (!ReadVolumeSector(device, sector))
        return;
    VolumeStoreRecord record;
    int number = FindByIdentity(sector, &record);
    if (number < 0)
        return;

    CString recordedPath = RecordPath(record);
    if (recordedPath.Collate(device) != 0) {
        CString name;
        DWORD serial = 0;
        if (m_DriveNameSource != NULL)
            m_DriveNameSource(driveRoot, name, serial);
        // Add fails if the device path already has an entry, and the old record then stays. The
        // number goes along as the hint because the old path may be hidden and have no entry in
        // memory.
        if (Add(device, name, serial))
            Remove(recordedPath, number);
    } else if (IndexOf(device) < 0) {
        // The record already names this device and was only hidden, so the entry returns to memory
        // without a write to the file.
        m_Paths.Add(device);
        m_RecordNumbers.Add(static_cast<DWORD>(number));
    }
}
