/*
 * Rewrites the store file without its unused records: those in use are copied in order to a second
 * file, which then replaces the first, and the entries in memory are renumbered through a map from
 * old to new positions.
 */
#include "engine/VolumeStore.h"

#include "engine/VolumeStoreFile.h"

#include <map>

typedef std::lock_guard<std::recursive_mutex> StoreLock;

// The old file stays until the new one holds every record in use; only then does the new one
// take its place, and the entries take the numbers their records have there.
BOOL CVolumeStore::Compact()
{
    StoreLock lock(m_Lock);
    if (m_FileName.IsEmpty())
        return FALSE;
    HANDLE source = OpenStoreFile(m_FileName, STORE_READ);
    if (source == INVALID_HANDLE_VALUE)
        return FALSE;
    CString compacted = m_FileName + "2";
    HANDLE target = OpenStoreFile(compacted, STORE_CREATE);
    if (target == INVALID_HANDLE_VALUE) {
        CloseStoreFile(source, m_FileName);
        return FALSE;
    }

    std::map<DWORD, DWORD> renumbered;
    BOOL complete = TRUE;
    VolumeStoreRecord record;
    for (DWORD number = 0; complete && ReadNextStoreRecord(source, &record); number++) {
        if (!IsEntryRecord(record))
            continue;
        complete = WriteNextStoreRecord(target, &record);
        // The size is taken before the insertion, so numbers start at 0: with record 1 cleared, 0
        // stays 0 and 2 becomes 1.
        DWORD newNumber = static_cast<DWORD>(renumbered.size());
        renumbered[number] = newNumber;
    }
    // The copy must be on disk before the only other one is deleted.
    complete = complete && FlushFileBuffers(target);
    CloseStoreFile(source, m_FileName);
    CloseStoreFile(target, compacted);

    if (!complete || !DeleteFileA(m_FileName)) {
        DeleteFileA(compacted);
        return FALSE;
    }
    if (!MoveFileA(compacted, m_FileName))
        return FALSE;
    SetFileAttributesA(m_FileName, FILE_ATTRIBUTE_HIDDEN);

    // Backwards, because DropEntry shifts the entries behind the one it removes.
    for (INT_PTR i = m_Paths.GetSize() - 1; i >= 0; i--) {
        auto kept = renumbered.find(m_RecordNumbers[i]);
        if (kept == renumbered.end())
            DropEntry(static_cast<int>(i));
        else
            m_RecordNumbers[i] = kept->second;
    }
    m_RecordCount = static_cast<DWORD>(renumbered.size());
    return TRUE;
}
