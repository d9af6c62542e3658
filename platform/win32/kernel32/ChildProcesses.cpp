// Handles of the processes this process started. Each child has a thread of its own that reaps
// it the moment it ends, so no process of ours is left a zombie and a wait for it is an ordinary
// wait of the dispatcher, with mutexes or anything else waitable beside it.
#include "win32/kernel32/ProgramStart.h"
#include "win32/kernel32/WaitDispatcher.h"

#include <windows.h>

#include <sys/wait.h>

#include <cerrno>
#include <optional>
#include <thread>

namespace win32 {
namespace {

// How a child ended; written under the dispatcher lock by its reaper.
struct ChildEnd {
    std::optional<DWORD> exit_code;
};

DWORD exit_code_of(int status)
{
    return WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : DWORD{ERROR_PROCESS_ABORTED};
}

void reap(pid_t process, const std::shared_ptr<ChildEnd> &end)
{
    int status = 0;
    while (::waitpid(process, &status, 0) == -1 && errno == EINTR) {
    }
    {
        auto lock = lock_dispatcher();
        if (end)
            end->exit_code = exit_code_of(status);
    }
    wake_waiters();
}

class ChildProcess final : public HandleObject, public Waitable {
public:
    explicit ChildProcess(pid_t process) : end_(std::make_shared<ChildEnd>())
    {
        std::thread(reap, process, end_).detach();
    }

    bool signalled_for(DWORD) const override { return end_->exit_code.has_value(); }
    bool acquire(DWORD) override { return false; }

    std::optional<DWORD> exit_code() const
    {
        auto lock = lock_dispatcher();
        return end_->exit_code;
    }

private:
    std::shared_ptr<ChildEnd> end_;
};

std::shared_ptr<ChildProcess> child_of(HANDLE handle)
{
    return std::dynamic_pointer_cast<ChildProcess>(find_handle(handle));
}

} // namespace

HANDLE process_handle_of(pid_t process)
{
    return insert_handle(std::make_shared<ChildProcess>(process));
}

void forget_process(pid_t process)
{
    std::thread(reap, process, nullptr).detach();
}

} // namespace win32

using namespace win32;

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto child = child_of(hProcess);
    if (!child || lpExitCode == nullptr) {
        SetLastError(child ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = child->exit_code().value_or(STILL_ACTIVE);
    return TRUE;
}
