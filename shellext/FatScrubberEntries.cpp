/*
 * Removes the residue from one folder's directory bytes in memory, without touching the volume.
 * ScrubDirectoryEntries measures the used part, has a CEntryWalk visit its entries in order, and
 * compacts the folder if the walk cleared something. For a deleted short entry the walk asks the
 * caller's callback, whose full name yields the checksum that ties long-name entries to it. A
 * cleared entry begins with 0, just like the end mark, so compaction has to follow clearing or the
 * live entries behind the gap would be lost.
 */
#include "shellext/FatScrubberEntries.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD ENTRY_SIZE = 32;
constexpr BYTE DELETED_MARK = 0xE5;
constexpr BYTE END_MARK = 0x00;
constexpr BYTE LONG_NAME_ATTRIBUTES = 0x0F;
constexpr BYTE ATTRIBUTE_MASK = 0x3F;
constexpr BYTE KIND_MASK = 0x18; // folder and volume-label bits
constexpr BYTE FOLDER_ATTRIBUTE = 0x10;
constexpr BYTE LAST_LONG_NAME_ENTRY = 0x40;
// A first byte of 0x43 is the flag 0x40 plus ordinal 3: the start of a long name stored in three
// entries.
constexpr BYTE ORDINAL_MASK = 0x1F;
constexpr DWORD CHECKSUM_OFFSET = 13;

BOOL IsLongNameEntry(const BYTE *Entry)
{
    return (Entry[11] & ATTRIBUTE_MASK) == LONG_NAME_ATTRIBUTES;
}

BOOL IsDeleted(const BYTE *Entry)
{
    return Entry[0] == DELETED_MARK;
}

BOOL IsFileOrFolder(const BYTE *Entry)
{
    BYTE Kind = Entry[11] & KIND_MASK;
    // A volume label is neither, so it does not close an open long-name set in the walk.
    return Kind == 0 || Kind == FOLDER_ATTRIBUTE;
}

void ClearEntries(BYTE *Bytes, DWORD First, DWORD End)
{
    std::memset(Bytes + First * ENTRY_SIZE, 0, (End - First) * ENTRY_SIZE);
}

CString TrimmedField(const BYTE *Field, int Length)
{
    while (Length > 0 && Field[Length - 1] == ' ')
        --Length;
    return CString(reinterpret_cast<const char *>(Field), Length);
}

CString JoinedName(const CString &Base, const BYTE *Entry)
{
    CString Extension = TrimmedField(Entry + 8, 3);
    return Extension.IsEmpty() ? Base : Base + "." + Extension;
}

// The 11 bytes of "FILE.TXT" as a short entry holds them: "FILE    TXT".
void PaddedShortName(const CString &Name, BYTE Padded[11])
{
    std::memset(Padded, ' ', 11);
    int Dot = Name.ReverseFind('.');
    CString Base = Dot < 0 ? Name : Name.Left(Dot);
    CString Extension = Dot < 0 ? CString() : Name.Mid(Dot + 1);
    // The two minimums keep an overlong base or extension from running past its 8 or 3 bytes.
    std::memcpy(Padded, Base.GetString(), std::min<size_t>(Base.GetLength(), 8));
    std::memcpy(Padded + 8, Extension.GetString(), std::min<size_t>(Extension.GetLength(), 3));
}

// The walk's memory: the deleted long-name entries just passed, and the live long-name set open.
class CEntryWalk {
public:
    CEntryWalk(BYTE *Bytes, const CString &FolderPath, PFN_IS_DELETED_ITEM IsDeletedItem, void *Context)
        : m_Bytes(Bytes), m_FolderPath(FolderPath), m_IsDeletedItem(IsDeletedItem), m_Context(Context)
    {
    }

    void Visit(DWORD Index)
    {
        const BYTE *Entry = m_Bytes + Index * ENTRY_SIZE;
        if (IsDeleted(Entry)) {
            // Deleted long-name entries are passed over here; VisitDeletedShortEntry reaches back
            // for those that belong to its item.
            if (!IsLongNameEntry(Entry))
                VisitDeletedShortEntry(Index);
            return;
        }
        if (IsLongNameEntry(Entry))
            VisitLiveLongName(Index);
        else if (IsFileOrFolder(Entry))
            m_SetOpen = FALSE;
    }

    BOOL Changed() const { return m_Changed; }

private:
    void Clear(DWORD First, DWORD End)
    {
        if (First < End) {
            ClearEntries(m_Bytes, First, End);
            m_Changed = TRUE;
        }
    }

    // Clears the entry and the deleted long-name entries right before it that carry the checksum
    // of the name it had; a live entry, a cleared one or another checksum ends them.
    void VisitDeletedShortEntry(DWORD Index)
    {
        CString FullName;
        if (!m_IsDeletedItem(DeletedEntryName(m_Bytes + Index * ENTRY_SIZE), m_FolderPath, m_Context, FullName))
            return;
        // The checksum covers the lost first character too, which is why the callback must supply
        // the full name.
        BYTE Checksum = ShortNameChecksum(FullName);
        DWORD First = Index;
        while (First > 0) {
            const BYTE *Before = m_Bytes + (First - 1) * ENTRY_SIZE;
            if (!IsDeleted(Before) || !IsLongNameEntry(Before) || Before[CHECKSUM_OFFSET] != Checksum)
                break;
            --First;
        }
        // With the short entry at index 7 and matching long-name entries at 5 and 6, First is 5
        // and entries 5 to 7 are cleared.
        Clear(First, Index + 1);
    }

    void VisitLiveLongName(DWORD Index)
    {
        const BYTE *Entry = m_Bytes + Index * ENTRY_SIZE;
        BYTE Ordinal = Entry[0] & ORDINAL_MASK;
        BOOL StartsSet = (Entry[0] & LAST_LONG_NAME_ENTRY) != 0;
        if (m_SetOpen) {
            // Ordinals count down to 1, so first bytes 0x43, 0x02, 0x01 form one set. A new start,
            // another checksum or a skipped ordinal breaks it: the pieces so far are cleared, and
            // this entry is then judged afresh below.
            if (StartsSet || Entry[CHECKSUM_OFFSET] != m_SetChecksum || Ordinal + 1 != m_ExpectedOrdinal) {
                Clear(m_SetStart, Index);
                m_SetOpen = FALSE;
            } else {
                m_ExpectedOrdinal = Ordinal;
                return;
            }
        }
        if (StartsSet) {
            m_SetOpen = TRUE;
            m_SetStart = Index;
            m_SetChecksum = Entry[CHECKSUM_OFFSET];
            m_ExpectedOrdinal = Ordinal;
        } else {
            Clear(Index, Index + 1); // a piece of a long name with no start
        }
    }

    BYTE *m_Bytes;
    // A reference, so the caller's string must outlive the walk.
    const CString &m_FolderPath;
    PFN_IS_DELETED_ITEM m_IsDeletedItem;
    void *m_Context;
    BOOL m_Changed = FALSE;
    BOOL m_SetOpen = FALSE;
    DWORD m_SetStart = 0;
    BYTE m_SetChecksum = 0;
    BYTE m_ExpectedOrdinal = 0;
};

} // namespace

CString DeletedEntryName(const BYTE *Entry)
{
    return JoinedName(TrimmedField(Entry + 1, 7), Entry);
}

CString ShortEntryName(const BYTE *Entry)
{
    return JoinedName(TrimmedField(Entry, 8), Entry);
}

BYTE ShortNameChecksum(const CString &Name)
{
    BYTE Padded[11];
    PaddedShortName(Name, Padded);
    BYTE Sum = 0;
    for (BYTE Byte : Padded)
        Sum = BYTE(((Sum & 1) << 7) + (Sum >> 1) + Byte);
    return Sum;
}

DWORD UsedDirectoryBytes(const BYTE *Bytes, DWORD Length)
{
    DWORD Used = 0;
    // A completely full folder has no end mark; the length test then ends the count at Length.
    while (Used + ENTRY_SIZE <= Length && Bytes[Used] != END_MARK)
        Used += ENTRY_SIZE;
    return Used;
}

int ScrubDirectoryEntries(BYTE *Bytes, DWORD Length, const CString &FolderPath, PFN_IS_DELETED_ITEM IsDeletedItem,
                          void *Context)
{
    // Entries after the end mark were never part of the folder; cleared ones look like it.
    DWORD Used = UsedDirectoryBytes(Bytes, Length);
    CEntryWalk Walk(Bytes, FolderPath, IsDeletedItem, Context);
    // Used was measured before the walk, because the first cleared entry would now look like the
    // end mark.
    for (DWORD Index = 0; Index < Used / ENTRY_SIZE; ++Index)
        Walk.Visit(Index);
    if (!Walk.Changed())
        return DIRECTORY_UNCHANGED;
    CompactDirectory(Bytes, Length, Used);
    return DIRECTORY_CHANGED;
}

void CompactDirectory(BYTE *Bytes, DWORD Length, DWORD Used)
{
    DWORD Kept = 0;
    for (DWORD Offset = 0; Offset < Used; Offset += ENTRY_SIZE) {
        if (Bytes[Offset] == END_MARK)
            continue;
        if (Kept != Offset)
            std::memmove(Bytes + Kept, Bytes + Offset, ENTRY_SIZE);
        // With the middle one of three entries cleared, the third moves from offset 64 to 32 and
        // Kept ends at 64. Order is preserved, so long-name entries stay directly before their
        // short entry.
        Kept += ENTRY_SIZE;
    }
    std::memset(Bytes + Kept, 0, Length - Kept);
}
