/*
 * A flag under a mutex and a condition variable hold the writer thread between writes.
 */
#include "engine/CreationPause.h"
#include "engine/Globals.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex PauseLock;
std::condition_variable PauseEnded;
bool Paused = false; // guarded by PauseLock

} // namespace

void PauseCreation()
{
    std::lock_guard guard(PauseLock);
    Paused = true;
}

void ResumeCreation()
{
    {
        std::lock_guard guard(PauseLock);
        Paused = false;
    }
    PauseEnded.notify_all();
}

BOOL CreationMayWrite()
{
    std::unique_lock guard(PauseLock);
    // Cancelling a paused creation takes effect when ResumeCreation notifies, so CreationCancelled
    // must be set first.
    PauseEnded.wait(guard, [] { return !Paused || CreationCancelled; });
    return !CreationCancelled;
}
