#include "shellext/NtfsScrubberRecord.h"

#include <climits>
#include <cstring>

namespace {

constexpr DWORD BOOT_SIGNATURE_OFFSET = 510;
constexpr DWORD RESIDENT_HEADER_BYTES = 24;
constexpr DWORD NON_RESIDENT_HEADER_BYTES = 64;
constexpr DWORD FILE_NAME_LENGTH_OFFSET = 64;
constexpr DWORD FILE_NAME_TEXT_OFFSET = 66;
constexpr DWORD LIST_ENTRY_BYTES = 26; // up to the name of an $ATTRIBUTE_LIST entry
constexpr DWORD MFT_EXTENSION_LIMIT = 511;
constexpr DWORD BLANK_UPDATE_SEQUENCE_OFFSET = 48;
constexpr DWORD RECORD_NUMBER_OFFSET = 44; // NTFS 3.1 keeps the record's own number here
constexpr DWORD LARGEST_RECORD = 65536;

WORD WordAt(const BYTE *Bytes, DWORD Offset)
{
    WORD Value;
    std::memcpy(&Value, Bytes + Offset, sizeof(Value));
    return Value;
}

DWORD DwordAt(const BYTE *Bytes, DWORD Offset)
{
    DWORD Value;
    std::memcpy(&Value, Bytes + Offset, sizeof(Value));
    return Value;
}

ULONGLONG QwordAt(const BYTE *Bytes, DWORD Offset)
{
    ULONGLONG Value;
    std::memcpy(&Value, Bytes + Offset, sizeof(Value));
    return Value;
}

MFT_RECORD_HEADER HeaderOf(const BYTE *Record)
{
    MFT_RECORD_HEADER Header;
    std::memcpy(&Header, Record, sizeof(Header));
    return Header;
}

// The bytes the attributes may take: up to the used bytes, which must lie inside the record.
BOOL AttributeArea(const BYTE *Record, DWORD RecordSize, DWORD &First, DWORD &End)
{
    if (Record == NULL || RecordSize < sizeof(MFT_RECORD_HEADER) + 8)
        return FALSE;
    MFT_RECORD_HEADER Header = HeaderOf(Record);
    if (Header.Signature != MFT_RECORD_SIGNATURE || Header.BytesInUse > RecordSize ||
        Header.FirstAttributeOffset < sizeof(MFT_RECORD_HEADER) || Header.FirstAttributeOffset + 4u > Header.BytesInUse)
        return FALSE;
    First = Header.FirstAttributeOffset;
    End = Header.BytesInUse;
    return TRUE;
}

// Calls Visit(attribute, length) for each attribute until the end mark; FALSE for an attribute whose
// length is zero, unaligned or runs past the used bytes, and for a list without its end mark.
template <typename VISIT> BOOL ForEachAttribute(const BYTE *Record, DWORD RecordSize, VISIT Visit)
{
    DWORD Offset = 0, End = 0;
    if (!AttributeArea(Record, RecordSize, Offset, End))
        return FALSE;
    while (Offset + 4 <= End) {
        DWORD Type = DwordAt(Record, Offset);
        if (Type == MFT_ATTRIBUTE_END)
            return TRUE;
        if (Offset + 8 > End)
            return FALSE;
        DWORD Length = DwordAt(Record, Offset + 4);
        if (Length < RESIDENT_HEADER_BYTES || Length % 8 != 0 || Length > End - Offset)
            return FALSE;
        if (!Visit(Record + Offset, Length))
            return TRUE;
        Offset += Length;
    }
    return FALSE;
}

BOOL IsResident(const BYTE *Attribute)
{
    return Attribute[8] == 0;
}

// A resident attribute's value, checked to lie inside the attribute.
BOOL ResidentValue(const BYTE *Attribute, DWORD Length, const BYTE *&Value, DWORD &ValueLength)
{
    if (!IsResident(Attribute))
        return FALSE;
    ValueLength = DwordAt(Attribute, 16);
    DWORD Offset = WordAt(Attribute, 20);
    if (Offset < RESIDENT_HEADER_BYTES || Offset > Length || ValueLength > Length - Offset)
        return FALSE;
    Value = Attribute + Offset;
    return TRUE;
}

LONGLONG SignedField(const BYTE *Field, DWORD Size)
{
    ULONGLONG Value = 0;
    for (DWORD Index = 0; Index < Size; ++Index)
        Value |= ULONGLONG(Field[Index]) << (8 * Index);
    if (Size < 8 && (Field[Size - 1] & 0x80))
        Value |= ~0ULL << (8 * Size);
    return LONGLONG(Value);
}

ULONGLONG UnsignedField(const BYTE *Field, DWORD Size)
{
    ULONGLONG Value = 0;
    for (DWORD Index = 0; Index < Size; ++Index)
        Value |= ULONGLONG(Field[Index]) << (8 * Index);
    return Value;
}

BOOL AddMftRun(MFT_RUN_TABLE &Table, LONGLONG FirstCluster, ULONGLONG Length)
{
    if (Table.Count >= MFT_RUN_LIMIT || FirstCluster < 0 || Length == 0 ||
        Table.ClustersCovered + Length < Table.ClustersCovered)
        return FALSE;
    Table.Runs[Table.Count++] = {FirstCluster, Table.ClustersCovered, Length};
    Table.ClustersCovered += Length;
    return TRUE;
}

// The runs of one non-resident attribute; each field is 1 to 8 bytes, and the MFT has no holes.
BOOL ParseRuns(const BYTE *Attribute, DWORD Length, MFT_RUN_TABLE &Table)
{
    if (Length < NON_RESIDENT_HEADER_BYTES || QwordAt(Attribute, 16) != Table.ClustersCovered)
        return FALSE;
    DWORD Offset = WordAt(Attribute, 32);
    if (Offset < NON_RESIDENT_HEADER_BYTES || Offset >= Length)
        return FALSE;
    LONGLONG Cluster = 0;
    while (Offset < Length && Attribute[Offset] != 0) {
        DWORD LengthSize = Attribute[Offset] & 0x0F;
        DWORD OffsetSize = Attribute[Offset] >> 4;
        if (LengthSize < 1 || LengthSize > 8 || OffsetSize < 1 || OffsetSize > 8 ||
            1 + LengthSize + OffsetSize > Length - Offset)
            return FALSE;
        ULONGLONG RunLength = UnsignedField(Attribute + Offset + 1, LengthSize);
        LONGLONG Delta = SignedField(Attribute + Offset + 1 + LengthSize, OffsetSize);
        if ((Delta > 0 && Cluster > LLONG_MAX - Delta) || (Delta < 0 && Cluster < LLONG_MIN - Delta))
            return FALSE;
        Cluster += Delta;
        if (!AddMftRun(Table, Cluster, RunLength))
            return FALSE;
        Offset += 1 + LengthSize + OffsetSize;
    }
    return Offset < Length; // the runs end with a zero header inside the attribute
}

DWORD UpdateSequenceCountFor(DWORD RecordSize)
{
    return RecordSize / MFT_UPDATE_SEQUENCE_STRIDE + 1;
}

// The next update sequence number: never 0 or 0xFFFF, which readers take as unset.
WORD NextSequenceNumber(WORD Current)
{
    WORD Next = WORD(Current + 1);
    return Next == 0 || Next == 0xFFFF ? WORD(1) : Next;
}

// Protects the record for writing: each stride's last word is saved in the array and replaced by
// the update sequence number.
void ProtectRecord(BYTE *Record, DWORD RecordSize, DWORD ArrayOffset, WORD Number)
{
    std::memcpy(Record + ArrayOffset, &Number, sizeof(Number));
    for (DWORD Stride = 1; Stride <= RecordSize / MFT_UPDATE_SEQUENCE_STRIDE; ++Stride) {
        DWORD Last = Stride * MFT_UPDATE_SEQUENCE_STRIDE - 2;
        std::memcpy(Record + ArrayOffset + 2 * Stride, Record + Last, 2);
        std::memcpy(Record + Last, &Number, sizeof(Number));
    }
}

} // namespace

BOOL ParseNtfsBootSector(const BYTE *Sector, DWORD SectorSize, NTFS_VOLUME_LAYOUT &Layout)
{
    Layout = {};
    if (Sector == NULL || SectorSize < 512 || std::memcmp(Sector + 3, "NTFS    ", 8) != 0 ||
        Sector[BOOT_SIGNATURE_OFFSET] != 0x55 || Sector[BOOT_SIGNATURE_OFFSET + 1] != 0xAA)
        return FALSE;
    Layout.BytesPerSector = WordAt(Sector, 11);
    BYTE ClusterField = Sector[13];
    DWORD SectorsPerCluster = ClusterField <= 0x80 ? ClusterField : 1u << (256 - ClusterField);
    if (Layout.BytesPerSector < 512 || Layout.BytesPerSector > 4096 ||
        (Layout.BytesPerSector & (Layout.BytesPerSector - 1)) != 0 || SectorsPerCluster == 0 ||
        (SectorsPerCluster & (SectorsPerCluster - 1)) != 0 || SectorsPerCluster > 4096)
        return FALSE;
    ULONGLONG ClusterBytes = ULONGLONG(Layout.BytesPerSector) * SectorsPerCluster;
    if (ClusterBytes > (1u << 21))
        return FALSE;
    Layout.BytesPerCluster = DWORD(ClusterBytes);
    signed char RecordField = static_cast<signed char>(Sector[64]);
    ULONGLONG RecordBytes = RecordField > 0 ? ULONGLONG(RecordField) * ClusterBytes
                            : RecordField < 0 && RecordField > -32 ? 1ULL << -RecordField
                                                                   : 0;
    if (RecordBytes < MFT_UPDATE_SEQUENCE_STRIDE || RecordBytes > LARGEST_RECORD ||
        RecordBytes % MFT_UPDATE_SEQUENCE_STRIDE != 0)
        return FALSE;
    Layout.BytesPerFileRecord = DWORD(RecordBytes);
    Layout.TotalClusters = QwordAt(Sector, 40) / SectorsPerCluster;
    Layout.MftStartCluster = QwordAt(Sector, 48);
    return Layout.MftStartCluster != 0 && Layout.MftStartCluster < Layout.TotalClusters;
}

BOOL GetMftValidDataLength(const BYTE *Record, DWORD RecordSize, ULONGLONG &Length)
{
    BOOL Found = FALSE;
    BOOL WellFormed = ForEachAttribute(Record, RecordSize, [&](const BYTE *Attribute, DWORD AttributeLength) {
        if (DwordAt(Attribute, 0) != MFT_ATTRIBUTE_DATA)
            return TRUE;
        Found = !IsResident(Attribute) && AttributeLength >= NON_RESIDENT_HEADER_BYTES && QwordAt(Attribute, 16) == 0;
        if (Found)
            Length = QwordAt(Attribute, 56);
        return FALSE;
    });
    return WellFormed && Found;
}

BOOL ApplyMftFixups(BYTE *Record, DWORD RecordSize)
{
    if (Record == NULL || RecordSize < MFT_UPDATE_SEQUENCE_STRIDE || RecordSize % MFT_UPDATE_SEQUENCE_STRIDE != 0)
        return FALSE;
    MFT_RECORD_HEADER Header = HeaderOf(Record);
    DWORD Strides = RecordSize / MFT_UPDATE_SEQUENCE_STRIDE;
    if (Header.Signature != MFT_RECORD_SIGNATURE || Header.UpdateSequenceCount != Strides + 1 ||
        Header.UpdateSequenceOffset < sizeof(MFT_RECORD_HEADER) - 2 || Header.UpdateSequenceOffset % 2 != 0 ||
        Header.UpdateSequenceOffset + 2u * Header.UpdateSequenceCount > MFT_UPDATE_SEQUENCE_STRIDE - 2)
        return FALSE;
    WORD Number = WordAt(Record, Header.UpdateSequenceOffset);
    for (DWORD Stride = 1; Stride <= Strides; ++Stride)
        if (WordAt(Record, Stride * MFT_UPDATE_SEQUENCE_STRIDE - 2) != Number)
            return FALSE; // a torn write: the record is not what was written
    for (DWORD Stride = 1; Stride <= Strides; ++Stride)
        std::memcpy(Record + Stride * MFT_UPDATE_SEQUENCE_STRIDE - 2, Record + Header.UpdateSequenceOffset + 2 * Stride,
                    2);
    return TRUE;
}

BOOL ParseMftDataRuns(const BYTE *Record, DWORD RecordSize, MFT_RUN_TABLE &Table)
{
    BOOL Parsed = TRUE;
    BOOL WellFormed = ForEachAttribute(Record, RecordSize, [&](const BYTE *Attribute, DWORD Length) {
        if (DwordAt(Attribute, 0) != MFT_ATTRIBUTE_DATA)
            return TRUE;
        Parsed = !IsResident(Attribute) && ParseRuns(Attribute, Length, Table);
        return Parsed;
    });
    return WellFormed && Parsed;
}

BOOL GetMftRecordName(const BYTE *Record, DWORD RecordSize, CString &Name)
{
    Name.Empty();
    BOOL Parsed = TRUE;
    BOOL WellFormed = ForEachAttribute(Record, RecordSize, [&](const BYTE *Attribute, DWORD Length) {
        if (DwordAt(Attribute, 0) != MFT_ATTRIBUTE_FILE_NAME)
            return TRUE;
        const BYTE *Value = NULL;
        DWORD ValueLength = 0;
        Parsed = ResidentValue(Attribute, Length, Value, ValueLength) && ValueLength >= FILE_NAME_TEXT_OFFSET &&
                 FILE_NAME_TEXT_OFFSET + 2u * Value[FILE_NAME_LENGTH_OFFSET] <= ValueLength;
        if (Parsed) {
            for (DWORD Index = 0; Index < Value[FILE_NAME_LENGTH_OFFSET]; ++Index) {
                BYTE Low = Value[FILE_NAME_TEXT_OFFSET + 2 * Index];
                if (Low == 0)
                    break;
                Name += char(Low);
            }
        }
        return FALSE;
    });
    if (!WellFormed || !Parsed)
        Name.Empty();
    return WellFormed && Parsed;
}

BOOL ListMftDataExtensions(const BYTE *Record, DWORD RecordSize, CDWordArray &RecordNumbers)
{
    RecordNumbers.RemoveAll();
    BOOL Parsed = TRUE;
    BOOL WellFormed = ForEachAttribute(Record, RecordSize, [&](const BYTE *Attribute, DWORD Length) {
        if (DwordAt(Attribute, 0) != MFT_ATTRIBUTE_LIST)
            return TRUE;
        const BYTE *Value = NULL;
        DWORD ValueLength = 0;
        Parsed = ResidentValue(Attribute, Length, Value, ValueLength);
        for (DWORD Offset = 0; Parsed && Offset + LIST_ENTRY_BYTES <= ValueLength;) {
            DWORD EntryLength = WordAt(Value, Offset + 4);
            if (EntryLength < LIST_ENTRY_BYTES || EntryLength > ValueLength - Offset) {
                Parsed = FALSE;
                break;
            }
            ULONGLONG Reference = QwordAt(Value, Offset + 16) & 0x0000FFFFFFFFFFFFULL;
            if (DwordAt(Value, Offset) == MFT_ATTRIBUTE_DATA) {
                Parsed = Reference <= 0xFFFFFFFF && RecordNumbers.GetSize() < INT_PTR(MFT_EXTENSION_LIMIT);
                if (Parsed)
                    RecordNumbers.Add(DWORD(Reference));
            }
            Offset += EntryLength;
        }
        return FALSE;
    });
    return WellFormed && Parsed;
}

BOOL IsWipeName(const CString &Name)
{
    return Name.GetLength() == 12 && (Name.Left(2) == "Pe" || Name.Right(4) == ".lto");
}

BOOL IsFreeWipeRecord(const BYTE *Record, DWORD RecordSize)
{
    if (Record == NULL || RecordSize < sizeof(MFT_RECORD_HEADER) || (HeaderOf(Record).Flags & MFT_RECORD_IN_USE))
        return FALSE;
    CString Name;
    return GetMftRecordName(Record, RecordSize, Name) && IsWipeName(Name);
}

BOOL BlankFreeRecord(BYTE *Record, DWORD RecordSize)
{
    if (Record == NULL || RecordSize < MFT_UPDATE_SEQUENCE_STRIDE || RecordSize % MFT_UPDATE_SEQUENCE_STRIDE != 0)
        return FALSE;
    MFT_RECORD_HEADER Header = HeaderOf(Record);
    if (Header.Signature != MFT_RECORD_SIGNATURE || (Header.Flags & MFT_RECORD_IN_USE) ||
        Header.BytesAllocated != RecordSize || Header.UpdateSequenceOffset + 2u > RecordSize)
        return FALSE;
    WORD Number = NextSequenceNumber(WordAt(Record, Header.UpdateSequenceOffset));
    DWORD Count = UpdateSequenceCountFor(RecordSize);
    DWORD FirstAttribute = (BLANK_UPDATE_SEQUENCE_OFFSET + 2 * Count + 7) & ~7u;
    std::memset(Record + BLANK_UPDATE_SEQUENCE_OFFSET, 0, RecordSize - BLANK_UPDATE_SEQUENCE_OFFSET);
    std::memset(Record + sizeof(DWORD), 0, RECORD_NUMBER_OFFSET - sizeof(DWORD));
    MFT_RECORD_HEADER Blank{};
    Blank.Signature = MFT_RECORD_SIGNATURE;
    Blank.UpdateSequenceOffset = WORD(BLANK_UPDATE_SEQUENCE_OFFSET);
    Blank.UpdateSequenceCount = WORD(Count);
    Blank.SequenceNumber = Header.SequenceNumber;
    Blank.FirstAttributeOffset = WORD(FirstAttribute);
    Blank.BytesInUse = FirstAttribute + 8;
    Blank.BytesAllocated = RecordSize;
    std::memcpy(Record, &Blank, sizeof(Blank));
    DWORD End = MFT_ATTRIBUTE_END;
    std::memcpy(Record + FirstAttribute, &End, sizeof(End));
    ProtectRecord(Record, RecordSize, BLANK_UPDATE_SEQUENCE_OFFSET, Number);
    return TRUE;
}
