// Mutex handles. A named mutex is the session's: the window station keeps its name and its owner,
// so a second process asking for the name gets the same mutex, and the name is free again once
// every handle to it is closed or its processes have ended. An unnamed mutex no other process can
// reach, so it stays in this process.
#include "win32/HandleTable.h"
#include "win32/KernelPort.h"

#include <windows.h>

#include <mutex>

namespace win32 {
namespace {

class MutexHandle : public HandleObject {
public:
    // ERROR_NOT_OWNER unless `thread` holds the mutex.
    virtual DWORD release(DWORD thread) = 0;
};

class LocalMutex final : public MutexHandle {
public:
    explicit LocalMutex(DWORD initial_owner) : owner_(initial_owner), recursion_(initial_owner != 0 ? 1 : 0) {}

    DWORD release(DWORD thread) override
    {
        std::lock_guard guard(lock_);
        if (recursion_ == 0 || owner_ != thread)
            return ERROR_NOT_OWNER;
        if (--recursion_ == 0)
            owner_ = 0;
        return ERROR_SUCCESS;
    }

private:
    std::mutex lock_;
    DWORD owner_;
    DWORD recursion_;
};

class SessionMutex final : public MutexHandle {
public:
    SessionMutex(std::shared_ptr<KernelPort> port, std::uint32_t handle) : port_(std::move(port)), handle_(handle) {}
    ~SessionMutex() override { port_->windows()->close_mutex(handle_); }

    DWORD release(DWORD thread) override { return port_->windows()->release_mutex(handle_, thread); }

private:
    std::shared_ptr<KernelPort> port_;
    std::uint32_t handle_;
};

HANDLE fail_with(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// The port of a machine whose window station keeps the session's names; none outside a session.
std::shared_ptr<KernelPort> session_port()
{
    auto port = kernel_port();
    return port && port->windows() ? port : nullptr;
}

HANDLE create_session_mutex(BOOL initial_owner, const char *name)
{
    auto port = session_port();
    if (!port)
        return fail_with(ERROR_NOT_READY);
    auto created = port->windows()->create_mutex({initial_owner != FALSE, GetCurrentThreadId(), name});
    if (!created)
        return fail_with(created.error());
    HANDLE handle = insert_handle(std::make_shared<SessionMutex>(port, created.value().handle));
    // Windows says so of a valid handle: the caller learns that another instance made the name.
    SetLastError(created.value().existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace
} // namespace win32

using namespace win32;

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    if (lpName != nullptr && *lpName != '\0')
        return create_session_mutex(bInitialOwner, lpName);
    HANDLE handle = insert_handle(std::make_shared<LocalMutex>(bInitialOwner ? GetCurrentThreadId() : 0));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr)
        return fail_with(ERROR_INVALID_PARAMETER);
    auto port = session_port();
    if (!port)
        return fail_with(ERROR_NOT_READY);
    auto opened = port->windows()->open_mutex(lpName);
    if (!opened)
        return fail_with(opened.error());
    return insert_handle(std::make_shared<SessionMutex>(port, opened.value()));
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex)
{
    auto mutex = std::dynamic_pointer_cast<MutexHandle>(find_handle(hMutex));
    DWORD error = mutex ? mutex->release(GetCurrentThreadId()) : ERROR_INVALID_HANDLE;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
