// SetConsoleCtrlHandler. The programs of this machine run without a console, so no control event
// ever comes; the handlers are kept all the same, in the order Windows would call them, and a
// handler removed is removed.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct ControlHandlers {
    std::mutex lock;
    std::vector<PHANDLER_ROUTINE> handlers; // the last added is called first
};

ControlHandlers &control_handlers()
{
    static ControlHandlers all;
    return all;
}

} // namespace

BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add)
{
    // No routine switches the process's own Ctrl+C handling, which no event here ever reaches.
    if (!HandlerRoutine)
        return TRUE;
    ControlHandlers &all = control_handlers();
    std::lock_guard hold(all.lock);
    if (Add) {
        all.handlers.push_back(HandlerRoutine);
        return TRUE;
    }
    auto found = std::find(all.handlers.rbegin(), all.handlers.rend(), HandlerRoutine);
    if (found == all.handlers.rend()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    all.handlers.erase(std::next(found).base());
    return TRUE;
}
