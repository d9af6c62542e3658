/*
 * Holds the worker at its checks while paused and turns it away after a stop. A stop outranks a
 * pause and is not cleared by Resume, so a paused worker wakes and ends.
 */
#include "SecureDeleteEngineGate.h"

BOOL CWipeGate::Proceed()
{
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return !m_paused || m_stopped; });
    return !m_stopped;
}

BOOL CWipeGate::StopAsked() const
{
    std::lock_guard guard(m_lock);
    return m_stopped;
}

void CWipeGate::Pause()
{
    std::lock_guard guard(m_lock);
    m_paused = true;
}

void CWipeGate::Resume()
{
    {
        std::lock_guard guard(m_lock);
        m_paused = false;
    }
    m_changed.notify_all();
}

void CWipeGate::Stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopped = true;
    }
    m_changed.notify_all();
}
