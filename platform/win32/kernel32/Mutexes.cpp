// Mutex handles. A named mutex is the session's: the window station keeps its name and its owner,
// so a second process asking for the name gets the same mutex, and the name is free again once
// every handle to it is closed or its processes have ended. An unnamed mutex no other process can
// reach, so it stays in this process, where threads wait for it (WaitForSingleObject); the
// station has no wait for a named one.
#include "win32/HandleTable.h"
#include "win32/KernelPort.h"
#include "win32/kernel32/WaitDispatcher.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

namespace win32 {
namespace {

class MutexHandle : public HandleObject {
public:
    // ERROR_NOT_OWNER unless `thread` holds the mutex.
    virtual DWORD release(DWORD thread) = 0;
};

class LocalMutex;

// The unnamed mutexes a thread holds, abandoned when the thread ends holding them: the next
// thread to wait for one gets it with WAIT_ABANDONED, so it knows the state it guards may be
// half changed.
class HeldMutexes {
public:
    ~HeldMutexes();
    void add(const std::shared_ptr<LocalMutex> &mutex) { held_.push_back(mutex); }
    void remove(const LocalMutex *mutex)
    {
        std::erase_if(held_, [&](const auto &weak) { return weak.expired() || weak.lock().get() == mutex; });
    }

private:
    std::vector<std::weak_ptr<LocalMutex>> held_;
};

thread_local HeldMutexes held_by_this_thread;

// Its state changes under the dispatcher lock, as every waitable object's does.
class LocalMutex final : public MutexHandle, public Waitable, public std::enable_shared_from_this<LocalMutex> {
public:
    DWORD release(DWORD thread) override
    {
        {
            auto guard = lock_dispatcher();
            if (recursion_ == 0 || owner_ != thread)
                return ERROR_NOT_OWNER;
            if (--recursion_ > 0)
                return ERROR_SUCCESS;
            owner_ = 0;
            held_by_this_thread.remove(this);
        }
        wake_waiters();
        return ERROR_SUCCESS;
    }

    bool signalled_for(DWORD thread) const override { return recursion_ == 0 || owner_ == thread; }

    bool acquire(DWORD thread) override
    {
        if (recursion_++ == 0) {
            owner_ = thread;
            held_by_this_thread.add(shared_from_this());
        }
        return std::exchange(abandoned_, false);
    }

    // Under the dispatcher lock, at the end of the thread that holds it.
    void abandon()
    {
        owner_ = 0;
        recursion_ = 0;
        abandoned_ = true;
    }

    DWORD owner() const { return owner_; }

private:
    DWORD owner_ = 0;     // guarded by the dispatcher lock
    DWORD recursion_ = 0; // guarded by the dispatcher lock
    bool abandoned_ = false; // guarded by the dispatcher lock
};

HeldMutexes::~HeldMutexes()
{
    bool abandoned = false;
    {
        auto guard = lock_dispatcher();
        DWORD thread = GetCurrentThreadId();
        for (auto &weak : held_)
            if (auto mutex = weak.lock(); mutex && mutex->owner() == thread) {
                mutex->abandon();
                abandoned = true;
            }
    }
    if (abandoned)
        wake_waiters();
}

HANDLE create_local_mutex(BOOL initial_owner)
{
    auto mutex = std::make_shared<LocalMutex>();
    if (initial_owner) {
        auto guard = lock_dispatcher();
        mutex->acquire(GetCurrentThreadId());
    }
    return insert_handle(std::move(mutex));
}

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
    HANDLE handle = create_local_mutex(bInitialOwner);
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
