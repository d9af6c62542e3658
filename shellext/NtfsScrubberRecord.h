// The MFT file record as the NTFS scrubber reads and rewrites it. Every offset and length inside a
// record is checked against its used bytes and its size: the records come straight off the volume.
#pragma once

#include <afxwin.h>

#pragma pack(push, 1)
struct MFT_RECORD_HEADER {
    DWORD Signature; // "FILE"
    WORD UpdateSequenceOffset;
    WORD UpdateSequenceCount;
    ULONGLONG LogFileSequenceNumber;
    WORD SequenceNumber;
    WORD HardLinkCount;
    WORD FirstAttributeOffset;
    WORD Flags; // MFT_RECORD_IN_USE
    DWORD BytesInUse;
    DWORD BytesAllocated;
    ULONGLONG BaseRecord;
    WORD NextAttributeId;
};
#pragma pack(pop)
static_assert(sizeof(MFT_RECORD_HEADER) == 42);
static_assert(offsetof(MFT_RECORD_HEADER, UpdateSequenceOffset) == 4);
static_assert(offsetof(MFT_RECORD_HEADER, SequenceNumber) == 16);
static_assert(offsetof(MFT_RECORD_HEADER, FirstAttributeOffset) == 20);
static_assert(offsetof(MFT_RECORD_HEADER, BytesInUse) == 24);
static_assert(offsetof(MFT_RECORD_HEADER, BaseRecord) == 32);
static_assert(offsetof(MFT_RECORD_HEADER, NextAttributeId) == 40);

constexpr DWORD MFT_RECORD_SIGNATURE = 0x454C4946; // "FILE"
constexpr WORD MFT_RECORD_IN_USE = 0x0001;
constexpr DWORD MFT_UPDATE_SEQUENCE_STRIDE = 512; // fix-ups protect every 512 bytes, whatever the sector
constexpr DWORD MFT_ATTRIBUTE_END = 0xFFFFFFFF;
constexpr DWORD MFT_ATTRIBUTE_LIST = 0x20;
constexpr DWORD MFT_ATTRIBUTE_FILE_NAME = 0x30;
constexpr DWORD MFT_ATTRIBUTE_DATA = 0x80;

// One run of a non-resident attribute: clusters [FirstCluster, FirstCluster + Length).
struct MFT_RUN {
    LONGLONG FirstCluster;
    ULONGLONG FirstVcn;
    ULONGLONG Length;
};
constexpr DWORD MFT_RUN_LIMIT = 2048;
struct MFT_RUN_TABLE {
    MFT_RUN Runs[MFT_RUN_LIMIT];
    DWORD Count;
    ULONGLONG ClustersCovered;
};

// What the NTFS boot sector gives of the volume's layout.
struct NTFS_VOLUME_LAYOUT {
    DWORD BytesPerSector;
    DWORD BytesPerCluster;
    DWORD BytesPerFileRecord;
    ULONGLONG TotalClusters;
    ULONGLONG MftStartCluster;
};
BOOL ParseNtfsBootSector(const BYTE *Sector, DWORD SectorSize, NTFS_VOLUME_LAYOUT &Layout);

// The valid data length of the MFT, from record 0's first $DATA attribute.
BOOL GetMftValidDataLength(const BYTE *Record, DWORD RecordSize, ULONGLONG &Length);

// Checks the record's header and undoes its fix-ups in place; FALSE for a record whose update
// sequence does not fit the record or whose protected words do not match.
BOOL ApplyMftFixups(BYTE *Record, DWORD RecordSize);

// Appends the runs of the record's $DATA attributes to Table; FALSE for a malformed record, a
// resident $DATA, a run field of more than 8 bytes or a full table.
BOOL ParseMftDataRuns(const BYTE *Record, DWORD RecordSize, MFT_RUN_TABLE &Table);

// The name of the record's first $FILE_NAME, narrowed to its low bytes; FALSE when the record is
// malformed, Name then empty.
BOOL GetMftRecordName(const BYTE *Record, DWORD RecordSize, CString &Name);

// The record numbers the $ATTRIBUTE_LIST of record 0 gives for the MFT's $DATA, in VCN order.
BOOL ListMftDataExtensions(const BYTE *Record, DWORD RecordSize, CDWordArray &RecordNumbers);

// TRUE for a name of 12 characters that begins with "Pe" or ends with ".lto" (case counts): the
// names the engine renames wiped files to before deleting them.
BOOL IsWipeName(const CString &Name);

// TRUE for a record not in use whose name is a wipe name (after ApplyMftFixups).
BOOL IsFreeWipeRecord(const BYTE *Record, DWORD RecordSize);

// Rewrites a free record as a well-formed empty one: its sequence number kept, a fresh update
// sequence number, the attribute list ended at once, and the fix-ups applied for writing.
BOOL BlankFreeRecord(BYTE *Record, DWORD RecordSize);
