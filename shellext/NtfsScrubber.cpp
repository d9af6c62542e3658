// The MFT is read in groups of clusters along its runs; a free record carrying a wipe name is read
// again and blanked on its own, all while the volume is locked.
#include "shellext/NtfsScrubber.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// With 4,096-byte clusters one group is 524,288 bytes.
constexpr DWORD GROUP_CLUSTERS = 128;
constexpr ULONGLONG FIRST_USER_RECORD = 24; // records 0 to 23 belong to the file system
constexpr DWORD BOOT_SECTOR_BYTES = 512;

BOOL SendVolumeControl(HANDLE Volume, DWORD Code)
{
    // Without an OVERLAPPED structure DeviceIoControl needs somewhere to store the byte count,
    // even though these codes return no data.
    DWORD Returned = 0;
    return DeviceIoControl(Volume, Code, NULL, 0, NULL, 0, &Returned, NULL);
}

} // namespace

CMftScrubber::CMftScrubber() = default;

CMftScrubber::~CMftScrubber()
{
    CloseVolume();
}

BOOL CMftScrubber::OpenVolume(char DriveLetter)
{
    char DevicePath[] = "\\\\.\\?:";
    // Index 4 is the '?', so drive C gives "\\.\C:".
    DevicePath[4] = DriveLetter;
    m_Volume = CreateFileA(DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_RANDOM_ACCESS, NULL);
    return m_Volume != INVALID_HANDLE_VALUE;
}

void CMftScrubber::CloseVolume()
{
    // Without an open handle this does nothing, so ScrubMft and the destructor can both call it.
    // Otherwise the flush and the unlock have to precede CloseHandle, since both need the handle.
    if (m_Volume == INVALID_HANDLE_VALUE)
        return;
    FlushFileBuffers(m_Volume);
    if (m_Locked)
        SendVolumeControl(m_Volume, FSCTL_UNLOCK_VOLUME);
    m_Locked = FALSE;
    CloseHandle(m_Volume);
    m_Volume = INVALID_HANDLE_VALUE;
}

BOOL CMftScrubber::ReadBytes(ULONGLONG Offset, BYTE *Buffer, DWORD Bytes)
{
    LARGE_INTEGER Position;
    Position.QuadPart = LONGLONG(Offset);
    DWORD Read = 0;
    // A short read counts as a failure, so callers never work on a partly filled buffer.
    return SetFilePointerEx(m_Volume, Position, NULL, FILE_BEGIN) && ReadFile(m_Volume, Buffer, Bytes, &Read, NULL) &&
           Read == Bytes;
}

BOOL CMftScrubber::WriteBytes(ULONGLONG Offset, const BYTE *Buffer, DWORD Bytes)
{
    LARGE_INTEGER Position;
    Position.QuadPart = LONGLONG(Offset);
    DWORD Written = 0;
    if (!SetFilePointerEx(m_Volume, Position, NULL, FILE_BEGIN) || !WriteFile(m_Volume, Buffer, Bytes, &Written, NULL))
        return FALSE;
    // A locked volume may refuse the flush: the write itself went to the device below.
    FlushFileBuffers(m_Volume);
    return Written == Bytes;
}

// The layout comes from the boot sector: under the lock the file system answers no queries.
BOOL CMftScrubber::ReadLayout()
{
    std::vector<BYTE> Sector(4096);
    if (!ReadBytes(0, Sector.data(), BOOT_SECTOR_BYTES))
        return FALSE;
    return ParseNtfsBootSector(Sector.data(), BOOT_SECTOR_BYTES, m_Layout);
}

BOOL CMftScrubber::MftVcnToLcn(ULONGLONG Vcn, ULONGLONG &Lcn, ULONGLONG &ClustersLeft) const
{
    for (DWORD Index = 0; Index < m_Runs->Count; ++Index) {
        const MFT_RUN &Run = m_Runs->Runs[Index];
        // For a run with FirstVcn 100, Length 50 and FirstCluster 8000, Vcn 120 gives Lcn 8020
        // with 30 clusters left. Subtracting instead of adding FirstVcn and Length avoids an
        // overflow.
        if (Vcn >= Run.FirstVcn && Vcn - Run.FirstVcn < Run.Length) {
            Lcn = ULONGLONG(Run.FirstCluster) + (Vcn - Run.FirstVcn);
            ClustersLeft = Run.Length - (Vcn - Run.FirstVcn);
            // A run that reaches beyond the volume's last cluster is refused rather than read or
            // written.
            return Lcn + ClustersLeft <= m_Layout.TotalClusters;
        }
    }
    return FALSE;
}

// A record lies at its place in the MFT's clusters, perhaps across two runs.
BOOL CMftScrubber::TransferMftRecord(ULONGLONG RecordNumber, BYTE *Record, BOOL Write)
{
    const ULONGLONG ClusterBytes = m_Layout.BytesPerCluster;
    ULONGLONG Position = RecordNumber * m_Layout.BytesPerFileRecord;
    DWORD Done = 0;
    while (Done < m_Layout.BytesPerFileRecord) {
        ULONGLONG Lcn = 0, ClustersLeft = 0;
        if (!MftVcnToLcn(Position / ClusterBytes, Lcn, ClustersLeft))
            return FALSE;
        ULONGLONG Inside = Position % ClusterBytes;
        // A piece ends with the record or with the run, whichever comes first. With 1,024-byte
        // records and 4,096-byte clusters, record 5 is at position 5,120: cluster 1, 1,024 bytes
        // inside, one piece. With 512-byte clusters a record spans two clusters, which may lie in
        // different runs.
        DWORD Piece = DWORD(std::min<ULONGLONG>(m_Layout.BytesPerFileRecord - Done, ClustersLeft * ClusterBytes - Inside));
        ULONGLONG Offset = Lcn * ClusterBytes + Inside;
        if (!(Write ? WriteBytes(Offset, Record + Done, Piece) : ReadBytes(Offset, Record + Done, Piece)))
            return FALSE;
        Done += Piece;
        Position += Piece;
    }
    return TRUE;
}

BOOL CMftScrubber::ReadMftRecord(ULONGLONG RecordNumber, BYTE *Record)
{
    return TransferMftRecord(RecordNumber, Record, FALSE);
}

BOOL CMftScrubber::WriteMftRecord(ULONGLONG RecordNumber, const BYTE *Record)
{
    // Casting const away is harmless because the buffer is only read when Write is TRUE.
    return TransferMftRecord(RecordNumber, const_cast<BYTE *>(Record), TRUE);
}

// Record 0 gives the MFT's runs, through the records its attribute list names when it has one.
BOOL CMftScrubber::BuildRunTable()
{
    const DWORD RecordSize = m_Layout.BytesPerFileRecord;
    std::vector<BYTE> Base(RecordSize);
    // Record 0 is read straight from the place the boot sector gives, since ReadMftRecord needs
    // the run table that is only now being built. Fixups come before parsing because on disk the
    // last two bytes of each protected sector hold a check value instead of data.
    if (!ReadBytes(m_Layout.MftStartCluster * m_Layout.BytesPerCluster, Base.data(), RecordSize) ||
        !ApplyMftFixups(Base.data(), RecordSize) || !GetMftValidDataLength(Base.data(), RecordSize, m_MftValidDataLength))
        return FALSE;
    CDWordArray Extensions;
    if (!ListMftDataExtensions(Base.data(), RecordSize, Extensions))
        return FALSE;
    if (Extensions.GetSize() == 0)
        return ParseMftDataRuns(Base.data(), RecordSize, *m_Runs);
    std::vector<BYTE> Extension(RecordSize);
    for (INT_PTR Index = 0; Index < Extensions.GetSize(); ++Index) {
        const BYTE *Record = Base.data();
        // A leading 0 in the list is record 0 itself, already read and fixed up in Base.
        if (Index != 0 || Extensions[Index] != 0) {
            // This read goes through the runs gathered so far, so the records must be taken in
            // list order, each adding the runs that later ones may need.
            if (!ReadMftRecord(Extensions[Index], Extension.data()) || !ApplyMftFixups(Extension.data(), RecordSize))
                return FALSE;
            Record = Extension.data();
        }
        if (!ParseMftDataRuns(Record, RecordSize, *m_Runs))
            return FALSE;
    }
    return TRUE;
}

BOOL CMftScrubber::BlankRecordIfStillFree(ULONGLONG RecordNumber)
{
    std::vector<BYTE> Record(m_Layout.BytesPerFileRecord);
    if (!ReadMftRecord(RecordNumber, Record.data()) || !ApplyMftFixups(Record.data(), DWORD(Record.size())))
        return FALSE;
    // The record is judged again on fresh bytes; if it no longer qualifies it is left alone, and
    // TRUE lets the scan continue.
    if (!IsFreeWipeRecord(Record.data(), DWORD(Record.size())))
        return TRUE;
    if (!BlankFreeRecord(Record.data(), DWORD(Record.size())) || !WriteMftRecord(RecordNumber, Record.data()))
        return FALSE;
    // Counted only after the write has succeeded.
    ++m_BlankedRecords;
    return TRUE;
}

// FALSE ends the scrub: a record that is not one, or a blank that could not be written.
BOOL CMftScrubber::ExamineRecord(ULONGLONG RecordNumber, const BYTE *Record)
{
    MFT_RECORD_HEADER Header;
    std::memcpy(&Header, Record, sizeof(Header));
    // An empty record is passed over before the signature test, so zeroed space in the MFT does
    // not end the scrub.
    if (RecordNumber < FIRST_USER_RECORD || Header.BytesInUse == 0)
        return TRUE;
    if (Header.Signature != MFT_RECORD_SIGNATURE)
        return FALSE;
    if (Header.Flags & MFT_RECORD_IN_USE)
        return TRUE;
    // The fixups alter bytes, so they are applied to a copy and the group buffer stays as it was
    // read.
    std::vector<BYTE> Copy(Record, Record + m_Layout.BytesPerFileRecord);
    if (!ApplyMftFixups(Copy.data(), DWORD(Copy.size())) || !IsFreeWipeRecord(Copy.data(), DWORD(Copy.size())))
        return TRUE;
    return BlankRecordIfStillFree(RecordNumber);
}

// Reads the MFT in groups of up to 128 clusters; a record cut by a group's end is carried to the
// front of the buffer and completed by the next group.
BOOL CMftScrubber::ScrubRecords()
{
    const DWORD RecordSize = m_Layout.BytesPerFileRecord;
    const ULONGLONG ClusterBytes = m_Layout.BytesPerCluster;
    // The division drops an incomplete record at the end of the valid data.
    const ULONGLONG RecordCount = m_MftValidDataLength / RecordSize;
    // The extra RecordSize makes room for the carried piece, which is shorter than one record, in
    // front of a full group.
    std::vector<BYTE> Buffer(GROUP_CLUSTERS * ClusterBytes + RecordSize);
    ULONGLONG RecordNumber = 0;
    DWORD Carried = 0;
    for (DWORD RunIndex = 0; RunIndex < m_Runs->Count && RecordNumber < RecordCount; ++RunIndex) {
        const MFT_RUN &Run = m_Runs->Runs[RunIndex];
        for (ULONGLONG Cluster = 0; Cluster < Run.Length && RecordNumber < RecordCount;) {
            ULONGLONG Group = std::min<ULONGLONG>(GROUP_CLUSTERS, Run.Length - Cluster);
            // The group is checked against the volume's size before it is read, and it lands right
            // behind the carried bytes.
            if (ULONGLONG(Run.FirstCluster) + Cluster + Group > m_Layout.TotalClusters ||
                !ReadBytes((ULONGLONG(Run.FirstCluster) + Cluster) * ClusterBytes, Buffer.data() + Carried,
                           DWORD(Group * ClusterBytes)))
                return FALSE;
            DWORD Filled = Carried + DWORD(Group * ClusterBytes);
            DWORD Offset = 0;
            for (; Offset + RecordSize <= Filled && RecordNumber < RecordCount; Offset += RecordSize, ++RecordNumber)
                if (!ExamineRecord(RecordNumber, Buffer.data() + Offset))
                    return FALSE;
            // With 512-byte clusters and 1,024-byte records, a run of three clusters fills 1,536
            // bytes: one record is examined and 512 bytes are carried. The next run supplies the
            // other half.
            Carried = Filled - Offset;
            std::memmove(Buffer.data(), Buffer.data() + Offset, Carried);
            Cluster += Group;
        }
    }
    return TRUE;
}

int CMftScrubber::ScrubMft(char DriveLetter)
{
    m_BlankedRecords = 0;
    CloseVolume();
    // ParseMftDataRuns is called once per record on the same table, so each scrub starts with a
    // new one.
    m_Runs.reset(new (std::nothrow) MFT_RUN_TABLE());
    if (!m_Runs || !OpenVolume(DriveLetter))
        return MFT_SCRUB_FAILED;
    // Nothing has been read at this point, so a refused lock is reported apart from a failure and
    // leaves the volume untouched.
    if (!SendVolumeControl(m_Volume, FSCTL_LOCK_VOLUME)) {
        CloseVolume();
        return MFT_SCRUB_LOCK_REFUSED;
    }
    m_Locked = TRUE;
    // The order matters: the layout gives the sizes for the run table, and the runs must cover the
    // whole valid MFT before any record is examined. Rounding up, 10,000 valid bytes in 4,096-byte
    // clusters need 3 clusters.
    BOOL Scrubbed = ReadLayout() && BuildRunTable() &&
                    (m_MftValidDataLength + m_Layout.BytesPerCluster - 1) / m_Layout.BytesPerCluster <=
                        m_Runs->ClustersCovered &&
                    ScrubRecords();
    // Reached on success and failure alike, so the lock is not kept after the scrub.
    CloseVolume();
    return Scrubbed ? MFT_SCRUB_DONE : MFT_SCRUB_FAILED;
}
