// The FAT scrub's two passes over the folders that held deleted items: the first finds them along
// the removal list, the second clears their residue and writes them back, under the volume lock.
#include "shellext/FatScrubber.h"

#include "shellext/FatScrubberEntries.h"
#include "shellext/FileSystemDetect.h"
#include "shellext/RawVolume.h"

#include <afxcoll.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr DWORD ENTRY_SIZE = 32;
// 65,536 * 32 is 2,097,152 bytes. ReadFolder refuses anything longer before it allocates, so a
// damaged size cannot demand a huge buffer.
constexpr DWORD LARGEST_FOLDER_BYTES = 65536 * ENTRY_SIZE; // a FAT folder holds at most 65,536 entries
constexpr const char *WRITE_PROBE_NAME = "Pezzzzzz.lto";

struct FOLDER_NODE {
    DWORD Start; // first cluster; for the FAT12/16 root its first sector
    // Upper case, without a drive and with a '\' at both ends: "\" for the root, "\DOCS\OLDSTUFF\"
    // below it. The comparisons with the removal list rely on this form.
    CString Path;
};

// One run's state, kept between calls: the two Add functions fill the lists while the items still
// exist, ScrubFatVolume uses them, and CloseFatScrub empties them.
struct FAT_SCRUB_STATE {
    BOOL ListCreated = FALSE;
    CStringArray RemovalList; // short folder paths: "\DOCS\OLDSTUFF\"
    CStringArray DeletedPaths; // short file paths: "E:\DOCS\REPORT.TXT"
    CString TargetFolder;
    std::vector<FOLDER_NODE> WorkStack;
    // Folders at or below TargetFolder. A parent is pushed before its subfolders are found, so
    // popping yields the deepest folders first.
    std::vector<FOLDER_NODE> ScrubStack;
};
FAT_SCRUB_STATE Scrub;

// A folder's bytes read from the volume, with where they came from.
struct FOLDER_BYTES {
    std::unique_ptr<BYTE[]> Bytes;
    DWORD Length = 0;
    BOOL RootArea = FALSE;
};

CString ShortPathOf(LPCSTR Path)
{
    char Short[MAX_PATH] = {};
    DWORD Length = GetShortPathNameA(Path, Short, sizeof(Short));
    // On success the length excludes the terminator; a buffer that is too small gives the size
    // needed instead. A length of MAX_PATH or more is therefore a failure as well.
    if (Length == 0 || Length >= sizeof(Short))
        return CString();
    return CString(Short);
}

CString DrivePath(const CString &Path)
{
    CString Full;
    // Drive index 4 and "\DOCS\" give "E:\DOCS\".
    Full.Format("%c:%s", 'A' + RawVolume.DriveIndex, Path.GetString());
    return Full;
}

BOOL StartsWithNoCase(const CString &Text, const CString &Prefix)
{
    return Text.GetLength() >= Prefix.GetLength() && Text.Left(Prefix.GetLength()).CompareNoCase(Prefix) == 0;
}

BOOL IsOnRemovalPath(const CString &Path)
{
    for (INT_PTR Index = 0; Index < Scrub.RemovalList.GetSize(); ++Index) {
        CString Entry = Scrub.RemovalList[Index];
        // Path is the prefix here, not the entry: "\DOCS\" is on the way to "\DOCS\OLDSTUFF\" and
        // is accepted. The closing '\' keeps "\DOC\" from matching.
        if (StartsWithNoCase(Entry.MakeUpper(), Path))
            return TRUE;
    }
    return FALSE;
}

BOOL IsInRemovalList(const CString &Path)
{
    for (INT_PTR Index = 0; Index < Scrub.RemovalList.GetSize(); ++Index)
        if (Scrub.RemovalList[Index] == Path)
            return TRUE;
    return FALSE;
}

// Splits "\A\B\NAME.EXT" (a trailing '\' ignored) into "\A\B\" and "NAME.EXT".
void SplitLastName(CString Path, CString &Folder, CString &Name)
{
    // The length test keeps the root "\" whole; it splits into "\" and an empty name, which
    // MatchesLostName rejects.
    if (Path.GetLength() > 1 && Path[Path.GetLength() - 1] == '\\')
        Path = Path.Left(Path.GetLength() - 1);
    int Slash = Path.ReverseFind('\\');
    Folder = Path.Left(Slash + 1);
    Name = Path.Mid(Slash + 1);
}

// Whether FullName, in Folder, is the one a deleted entry named Name (first character lost) had.
BOOL MatchesLostName(const CString &Folder, const CString &FullName, const CString &WantedFolder, const CString &Name)
{
    // Deleting overwrites the first character, so "REPORT.TXT" is compared from its second one, as
    // "EPORT.TXT". Name must already be upper case.
    return !FullName.IsEmpty() && Folder == WantedFolder && FullName.Mid(1) == Name;
}

// A deleted entry is this run's when the write probe or one of the files and folders noted before
// they were deleted had its name in this folder.
BOOL IsDeletedItem(const CString &Name, const CString &FolderPath, void *, CString &FullName)
{
    // Adding 1 to the pointer skips the character that deletion destroys. The probe is recognized
    // in whichever folder it turns up, as FolderPath is not consulted.
    if (Name.CompareNoCase(WRITE_PROBE_NAME + 1) == 0) {
        FullName = CString(WRITE_PROBE_NAME).MakeUpper();
        return TRUE;
    }
    CString WantedName = CString(Name).MakeUpper();
    CString Folder, Candidate;
    // DeletedPaths carry a drive and RemovalList entries do not, so the first loop compares with
    // DriveFolder and the second with FolderPath.
    CString DriveFolder = DrivePath(FolderPath);
    for (INT_PTR Index = 0; Index < Scrub.DeletedPaths.GetSize(); ++Index) {
        SplitLastName(Scrub.DeletedPaths[Index], Folder, Candidate);
        if (MatchesLostName(Folder, Candidate, DriveFolder, WantedName)) {
            FullName = Candidate;
            return TRUE;
        }
    }
    for (INT_PTR Index = 0; Index < Scrub.RemovalList.GetSize(); ++Index) {
        SplitLastName(Scrub.RemovalList[Index], Folder, Candidate);
        if (MatchesLostName(Folder, Candidate, FolderPath, WantedName)) {
            FullName = Candidate;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL IsFixedRootArea(const FOLDER_NODE &Node)
{
    // FAT12 and FAT16 keep the root in a fixed run of sectors, while a FAT32 root is an ordinary
    // cluster chain. FatState must be settled before the first folder is read.
    return Node.Path == "\\" && FatState != FAT_STATE_FAT32;
}

BOOL ReadFolder(const FOLDER_NODE &Node, FOLDER_BYTES &Folder)
{
    Folder.RootArea = IsFixedRootArea(Node);
    ULONGLONG Length = 0;
    if (Folder.RootArea) {
        // The product is formed in 64 bits so that it cannot wrap before the limit check; 32
        // sectors of 512 bytes give 16,384.
        Length = ULONGLONG(RawVolume.Geometry.RootDirSectors) * RawVolume.Geometry.BytesPerSector;
    } else {
        DWORD ChainBytes = 0;
        if (!ClusterChainLength(Node.Start, ChainBytes))
            return FALSE;
        Length = ChainBytes;
    }
    if (Length == 0 || Length > LARGEST_FOLDER_BYTES)
        return FALSE;
    Folder.Length = DWORD(Length);
    Folder.Bytes.reset(new (std::nothrow) BYTE[Folder.Length]());
    if (!Folder.Bytes)
        return FALSE;
    // Node.Start is a sector number in this branch and a cluster number in the chain read below.
    if (Folder.RootArea)
        return ReadVolumeSectors(Node.Start, RawVolume.Geometry.RootDirSectors, Folder.Bytes.get()) == RAW_IO_DONE;
    return ReadClusterChain(Node.Start, Folder.Bytes.get(), Folder.Length);
}

int WriteFolder(const FOLDER_NODE &Node, const FOLDER_BYTES &Folder)
{
    if (Folder.RootArea) {
        // The fixed root area has no chain to check against foreign writes; its write stands alone.
        WriteVolumeSectors(Node.Start, RawVolume.Geometry.RootDirSectors, Folder.Bytes.get());
        return RAW_IO_DONE;
    }
    return WriteClusterChain(Node.Start, Folder.Bytes.get(), Folder.Length);
}

DWORD FirstClusterOf(const BYTE *Entry)
{
    // Both halves are little-endian. On FAT32, bytes 34 12 at offset 26 and 01 00 at offset 20
    // give cluster 0x00011234; on FAT12/16 the upper half is taken as 0.
    DWORD Low = Entry[26] | (DWORD(Entry[27]) << 8);
    DWORD High = FatState == FAT_STATE_FAT32 ? (Entry[20] | (DWORD(Entry[21]) << 8)) : 0;
    return Low | (High << 16);
}

BOOL IsLiveSubfolder(const BYTE *Entry)
{
    // Masking with 0x18 keeps the folder and volume-label bits: 0x30, a folder with the archive
    // bit, passes as 0x10, while a label's 0x08 does not.
    if (Entry[0] == 0xE5 || (Entry[11] & 0x3F) == 0x0F || (Entry[11] & 0x18) != 0x10)
        return FALSE;
    // "." and ".." lead back to the folder itself and its parent, so following them would not go
    // down the tree.
    return std::memcmp(Entry, ".       ", 8) != 0 && std::memcmp(Entry, "..      ", 8) != 0;
}

void ScanSubdirectories(const FOLDER_BYTES &Folder, const CString &FolderPath)
{
    DWORD Used = UsedDirectoryBytes(Folder.Bytes.get(), Folder.Length);
    for (DWORD Offset = 0; Offset < Used; Offset += ENTRY_SIZE) {
        const BYTE *Entry = Folder.Bytes.get() + Offset;
        if (!IsLiveSubfolder(Entry))
            continue;
        CString Path = FolderPath + ShortEntryName(Entry) + "\\";
        Path.MakeUpper();
        // Branches that lead to no listed folder are dropped here, which keeps the walk from
        // reading the whole volume.
        if (!IsOnRemovalPath(Path))
            continue;
        FOLDER_NODE Node{FirstClusterOf(Entry), Path};
        Scrub.WorkStack.push_back(Node);
        if (StartsWithNoCase(Path, Scrub.TargetFolder))
            Scrub.ScrubStack.push_back(Node);
    }
}

BOOL PopNode(std::vector<FOLDER_NODE> &Stack, FOLDER_NODE &Node)
{
    if (Stack.empty())
        return FALSE;
    Node = Stack.back();
    Stack.pop_back();
    return TRUE;
}

BOOL CollectDirectories()
{
    FOLDER_NODE Root{RawVolume.Geometry.RootStart, "\\"};
    Scrub.WorkStack.push_back(Root);
    // The root has no directory entry of its own that ScanSubdirectories could find, so it is
    // queued for scrubbing here when it is the target.
    if (Scrub.TargetFolder.CompareNoCase("\\") == 0)
        Scrub.ScrubStack.push_back(Root);
    FOLDER_NODE Node;
    while (PopNode(Scrub.WorkStack, Node)) {
        FOLDER_BYTES Folder;
        // One unreadable folder abandons the collection, and ScrubFatVolume then skips the writing
        // pass altogether.
        if (!ReadFolder(Node, Folder))
            return FALSE;
        ScanSubdirectories(Folder, Node.Path);
    }
    return TRUE;
}

CString FolderWithSlash(UINT (*GetFolder)(LPSTR, UINT))
{
    char Folder[MAX_PATH] = {};
    UINT Length = GetFolder(Folder, sizeof(Folder));
    if (Length == 0 || Length >= sizeof(Folder))
        return CString();
    CString Text(Folder);
    // A folder that is a drive root already ends in '\' and must not get a second one.
    if (Text[Text.GetLength() - 1] != '\\')
        Text += '\\';
    return Text;
}

UINT SystemFolder(LPSTR Buffer, UINT Size)
{
    return GetSystemDirectoryA(Buffer, Size);
}

// The Windows folder is the one that holds the system folder.
UINT WindowsFolder(LPSTR Buffer, UINT Size)
{
    UINT Length = GetSystemDirectoryA(Buffer, Size);
    if (Length == 0 || Length >= Size)
        return 0;
    char *Slash = std::strrchr(Buffer, '\\');
    // "C:\WINDOWS\SYSTEM32" has its last '\' at index 10 and becomes "C:\WINDOWS", length 10. An
    // index below 3 would leave only a drive such as "C:", so it is refused.
    if (Slash == NULL || Slash - Buffer < 3)
        return 0;
    *Slash = '\0';
    return UINT(Slash - Buffer);
}

BOOL IsProtectedFolder(const CString &Path)
{
    CString Full = DrivePath(Path);
    CString Windows = FolderWithSlash(WindowsFolder);
    CString System = FolderWithSlash(SystemFolder);
    // Only these two folders themselves match, not their subfolders. A name that could not be had
    // is empty and takes no part in the comparison.
    return (!Windows.IsEmpty() && Full.CompareNoCase(Windows) == 0) ||
           (!System.IsEmpty() && Full.CompareNoCase(System) == 0);
}

// FALSE when a folder could not be read or written, or the lock could not be taken back.
BOOL ScrubDirectories()
{
    FOLDER_NODE Node;
    while (PopNode(Scrub.ScrubStack, Node)) {
        FOLDER_BYTES Folder;
        if (!ReadFolder(Node, Folder))
            return FALSE;
        // This changes only the copy in memory; the conditions below decide whether it goes back
        // to the volume.
        int Result = ScrubDirectoryEntries(Folder.Bytes.get(), Folder.Length, Node.Path, IsDeletedItem, NULL);
        CString Path = Node.Path;
        Path.MakeUpper();
        if (Result == DIRECTORY_CHANGED && IsInRemovalList(Path) && !IsProtectedFolder(Path) &&
            WriteFolder(Node, Folder) != RAW_IO_DONE)
            return FALSE;
        // Removal goes through the file system, which needs the raw lock released. Subfolders come
        // off the stack first, so the parent is read afterwards, when it holds their deleted
        // entries, and IsDeletedItem knows those by the removal list. The target folder itself is
        // not removed here.
        if (IsInRemovalList(Path) && Path.CompareNoCase(Scrub.TargetFolder) != 0) {
            RawVolumeOps.Unlock();
            RemoveDirectoryA(DrivePath(Path));
            if (!RawVolumeOps.Lock(1, 0))
                return FALSE;
        }
    }
    return TRUE;
}

} // namespace

void CreateRemovalList()
{
    Scrub.RemovalList.RemoveAll();
    Scrub.DeletedPaths.RemoveAll();
    Scrub.ListCreated = TRUE;
}

BOOL AddShortPath(LPCSTR Path, BOOL AsTarget)
{
    // Without CreateRemovalList first, nothing is accepted.
    if (!Scrub.ListCreated)
        return FALSE;
    CString Short = ShortPathOf(Path);
    // The shortest usable path is a drive root such as "E:\", three characters.
    if (Short.GetLength() < 3)
        return FALSE;
    if (Short[Short.GetLength() - 1] != '\\')
        Short += '\\';
    // Dropping the drive turns "E:\DOCS\OLDSTUFF\" into "\DOCS\OLDSTUFF\", and "E:\" into "\".
    Short = Short.Mid(2);
    Short.MakeUpper();
    Scrub.RemovalList.Add(Short);
    // A later call with AsTarget replaces the earlier target, while both folders stay in the list.
    if (AsTarget)
        Scrub.TargetFolder = Short;
    return TRUE;
}

BOOL AddDeletedShortPath(LPCSTR Path)
{
    if (!Scrub.ListCreated)
        return FALSE;
    CString Short = ShortPathOf(Path);
    if (Short.IsEmpty())
        return FALSE;
    // The drive stays on these paths, unlike in the removal list, because IsDeletedItem compares
    // them with a DrivePath.
    Scrub.DeletedPaths.Add(Short.MakeUpper());
    return TRUE;
}

int ScrubFatVolume(LPCSTR Path)
{
    // "E:\DOCS" is cut to "E:\"; a bare "E:" gets its '\' below.
    CString Root = CString(Path).Left(3);
    if (Root.GetLength() < 3)
        Root += '\\';
    if (!Scrub.ListCreated || Scrub.TargetFolder.IsEmpty() || !IsFatState(FatState))
        return FAT_SCRUB_FAILED;
    Root.MakeUpper();
    OpenRawVolume(Root);
    if (RawVolume.Volume == INVALID_HANDLE_VALUE)
        return FAT_SCRUB_FAILED;
    // Nothing is read for writing back, let alone written, unless the volume is ours alone.
    if (!RawVolumeOps.Lock(1, 1))
        return FAT_SCRUB_LOCK_REFUSED;
    int Result = FAT_SCRUB_FAILED;
    BOOL Held = TRUE;
    if (ReadFatBootSector()) {
        // Both passes choose between the fixed root and a chain by FatState, so the exact type has
        // to be set before CollectDirectories.
        SetFatType();
        if (LoadFatCopy() == FAT_COPY_VALID) {
            BOOL Collected = CollectDirectories();
            // The scrub pass takes the lock again, now keeping others from writing.
            RawVolumeOps.Unlock();
            Held = RawVolumeOps.Lock(1, 0);
            // The first pass only reads, so a refusal at this point still means that nothing was
            // written.
            if (!Held)
                Result = FAT_SCRUB_LOCK_REFUSED;
            else if (Collected && ScrubDirectories())
                Result = FAT_SCRUB_DONE;
        }
        FreeFatCopy();
    }
    if (Held)
        RawVolumeOps.Unlock();
    return Result;
}

// DetectFileSystem also calls this before each run. Clearing ListCreated makes the Add functions
// and ScrubFatVolume refuse until CreateRemovalList has run again.
void CloseFatScrub()
{
    FreeFatCopy();
    CloseRawVolume();
    Scrub.WorkStack.clear();
    Scrub.ScrubStack.clear();
    Scrub.RemovalList.RemoveAll();
    Scrub.DeletedPaths.RemoveAll();
    Scrub.TargetFolder.Empty();
    Scrub.ListCreated = FALSE;
}
