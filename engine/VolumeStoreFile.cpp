/*
 * Reads and writes the store file as a plain sequence of 512-byte records, addressed by position.
 * OpenStoreFile and CloseStoreFile bracket each access and switch the hidden attribute; between
 * them a caller either walks the file with the "next" functions or seeks to one record. The file
 * is opened without sharing, so one handle must be closed before another function opens the file.
 */
#include "engine/VolumeStoreFile.h"

#include <afx.h>

#include <cstring>

HANDLE OpenStoreFile(LPCSTR fileName, StoreFileMode mode)
{
    // Needed before CREATE_ALWAYS, which Windows refuses for a hidden file when the hidden
    // attribute is not asked for.
    SetFileAttributesA(fileName, FILE_ATTRIBUTE_NORMAL);
    DWORD access = mode == STORE_READ ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if (mode == STORE_UPDATE_OR_CREATE)
        disposition = OPEN_ALWAYS;
    else if (mode == STORE_CREATE)
        disposition = CREATE_ALWAYS;
    HANDLE file = CreateFileA(fileName, access, 0, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    // No CloseStoreFile follows a failed open, so the file is hidden again here.
    if (file == INVALID_HANDLE_VALUE)
        SetFileAttributesA(fileName, FILE_ATTRIBUTE_HIDDEN);
    return file;
}

void CloseStoreFile(HANDLE file, LPCSTR fileName)
{
    CloseHandle(file);
    SetFileAttributesA(fileName, FILE_ATTRIBUTE_HIDDEN);
}

static BOOL SeekToRecord(HANDLE file, DWORD number)
{
    LARGE_INTEGER offset;
    // Widened before multiplying: record 8,388,608 starts at 4,294,967,296, which no longer fits
    // 32 bits.
    offset.QuadPart = static_cast<LONGLONG>(number) * VOLSTORE_RECORD_SIZE;
    return SetFilePointerEx(file, offset, NULL, FILE_BEGIN);
}

BOOL ReadNextStoreRecord(HANDLE file, VolumeStoreRecord *record)
{
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so the count is what ends a walk; a
    // truncated last record ends it too.
    return ReadFile(file, record, VOLSTORE_RECORD_SIZE, &read, NULL) && read == VOLSTORE_RECORD_SIZE;
}

BOOL WriteNextStoreRecord(HANDLE file, const VolumeStoreRecord *record)
{
    DWORD written = 0;
    return WriteFile(file, record, VOLSTORE_RECORD_SIZE, &written, NULL) && written == VOLSTORE_RECORD_SIZE;
}

BOOL ReadStoreRecordAt(HANDLE file, DWORD number, VolumeStoreRecord *record)
{
    return SeekToRecord(file, number) && ReadNextStoreRecord(file, record);
}

BOOL WriteStoreRecordAt(HANDLE file, DWORD number, const VolumeStoreRecord *record)
{
    return SeekToRecord(file, number) && WriteNextStoreRecord(file, record);
}

// Closes the file whether or not the operation succeeded, and passes its result on.
template <typename Operation> static BOOL WithStoreFileOpen(LPCSTR fileName, StoreFileMode mode, Operation operation)
{
    HANDLE file = OpenStoreFile(fileName, mode);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL done = operation(file);
    CloseStoreFile(file, fileName);
    return done;
}

BOOL ReadStoreFileRecord(LPCSTR fileName, DWORD number, VolumeStoreRecord *record)
{
    return WithStoreFileOpen(fileName, STORE_READ,
                             [&](HANDLE file) { return ReadStoreRecordAt(file, number, record); });
}

BOOL WriteStoreFileRecord(LPCSTR fileName, DWORD number, const VolumeStoreRecord *record)
{
    return WithStoreFileOpen(fileName, STORE_UPDATE,
                             [&](HANDLE file) { return WriteStoreRecordAt(file, number, record); });
}

BOOL IsEntryRecord(const VolumeStoreRecord &record)
{
    return record.Magic == VOLSTORE_MAGIC && (record.Flags & VOLSTORE_FLAG_IN_USE) && record.Path[0] != 0;
}

// A damaged record may lack its terminator: the path ends with the field.
CString RecordPath(const VolumeStoreRecord &record)
{
    return CString(record.Path, static_cast<int>(strnlen(record.Path, VOLSTORE_PATH_BYTES - 1)));
}

void FinishInterruptedCompaction(LPCSTR fileName)
{
    // Must be the same name that Compact gives its new file.
    CString compacted = CString(fileName) + "2";
    // If both files exist, the old one was not yet deleted and still holds all records, so it
    // stays in use.
    if (GetFileAttributesA(fileName) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesA(compacted) != INVALID_FILE_ATTRIBUTES && MoveFileA(compacted, fileName))
        SetFileAttributesA(fileName, FILE_ATTRIBUTE_HIDDEN);
}
