// The search's worker: walks folders breadth first for container files and posts each one
// found to a window of the user-interface thread, which alone touches the list. It never
// follows a symbolic link or mount point, so it stays on the file system it started on and
// cannot loop; hidden and system entries are neither listed nor entered. Stop is a request the
// walk checks between entries; the thread is joined, never killed.
#pragma once

#include <afx.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Posted for each container found: lParam is a CString* the receiver owns and deletes.
#define WM_SEARCH_FOUND (WM_APP + 0x120)
// Posted once when the walk ends, stopped or not.
#define WM_SEARCH_DONE (WM_APP + 0x121)

class CSearchWalk {
public:
    CSearchWalk() = default;
    ~CSearchWalk() { Stop(); }
    CSearchWalk(const CSearchWalk &) = delete;
    CSearchWalk &operator=(const CSearchWalk &) = delete;

    // Walks each root in turn on a thread of its own, posting the finds to `target` and the end
    // to `doneTarget`.
    BOOL Start(const std::vector<CString> &roots, HWND target, HWND doneTarget = NULL);
    // Asks the walk to end and waits for it.
    void Stop();
    BOOL IsRunning() const { return m_Thread.joinable() && !m_Finished; }

    // The walk itself, on the calling thread: for each container, `found` (until it says stop).
    static void WalkFolders(const CString &root, const std::atomic<bool> &stop, const std::function<void(const CString &)> &found);
    static BOOL IsContainerName(const CString &name);

private:
    void Run(std::vector<CString> roots, HWND target, HWND doneTarget);

    std::thread m_Thread;
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_Finished{false};
};
