// How the shell's thread pauses and stops a deletion worker. The worker asks at every point where
// stopping leaves nothing half done (between chunks, before a rename, before a delete); it waits
// there while paused, with the lock released, so the dialog's thread never waits on the worker.
#pragma once

#include <windef.h>

#include <condition_variable>
#include <mutex>

class CWipeGate {
public:
    // Waits while paused; FALSE once a stop was asked for.
    BOOL Proceed();
    BOOL StopAsked() const;
    void Pause();
    void Resume();
    void Stop();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_paused = false;
    bool m_stopped = false;
};
