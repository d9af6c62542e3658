// Blanks the free MFT records the engine's wipe names leave on an NTFS volume.
#pragma once

#include <afxwin.h>

#include "shellext/NtfsScrubberRecord.h"

#include <memory>

class CMftScrubber {
public:
    CMftScrubber();
    virtual ~CMftScrubber();
    CMftScrubber(const CMftScrubber &) = delete;
    CMftScrubber &operator=(const CMftScrubber &) = delete;

    enum { MFT_SCRUB_FAILED = 0, MFT_SCRUB_DONE = 1, MFT_SCRUB_LOCK_REFUSED = 2 };
    // The whole scrub of the volume DriveLetter. Records are read and rewritten only while the
    // volume is locked, so that the file system cannot reuse one in between; a refused lock writes
    // nothing. A malformed MFT ends the scrub before anything is written.
    int ScrubMft(char DriveLetter);

    // Records blanked by the last ScrubMft.
    DWORD BlankedRecords() const { return m_BlankedRecords; }

private:
    BOOL OpenVolume(char DriveLetter);
    void CloseVolume();
    BOOL ReadBytes(ULONGLONG Offset, BYTE *Buffer, DWORD Bytes);
    BOOL WriteBytes(ULONGLONG Offset, const BYTE *Buffer, DWORD Bytes);
    BOOL ReadLayout();
    BOOL BuildRunTable();
    BOOL MftVcnToLcn(ULONGLONG Vcn, ULONGLONG &Lcn, ULONGLONG &ClustersLeft) const;
    BOOL TransferMftRecord(ULONGLONG RecordNumber, BYTE *Record, BOOL Write);
    BOOL ReadMftRecord(ULONGLONG RecordNumber, BYTE *Record);
    BOOL WriteMftRecord(ULONGLONG RecordNumber, const BYTE *Record);
    BOOL ScrubRecords();
    BOOL ExamineRecord(ULONGLONG RecordNumber, const BYTE *Record);
    BOOL BlankRecordIfStillFree(ULONGLONG RecordNumber);

    HANDLE m_Volume = INVALID_HANDLE_VALUE;
    BOOL m_Locked = FALSE;
    NTFS_VOLUME_LAYOUT m_Layout{};
    ULONGLONG m_MftValidDataLength = 0;
    std::unique_ptr<MFT_RUN_TABLE> m_Runs;
    DWORD m_BlankedRecords = 0;
};
