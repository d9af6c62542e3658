/*
 * Runs the secure delete of a selection on a worker thread. StartDelete checks that the folder
 * takes new files, counts the bytes, copies the selection and starts the thread, which enters
 * RunDelete. There the files are wiped first, then the folders, and last the names they left on
 * the volume are scrubbed. PauseDelete, ResumeDelete and StopDelete steer the run through m_gate,
 * and every way out of RunDelete goes through FinishRun.
 */
#include "SecureDeleteEngine.h"

#include "SecureDeleteEngineMessages.h"
#include "shellext/ChkdskPass.h"
#include "shellext/FatScrubber.h"
#include "shellext/FileSystemDetect.h"
#include "shellext/NtfsScrubber.h"
#include "shellext/RawVolume.h"

#include <winternl.h>

#include <ctime>

namespace {

constexpr char ProbeName[] = "Pezzzzzz.lto";

// Keeps the backslash, so that a file name can be appended directly. A path without one gives an
// empty folder, and the probe file then lands in the current directory.
CString FolderOf(const CString &path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

BOOL IsDotEntry(const WIN32_FIND_DATAA &found)
{
    return !std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..");
}

// The folder that holds the item, as the scrub wants it: "E:\" for the root, "E:\DOCS" below it.
CString TargetFolderOf(const CString &path)
{
    int slash = path.ReverseFind('\\');
    if (slash < 0)
        return path;
    // In E:\a.txt the backslash is at index 2 and is kept, because E: alone would mean the current
    // directory of that drive. In E:\DOCS\a.txt it is at index 7 and is cut off.
    return slash <= 2 ? path.Left(slash + 1) : path.Left(slash);
}

UINT DeleteThreadProc(LPVOID engine)
{
    static_cast<CSecureDeleteEngine *>(engine)->RunDelete();
    return 0;
}

} // namespace

CSecureDeleteEngine::CSecureDeleteEngine()
    : m_methods(BuildWipeMethods()), m_writer(&m_gate), m_nameRandom(std::random_device{}())
{
}

CSecureDeleteEngine::~CSecureDeleteEngine()
{
    StopDelete();
}

// A row outside the table falls back to the zero-write method. The pass count is only stored here;
// StartDelete hands it to the random-pass method.
void CSecureDeleteEngine::SetWipeMethod(int row, int passCount)
{
    m_activeMethodIndex = row >= 0 && row < static_cast<int>(m_methods.size()) ? row : ZeroWriteRow;
    m_passCount = passCount;
}

// A probe file of the engine's own tells whether the folder takes new names; the user's item
// itself is never moved for it.
BOOL CSecureDeleteEngine::ProbeFolderWritable(const CString &firstPath)
{
    CString probe = FolderOf(firstPath) + ProbeName;
    // CREATE_NEW never overwrites: if a file of this name already exists the call fails, and the
    // folder counts as not writable.
    HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    if (DeleteFileA(probe))
        return TRUE;
    CString text;
    text.Format("The test file %s could not be removed (error %lu); nothing was deleted.",
                probe.GetString(), static_cast<unsigned long>(GetLastError()));
    TellUser(text);
    return FALSE;
}

BOOL CSecureDeleteEngine::StartDelete(const CStringArray &selection, CDeleteProgress *progress)
{
    // m_thread stays set after a run has finished, so a new run is refused until WaitForWorker has
    // reset it.
    if (selection.GetSize() == 0 || m_thread)
        return FALSE;
    if (!ProbeFolderWritable(selection[0])) {
        CString text;
        text.Format(LoadEngineText(IDS_READ_ONLY_MEDIA, "%s\nCannot delete files or folders on a read only media."),
                    selection[0].GetString());
        TellUser(text);
        return FALSE;
    }
    // CountItems resets only the byte total, so the file count is cleared here.
    m_fileCount = 0;
    m_totalBytes = CountItems(selection);
    m_methodTitle = LoadEngineText(IDS_ZERO_NAME, "Secure Delete - Zero Write");
    SetRandomPassCount(*m_methods[RandomPassesRow], m_passCount);
    m_progress = progress;
    if (m_progress)
        m_progress->SetRange(m_totalBytes);
    m_workList.RemoveAll();
    for (INT_PTR i = 0; i < selection.GetSize(); ++i)
        m_workList.Add(selection[i]);
    // Cleared before the thread is resumed, or the TRUE of a very short run could be overwritten.
    m_finished = false;
    // Started suspended so the thread object is ours before the worker runs; it is never
    // deleted by itself, since the engine waits for it through it.
    CWinThread *thread = AfxBeginThread(DeleteThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread)
        return FALSE;
    thread->m_bAutoDelete = FALSE;
    m_thread.reset(thread);
    m_thread->ResumeThread();
    return TRUE;
}

void CSecureDeleteEngine::PauseDelete()
{
    m_gate.Pause();
}

void CSecureDeleteEngine::ResumeDelete()
{
    m_gate.Resume();
}

void CSecureDeleteEngine::StopDelete()
{
    m_gate.Stop();
    WaitForWorker();
}

void CSecureDeleteEngine::WaitForWorker()
{
    // The thread object's destructor joins the thread.
    m_thread.reset();
}

BOOL CSecureDeleteEngine::IsFinished() const
{
    return m_finished;
}

// Adds up a file, or goes down into a folder and adds up what it holds; the size passed for a
// folder is ignored. A folder that cannot be listed adds nothing, so the total may be lower than
// what is there.
void CSecureDeleteEngine::CountItem(const CString &path, BOOL isFolder, ULONGLONG size)
{
    if (!isFolder) {
        m_totalBytes += size;
        ++m_fileCount;
        return;
    }
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path + "\\*.*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (IsDotEntry(found))
            continue;
        // The size comes in two 32-bit halves: a high half of 1 and a low half of 5 make
        // 4,294,967,301 bytes.
        ULONGLONG length = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        CountItem(path + "\\" + found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, length);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

ULONGLONG CSecureDeleteEngine::CountItems(const CStringArray &items)
{
    m_totalBytes = 0;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        WIN32_FIND_DATAA found{};
        // One lookup gives both the attributes and the size, and found keeps them after FindClose.
        // An item that is not found is left out of the total.
        HANDLE search = FindFirstFileA(items[i], &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        FindClose(search);
        if (IsDotEntry(found))
            continue;
        ULONGLONG length = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        CountItem(items[i], (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, length);
    }
    return m_totalBytes;
}

// The scrub's lists and the raw volume are let go on every way out of a run, early or not.
void CSecureDeleteEngine::CloseVolumeScrub()
{
    CloseFatScrub();
    if (RawVolume.Volume != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(RawVolume.Volume);
        CloseRawVolume();
    }
}

void CSecureDeleteEngine::ScrubVolume(const CString &targetFolder, char driveLetter)
{
    BOOL ntfs = m_fileSystemName.CompareNoCase("NTFS") == 0;
    int result = 0;
    BOOL refused = FALSE;
    if (ntfs) {
        CloseFatScrub();
        CMftScrubber scrubber;
        result = scrubber.ScrubMft(driveLetter);
        refused = result == CMftScrubber::MFT_SCRUB_LOCK_REFUSED;
    } else {
        result = ScrubFatVolume(targetFolder);
        refused = result == FAT_SCRUB_LOCK_REFUSED;
    }
    // The raw volume is closed before the folders are removed and chkdsk runs, because a volume
    // lock still held would keep both off the volume.
    CloseVolumeScrub();
    RemoveScrubbedFolders();
    // Tested before the zero result, so that a refused lock gets its own message.
    if (refused)
        TellUser("The volume is in use, so the names the deleted files left on it were not cleared.");
    else if (result == 0)
        TellUser("The names the deleted files left on the volume could not be cleared.");
    if (ntfs)
        RunChkdsk(&driveLetter, TellUserFor, this);
}

void CSecureDeleteEngine::FinishRun()
{
    CloseVolumeScrub();
    m_scrubbedFolders.RemoveAll();
    if (m_progress)
        m_progress->Finish();
    // Set last, so that whoever polls IsFinished sees TRUE only after the volume scrub is closed
    // and the progress has been told.
    m_finished = true;
}

void CSecureDeleteEngine::RunDelete()
{
    m_renameCounter = 0;
    m_startTime = static_cast<LONGLONG>(std::time(nullptr));
    m_filesDone = 0;
    char fileSystem[MAX_PATH] = {};
    // The first item alone gives the drive and the target folder, so the whole selection is taken
    // to lie in one folder.
    CString root = m_workList.GetSize() ? m_workList[0].Left(3) : CString();
    if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, &m_fileSystemFlags, fileSystem,
                               sizeof fileSystem))
        fileSystem[0] = '\0';
    m_fileSystemName = fileSystem;

    CStringArray files, folders;
    for (INT_PTR i = 0; i < m_workList.GetSize(); ++i) {
        DWORD attributes = GetFileAttributesA(m_workList[i]);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        (attributes & FILE_ATTRIBUTE_DIRECTORY ? folders : files).Add(m_workList[i]);
    }
    m_resultList.RemoveAll();
    m_scrubbedFolders.RemoveAll();
    CString targetFolder = TargetFolderOf(m_workList.GetSize() ? m_workList[0] : CString());
    DetectFileSystem(targetFolder);
    AddShortPath(targetFolder, TRUE);
    // A wipe that returns FALSE ends the run without the scrub and without the completion message.
    if (!WipeFileList(files))
        return FinishRun();
    for (INT_PTR i = 0; i < folders.GetSize(); ++i)
        if (!WipeFolder(folders[i]))
            return FinishRun();
    // The last look at the gate in this method; after it the progress has cancelling disabled
    // before the scrub begins.
    if (!m_gate.Proceed())
        return FinishRun();
    if (m_progress)
        m_progress->DisableCancel();
    ScrubVolume(targetFolder, root.IsEmpty() ? '\0' : root[0]);
    TellUser(LoadEngineText(IDS_DELETE_COMPLETE, "The delete operation is complete successfully."),
             MB_ICONINFORMATION);
    FinishRun();
}

BOOL CSecureDeleteEngine::IsFatVolume() const
{
    return m_fileSystemName.CompareNoCase("FAT") == 0 || m_fileSystemName.CompareNoCase("FAT12") == 0 ||
           m_fileSystemName.CompareNoCase("FAT16") == 0 || m_fileSystemName.CompareNoCase("FAT32") == 0;
}

// RunDelete reads the flags, so the answer means something only once a run has got that far.
BOOL CSecureDeleteEngine::VolumeKeepsSecurity() const
{
    return (m_fileSystemFlags & FILE_PERSISTENT_ACLS) != 0;
}

// A FAT directory entry is scrubbed after the delete; other file systems keep the name in a record
// the engine cannot reach, so the name itself is worn down first.
BOOL CSecureDeleteEngine::KeepsNamesInRecords() const
{
    // A file system whose name could not be read counts as not FAT, so this is TRUE for it as
    // well.
    return !IsFatVolume();
}

// RunDelete empties the list at the start of a run and FinishRun leaves it alone, so the results
// outlast the run.
void CSecureDeleteEngine::AddResult(const CString &text)
{
    m_resultList.Add(text);
}
