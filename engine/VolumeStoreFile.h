// Access to VolStore.bin: the file is shown for the length of one operation and hidden again
// after it, and records are read and written whole or not at all.
#pragma once

#include "engine/VolumeStoreRecord.h"

#include <afx.h>

enum StoreFileMode { STORE_READ, STORE_UPDATE, STORE_UPDATE_OR_CREATE, STORE_CREATE };

HANDLE OpenStoreFile(LPCSTR fileName, StoreFileMode mode);
void CloseStoreFile(HANDLE file, LPCSTR fileName);
BOOL ReadNextStoreRecord(HANDLE file, VolumeStoreRecord *record);
BOOL WriteNextStoreRecord(HANDLE file, const VolumeStoreRecord *record);
BOOL ReadStoreRecordAt(HANDLE file, DWORD number, VolumeStoreRecord *record);
BOOL WriteStoreRecordAt(HANDLE file, DWORD number, const VolumeStoreRecord *record);
// One record read or written in an operation of its own on the file.
BOOL ReadStoreFileRecord(LPCSTR fileName, DWORD number, VolumeStoreRecord *record);
BOOL WriteStoreFileRecord(LPCSTR fileName, DWORD number, const VolumeStoreRecord *record);
BOOL IsEntryRecord(const VolumeStoreRecord &record);
CString RecordPath(const VolumeStoreRecord &record);
// A compaction that stopped between removing the old file and renaming the new one left only
// the new one: it is complete, so it becomes the file.
void FinishInterruptedCompaction(LPCSTR fileName);
