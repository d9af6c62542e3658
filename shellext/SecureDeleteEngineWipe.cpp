// Overwriting, renaming and deleting the files, and removing the emptied folders bottom-up. A file
// whose contents could not all be overwritten is kept, with the user told which.
#include "SecureDeleteEngine.h"

#include "SecureDeleteEngineMessages.h"
#include "shellext/FatScrubber.h"

#include <ctime>

namespace {

constexpr DWORD TimeStampChars = 64;

CString ReadOnlyText(const CString &path)
{
    CString text;
    text.Format(LoadEngineText(IDS_READ_ONLY_MEDIA, "%s\nCannot delete files or folders on a read only media."),
                path.GetString());
    return text;
}

BOOL FileSize(const CString &path, ULONGLONG &size)
{
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(search);
    size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    return TRUE;
}

CString TimeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[TimeStampChars] = {};
    std::strftime(text, sizeof text, "%B %d, %Y, %H:%M:%S", &local);
    return text;
}

// Writing the last byte first has the volume allocate the whole length before the passes run, so
// no pass meets a full volume half way.
BOOL AllocateWholeLength(HANDLE file, ULONGLONG size)
{
    LARGE_INTEGER last{};
    last.QuadPart = static_cast<LONGLONG>(size - 1);
    BYTE zero = 0;
    DWORD written = 0;
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, last, nullptr, FILE_BEGIN) && WriteFile(file, &zero, 1, &written, nullptr) &&
           written == 1 && SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

} // namespace

BOOL CSecureDeleteEngine::WipeFileList(const CStringArray &files)
{
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        if (!WipeFile(files[i]))
            return FALSE;
    return TRUE;
}

BOOL CSecureDeleteEngine::WipeStream(const CString &path, ULONGLONG size, CDeleteProgress *progress)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        CString text;
        text.Format("File create failed\n%s", path.GetString());
        TellUser(text);
        return FALSE;
    }
    BOOL wiped = TRUE;
    if (size)
        wiped = AllocateWholeLength(file, size) &&
                m_methods[m_activeMethodIndex]->Wipe(m_writer, file, static_cast<DWORD>(size),
                                                     static_cast<DWORD>(size >> 32), path, progress);
    CloseHandle(file);
    if (!wiped && !m_gate.StopAsked()) {
        CString text;
        text.Format("%s\nThe file could not be overwritten completely and was not deleted.", path.GetString());
        TellUser(text);
    }
    return wiped;
}

BOOL CSecureDeleteEngine::WipeFile(const CString &path)
{
    if (!m_gate.Proceed())
        return FALSE;
    CPreparedItem prepared;
    if (!PrepareItem(path, prepared)) {
        TellUser(ReadOnlyText(path));
        return FALSE;
    }
    ULONGLONG size = 0;
    std::vector<StreamEntry> streams;
    if (!ListStreams(path, streams)) {
        CString text;
        text.Format("%s\nThe file's data streams could not be listed, so it was not deleted.", path.GetString());
        TellUser(text);
        RestoreItem(prepared);
        return FALSE;
    }
    BOOL wiped = FileSize(path, size) && WipeStream(path, size, m_progress);
    for (std::size_t i = 0; wiped && i < streams.size(); ++i)
        wiped = WipeStream(path + streams[i].name, streams[i].size, nullptr);
    if (!wiped) {
        RestoreItem(prepared);
        return FALSE;
    }
    if (prepared.attributes & FILE_ATTRIBUTE_SYSTEM)
        SetFileAttributesA(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    CString finalPath = path;
    if (KeepsNamesInRecords())
        finalPath = CounterRename(RandomRename(path, FALSE));
    else
        AddDeletedShortPath(path); // while the file still has its short name
    if (!m_gate.Proceed() || !DeleteWipedFile(finalPath)) {
        prepared.path = finalPath;
        RestoreItem(prepared);
        return FALSE;
    }
    if (m_fileCount > 1) {
        ++m_filesDone;
        ShowFileCount();
    }
    AddResult(path);
    return TRUE;
}

void CSecureDeleteEngine::ShowFileCount()
{
    if (!m_progress)
        return;
    CString text;
    text.Format(LoadEngineText(IDS_FILES_DONE, "%d of %d"), m_filesDone, m_fileCount);
    m_progress->SetCountText(text);
}

BOOL CSecureDeleteEngine::DeleteWipedFile(const CString &path)
{
    if (DeleteFileA(path))
        return TRUE;
    CString text;
    text.Format(LoadEngineText(IDS_DELETE_FAILED, "Delete process failed. Error Code: %d"),
                static_cast<int>(GetLastError()));
    TellUser(text);
    return FALSE;
}

BOOL CSecureDeleteEngine::WipeFolder(const CString &folder)
{
    if (!m_gate.Proceed())
        return FALSE;
    CPreparedItem prepared;
    if (!PrepareItem(folder, prepared)) {
        TellUser(ReadOnlyText(folder));
        return FALSE;
    }
    // The whole listing is taken before anything in it changes: a search left open across
    // renames would see the new names, and would hold the folder open against its removal.
    CStringArray files, subfolders;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(folder + "\\*.*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, ".."))
                continue;
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? subfolders : files).Add(folder + "\\" +
                                                                                          found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    if (!WipeFileList(files))
        return FALSE;
    for (INT_PTR i = 0; i < subfolders.GetSize(); ++i)
        WipeFolder(subfolders[i]);
    if (!m_gate.Proceed())
        return FALSE;

    if (!KeepsNamesInRecords()) {
        // The scrub clears the deleted entries inside the folder and then removes it; a folder
        // removed before would leave them in its freed clusters.
        AddShortPath(folder, FALSE);
        m_scrubbedFolders.Add(folder);
        return TRUE;
    }
    CString finalPath = CounterRename(RandomRename(folder, TRUE));
    if (!RemoveWipedFolder(folder, finalPath)) {
        if (finalPath == folder)
            RestoreItem(prepared);
        return FALSE;
    }
    return TRUE;
}

BOOL CSecureDeleteEngine::RemoveWipedFolder(const CString &folder, const CString &finalPath)
{
    if (GetFileAttributesA(finalPath) != INVALID_FILE_ATTRIBUTES && !RemoveDirectoryA(finalPath)) {
        DWORD error = GetLastError();
        CString text;
        // The platform has no message table for system errors yet; the code says what failed.
        text.Format(LoadEngineText(IDS_FOLDER_FAILED, "The folder %s could not be removed. Error Code: %d\n%s"),
                    folder.GetString(), static_cast<int>(error), "");
        TellUser(text);
        AddResult(text);
        return FALSE;
    }
    CString note;
    note.Format(LoadEngineText(IDS_FOLDER_NOTE, "Folder %s removed on %s"), folder.GetString(),
                TimeStamp().GetString());
    AddResult(note);
    return TRUE;
}

// What the FAT scrub left standing (a refused lock, a folder it could not write) is removed here,
// deepest first, as the folders were wiped.
void CSecureDeleteEngine::RemoveScrubbedFolders()
{
    for (INT_PTR i = 0; i < m_scrubbedFolders.GetSize(); ++i)
        RemoveWipedFolder(m_scrubbedFolders[i], m_scrubbedFolders[i]);
    m_scrubbedFolders.RemoveAll();
}
