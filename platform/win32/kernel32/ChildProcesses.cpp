// Handles of the processes this process started. A child is reaped by the first wait that sees
// it end; a child whose last handle goes before that is reaped by a thread of its own, so that
// no process of ours is left a zombie.
#include "win32/kernel32/ProgramStart.h"

#include <windows.h>

#include <sys/wait.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace win32 {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(1);

class ChildProcess final : public HandleObject {
public:
    explicit ChildProcess(pid_t process) : process_(process) {}
    ~ChildProcess() override
    {
        if (!exit_code_)
            forget_process(process_);
    }

    // The exit code once the process has ended.
    std::optional<DWORD> poll()
    {
        std::lock_guard guard(lock_);
        if (exit_code_)
            return exit_code_;
        int status = 0;
        if (::waitpid(process_, &status, WNOHANG) == process_)
            exit_code_ = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : DWORD{ERROR_PROCESS_ABORTED};
        return exit_code_;
    }

private:
    std::mutex lock_;
    pid_t process_;
    std::optional<DWORD> exit_code_; // guarded by lock_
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
    std::thread([process] {
        int status = 0;
        ::waitpid(process, &status, 0);
    }).detach();
}

} // namespace win32

using namespace win32;

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    auto child = child_of(hHandle);
    if (!child) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    while (!child->poll()) {
        if (dwMilliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(poll_interval);
    }
    return WAIT_OBJECT_0;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto child = child_of(hProcess);
    if (!child || lpExitCode == nullptr) {
        SetLastError(child ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = child->poll().value_or(STILL_ACTIVE);
    return TRUE;
}
