#include "app/SearchWalk.h"

static const char ContainerExtension[] = ".qvd";
// Entries the walk neither lists nor enters.
static const DWORD SkippedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

BOOL CSearchWalk::IsContainerName(const CString &name)
{
    int dot = name.ReverseFind('.');
    return dot >= 0 && name.Mid(dot) == ContainerExtension;
}

static CString Joined(const CString &folder, const char *name)
{
    return folder.Right(1) == "\\" ? folder + name : folder + "\\" + name;
}

// One folder's entries: containers reported, folders kept for the next level.
static void ListFolder(const CString &folder, const std::atomic<bool> &stop,
                       const std::function<void(const CString &)> &found, std::vector<CString> &next)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(Joined(folder, "*.*"), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (stop)
            break;
        CString name = entry.cFileName;
        if (name == "." || name == ".." || (entry.dwFileAttributes & SkippedAttributes))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        CString path = Joined(folder, entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            next.push_back(path);
        else if (CSearchWalk::IsContainerName(name))
            found(path);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

void CSearchWalk::WalkFolders(const CString &root, const std::atomic<bool> &stop,
                              const std::function<void(const CString &)> &found)
{
    std::vector<CString> level{root};
    while (!level.empty() && !stop) {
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
        if (!PostMessageA(target, WM_SEARCH_FOUND, 0, reinterpret_cast<LPARAM>(owned)))
            delete owned;
    };
    for (const CString &root : roots) {
        if (m_StopRequested)
            break;
        WalkFolders(root, m_StopRequested, post);
    }
    m_Finished = true;
    PostMessageA(doneTarget, WM_SEARCH_DONE, m_StopRequested ? 1 : 0, 0);
}
