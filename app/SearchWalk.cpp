/*
 * Start launches a thread on Run, which takes the roots in turn through WalkFolders and ListFolder
 * and posts each container's path. The threads share two atomic flags: m_StopRequested, checked
 * before each root, folder and entry, and m_Finished, set when the walking is over. A finished
 * thread stays joinable, so Stop has to come before another Start.
 */
#include "app/SearchWalk.h"

#include <string.h>

static const char ContainerExtension[] = ".qvd";
// Entries the walk neither lists nor enters.
static const DWORD SkippedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Whether the name ends in the container extension, in exactly its case.
static BOOL HasContainerExtension(LPCSTR name)
{
    // Only the part from the last dot counts: "a.qvd.bak" yields ".bak" and does not match.
    LPCSTR dot = strrchr(name, '.');
    return dot != NULL && strcmp(dot, ContainerExtension) == 0;
}

BOOL CSearchWalk::IsContainerName(const CString &name)
{
    return HasContainerExtension(name);
}

static BOOL IsDotEntry(LPCSTR name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

static CString Joined(const CString &folder, const char *name)
{
    // A drive root already ends in a backslash: "C:\" gives "C:\x", "C:\Data" gives "C:\Data\x".
    return folder.Right(1) == "\\" ? folder + name : folder + "\\" + name;
}

// One folder's entries: containers reported, folders kept for the next level.
static void ListFolder(const CString &folder, const std::atomic<bool> &stop,
                       const std::function<void(const CString &)> &found, std::vector<CString> &next)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(Joined(folder, "*.*"), &entry);
    // A folder that cannot be listed is passed over, and the walk goes on with the others.
    if (search == INVALID_HANDLE_VALUE)
        return;
    // Most entries are neither folders nor containers: their names are looked at where they
    // lie, and a path is made only for what is kept or reported.
    do {
        if (stop)
            break;
        if (IsDotEntry(entry.cFileName) || (entry.dwFileAttributes & SkippedAttributes))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        // The folder test comes first, so a folder named "x.qvd" is entered, not reported.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            next.push_back(Joined(folder, entry.cFileName));
        else if (HasContainerExtension(entry.cFileName))
            found(Joined(folder, entry.cFileName));
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

void CSearchWalk::WalkFolders(const CString &root, const std::atomic<bool> &stop,
                              const std::function<void(const CString &)> &found)
{
    std::vector<CString> level{root};
    while (!level.empty() && !stop) {
        // Subfolders are gathered apart, because adding to level would invalidate the loop running
        // over it.
        std::vector<CString> next;
        for (const CString &folder : level) {
            if (stop)
                return;
            ListFolder(folder, stop, found, next);
        }
        level.swap(next);
    }
}

BOOL CSearchWalk::Start(const std::vector<CString> &roots, HWND target, HWND doneTarget)
{
    if (m_Thread.joinable())
        return FALSE;
    // An earlier Stop leaves its request set; without this reset the new walk would end at once.
    m_StopRequested = false;
    m_Finished = false;
    m_Thread = std::thread(&CSearchWalk::Run, this, roots, target, doneTarget ? doneTarget : target);
    return TRUE;
}

void CSearchWalk::Stop()
{
    m_StopRequested = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

void CSearchWalk::Run(std::vector<CString> roots, HWND target, HWND doneTarget)
{
    auto post = [&](const CString &path) {
        auto *owned = new CString(path);
        // A failed post has no receiver to free the copy, so it is freed here.
        if (!PostMessageA(target, WM_SEARCH_FOUND, 0, reinterpret_cast<LPARAM>(owned)))
            delete owned;
    };
    for (const CString &root : roots) {
        if (m_StopRequested)
            break;
        WalkFolders(root, m_StopRequested, post);
    }
    // Set before posting, so that IsRunning is already FALSE when the end message is handled.
    m_Finished = true;
    PostMessageA(doneTarget, WM_SEARCH_DONE, m_StopRequested ? 1 : 0, 0);
}
