// The user's saved volumes: their paths in memory and one VolumeStoreRecord each in VolStore.bin
// in the system directory, recognised again by the identity taken from their sector 0.
#pragma once

#include "engine/SortStringArray.h"
#include "engine/VolumeStoreRecord.h"

#include <afx.h>

#include <mutex>

class CDriverClient;

// Gives the device name and the volume serial of a drive root; TRUE when either was found.
typedef BOOL (*DriveNameAndSerialSource)(LPCSTR driveRoot, CString &name, DWORD &serial);

// The creation and search workers use the store beside the UI thread, so every operation holds
// the store's lock. Lock order: the store's lock may be held while the driver client is called;
// the driver client holds no lock of its own when it calls into the store.
class CVolumeStore {
public:
    CVolumeStore();
    ~CVolumeStore();
    CVolumeStore(const CVolumeStore &) = delete;
    CVolumeStore &operator=(const CVolumeStore &) = delete;

    // The application object wires the store to its driver client and to the drive-name lookup
    // before Load.
    void SetDriverClient(CDriverClient *client) { m_DriverClient = client; }
    void SetDriveNameSource(DriveNameAndSerialSource source) { m_DriveNameSource = source; }

    void Load();
    static CString NormalizePath(LPCSTR path);
    int IndexOf(LPCSTR path) const;
    BOOL Contains(LPCSTR path) const;
    BOOL Add(LPCSTR path, LPCSTR label, DWORD value);
    BOOL Update(LPCSTR path, LPCSTR label, DWORD value);
    BOOL Remove(LPCSTR path, int hint);
    BOOL ReadRecord(LPCSTR path, VolumeStoreRecord *record) const;
    BOOL WriteRecord(LPCSTR path, const VolumeStoreRecord *record);
    BOOL StoreIdentity(LPCSTR path, VolumeStoreRecord *record = NULL);
    BOOL IdentityMatches(LPCSTR path, const BYTE *sector) const;
    int FindByIdentity(const BYTE *sector, VolumeStoreRecord *record = NULL) const;
    void Refresh(BOOL withDevice, const CString *driveRoot);
    // A copy of the stored paths as they stand now, in the store's order: the lists of the UI
    // keep each entry's full path (or its index here) beside the text they show.
    void GetPaths(CStringArray &paths) const;
    CString FindFullPath(LPCSTR shownText, int width) const;
    BOOL Compact();

    CString GetFileName() const;

private:
    int FindRecordNumber(LPCSTR path) const;
    void DropEntry(int index);
    BOOL AppendRecord(const VolumeStoreRecord &record);
    int FindHiddenRecord(LPCSTR path) const;
    BOOL RewriteHiddenRecord(DWORD number, const VolumeStoreRecord &record);
    BOOL ReadVolumeSector(LPCSTR path, BYTE *sector) const;
    void ValidateEntries();
    void ValidateEntry(int index);
    void ReidentifyDrive(const CString &driveRoot);

    CSortStringArray m_Paths;
    CDWordArray m_RecordNumbers;
    DWORD m_RecordCount;
    CString m_FileName;
    CDriverClient *m_DriverClient;
    DriveNameAndSerialSource m_DriveNameSource;
    mutable std::recursive_mutex m_Lock;
};
