/*
 * Keeps the saved volumes in two parallel arrays, their paths and the numbers of their records,
 * while labels, values and identities stay in the file and are read on demand. Load builds the
 * arrays; a lookup then goes from the normalized path to an index and from there to a record
 * number, which is the record's position in the file. Adding writes the file before the arrays, so
 * a failed write adds no entry. Removing only clears a flag, so positions hold until Compact
 * renumbers them. The lock is recursive because locked methods call one another.
 */
#include "engine/VolumeStore.h"

#include "engine/DriverClient.h"
#include "engine/SystemFile.h"
#include "engine/VolumeStoreFile.h"

#include <cstring>

typedef std::lock_guard<std::recursive_mutex> StoreLock;

#define VOLSTORE_FILE_NAME "VolStore.bin"
#define VOLSTORE_EMPTY_LABEL "<Empty>"
#define VOLSTORE_LABEL_KEPT 62

// A cut label must not end inside a multi-byte character of the code page.
static int LabelCutLength(LPCSTR label, int length)
{
    // label[length] is the first byte left out. If a character's three bytes stand at 61 to 63, a
    // cut at 62 meets a continuation byte and moves back to 61, dropping the whole character.
    while (length > 0 && (static_cast<BYTE>(label[length]) & 0xC0) == 0x80)
        length--;
    return length;
}

static void SetRecordLabel(VolumeStoreRecord &record, LPCSTR label)
{
    if (label == NULL)
        label = VOLSTORE_EMPTY_LABEL;
    int length = static_cast<int>(strlen(label));
    // A label of 63 bytes still fits with its terminator and is kept whole; one of 64 is cut to 62
    // or fewer.
    if (length > VOLSTORE_LABEL_BYTES - 1)
        length = LabelCutLength(label, VOLSTORE_LABEL_KEPT);
    memset(record.Label, 0, sizeof record.Label);
    memcpy(record.Label, label, static_cast<size_t>(length));
}

CVolumeStore::CVolumeStore() : m_RecordCount(0), m_DriverClient(NULL), m_DriveNameSource(NULL) {}

CVolumeStore::~CVolumeStore()
{
    // If Load never set the file name, Compact returns at once and touches no file.
    Compact();
}

void CVolumeStore::Load()
{
    StoreLock lock(m_Lock);
    m_Paths.RemoveAll();
    m_RecordNumbers.RemoveAll();
    m_RecordCount = 0;
    m_FileName = GetSystemFilePath(VOLSTORE_FILE_NAME);
    // Must come before the open: with only the compacted file present, the store would otherwise
    // load as empty.
    FinishInterruptedCompaction(m_FileName);

    HANDLE file = OpenStoreFile(m_FileName, STORE_READ);
    if (file != INVALID_HANDLE_VALUE) {
        VolumeStoreRecord record;
        DWORD number = 0;
        // Skipped records count too, since the number is a position: with records 0 and 2 in use
        // and 1 cleared, the entries get 0 and 2 and the record count becomes 3.
        for (; ReadNextStoreRecord(file, &record); number++) {
            CString path = RecordPath(record);
            if (IsEntryRecord(record) && IndexOf(path) < 0) {
                m_Paths.Add(path);
                m_RecordNumbers.Add(number);
            }
        }
        CloseStoreFile(file, m_FileName);
        m_RecordCount = number;
    }
    // Only after the file is closed: validation may call Remove, which opens it again, and the
    // store file is opened without sharing.
    ValidateEntries();
}

CString CVolumeStore::NormalizePath(LPCSTR path)
{
    return StripToDrivePath(path);
}

// Compares the path as given, ignoring case, so callers normalize it first.
int CVolumeStore::IndexOf(LPCSTR path) const
{
    StoreLock lock(m_Lock);
    for (INT_PTR i = 0; i < m_Paths.GetSize(); i++)
        if (m_Paths[i].CollateNoCase(path) == 0)
            return static_cast<int>(i);
    return -1;
}

BOOL CVolumeStore::Contains(LPCSTR path) const
{
    return IndexOf(NormalizePath(path)) >= 0;
}

// Callers hold the lock, so that the index from IndexOf still fits when the number is read.
int CVolumeStore::FindRecordNumber(LPCSTR path) const
{
    int index = IndexOf(NormalizePath(path));
    return index < 0 ? -1 : static_cast<int>(m_RecordNumbers[index]);
}

// Both arrays must shrink together. The record in the file stays in use, so the entry is hidden
// only until the next Load.
void CVolumeStore::DropEntry(int index)
{
    m_Paths.RemoveAt(index);
    m_RecordNumbers.RemoveAt(index);
}

BOOL CVolumeStore::Add(LPCSTR path, LPCSTR label, DWORD value)
{
    StoreLock lock(m_Lock);
    CString stored = NormalizePath(path);
    if (stored.IsEmpty() || stored.GetLength() > VOLSTORE_PATH_BYTES - 1 || IndexOf(stored) >= 0)
        return FALSE;

    VolumeStoreRecord record;
    memset(&record, 0, sizeof record);
    record.Magic = VOLSTORE_MAGIC;
    record.Flags = VOLSTORE_FLAG_IN_USE;
    record.Value = value;
    SetRecordLabel(record, label);
    memcpy(record.Path, static_cast<LPCSTR>(stored), static_cast<size_t>(stored.GetLength()));
    // The result is not needed: if the sector cannot be read, the record is saved without the
    // identity flag, and IdentityMatches then accepts any sector for it.
    StoreIdentity(stored, &record);
    int hidden = FindHiddenRecord(stored);
    return hidden >= 0 ? RewriteHiddenRecord(static_cast<DWORD>(hidden), record) : AppendRecord(record);
}

// An entry hidden for the run (its drive was absent at load) still has its record in use; saving
// the volume again takes that record over, so that no second record brings the volume back after
// the user has removed it.
int CVolumeStore::FindHiddenRecord(LPCSTR path) const
{
    HANDLE file = OpenStoreFile(m_FileName, STORE_READ);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    int found = -1;
    VolumeStoreRecord record;
    for (int number = 0; found < 0 && ReadNextStoreRecord(file, &record); number++)
        if (IsEntryRecord(record) && RecordPath(record).CollateNoCase(path) == 0)
            found = number;
    CloseStoreFile(file, m_FileName);
    return found;
}

BOOL CVolumeStore::RewriteHiddenRecord(DWORD number, const VolumeStoreRecord &record)
{
    if (!WriteStoreFileRecord(m_FileName, number, &record))
        return FALSE;
    m_Paths.Add(RecordPath(record));
    m_RecordNumbers.Add(number);
    return TRUE;
}

// The record goes behind every whole record the file holds, so that neither a record the load
// could not read nor a truncated tail shifts the numbering.
BOOL CVolumeStore::AppendRecord(const VolumeStoreRecord &record)
{
    HANDLE file = OpenStoreFile(m_FileName, STORE_UPDATE_OR_CREATE);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER zero, end;
    zero.QuadPart = 0;
    DWORD number = m_RecordCount;
    // With 5 known records and a file of 2,700 bytes, 2700 / 512 gives 5, so the record overwrites
    // the 140-byte tail at offset 2,560. A file of 3,584 bytes gives 7 instead.
    if (SetFilePointerEx(file, zero, &end, FILE_END) && end.QuadPart / VOLSTORE_RECORD_SIZE > number)
        number = static_cast<DWORD>(end.QuadPart / VOLSTORE_RECORD_SIZE);
    BOOL written = WriteStoreRecordAt(file, number, &record);
    CloseStoreFile(file, m_FileName);
    if (!written)
        return FALSE;
    m_Paths.Add(RecordPath(record));
    m_RecordNumbers.Add(number);
    m_RecordCount = number + 1;
    return TRUE;
}

BOOL CVolumeStore::Update(LPCSTR path, LPCSTR label, DWORD value)
{
    StoreLock lock(m_Lock);
    VolumeStoreRecord record;
    if (!ReadRecord(path, &record))
        return FALSE;
    // Zero means "keep the stored value", as a NULL label means "keep the label"; neither can be
    // used to reset a field here.
    if (value != 0)
        record.Value = value;
    if (label != NULL)
        SetRecordLabel(record, label);
    return WriteRecord(path, &record);
}

BOOL CVolumeStore::Remove(LPCSTR path, int hint)
{
    StoreLock lock(m_Lock);
    int index = IndexOf(NormalizePath(path));
    if (index < 0 && hint < 0)
        return FALSE;
    // The hint is a record number, used only when the path has no entry in memory, as for a hidden
    // record that ReidentifyDrive found in the file.
    DWORD number = index >= 0 ? m_RecordNumbers[index] : static_cast<DWORD>(hint);

    BOOL cleared = FALSE;
    HANDLE file = OpenStoreFile(m_FileName, STORE_UPDATE);
    if (file != INVALID_HANDLE_VALUE) {
        VolumeStoreRecord record;
        if (ReadStoreRecordAt(file, number, &record)) {
            // The record keeps its place, so the numbers of the records behind it stay valid.
            record.Flags &= ~VOLSTORE_FLAG_IN_USE;
            cleared = WriteStoreRecordAt(file, number, &record);
        }
        CloseStoreFile(file, m_FileName);
    }
    // The entry leaves memory even if the file could not be changed; the result tells only whether
    // the record was cleared.
    if (index >= 0)
        DropEntry(index);
    return cleared;
}

BOOL CVolumeStore::ReadRecord(LPCSTR path, VolumeStoreRecord *record) const
{
    StoreLock lock(m_Lock);
    int number = FindRecordNumber(path);
    if (number < 0)
        return FALSE;
    return ReadStoreFileRecord(m_FileName, static_cast<DWORD>(number), record);
}

BOOL CVolumeStore::WriteRecord(LPCSTR path, const VolumeStoreRecord *record)
{
    StoreLock lock(m_Lock);
    int number = FindRecordNumber(path);
    if (number < 0)
        return FALSE;
    return WriteStoreFileRecord(m_FileName, static_cast<DWORD>(number), record);
}

void CVolumeStore::GetPaths(CStringArray &paths) const
{
    StoreLock lock(m_Lock);
    paths.Copy(m_Paths);
}
