#pragma once

#include <ntddk.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace nt::ps {

// The host threads that carry the kernel's system threads, so that the kernel can wait for all of
// them before it goes away.
class ThreadRegistry {
public:
    ThreadRegistry() = default;
    ThreadRegistry(const ThreadRegistry &) = delete;
    ThreadRegistry &operator=(const ThreadRegistry &) = delete;
    ~ThreadRegistry();

    NTSTATUS start(PETHREAD thread, PKSTART_ROUTINE routine, PVOID context);
    void join_all();
    std::size_t running();

private:
    struct Carrier {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void reap_finished_locked();

    std::mutex lock_;
    std::list<std::unique_ptr<Carrier>> carriers_;
};

} // namespace nt::ps
