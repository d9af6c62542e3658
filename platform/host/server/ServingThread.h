// A host thread answering one client stream. Each connection and each lane of it has one, so a
// machine with thousands of clients has thousands of them: they get a stack of a bounded size
// rather than the process's default, which is sized for a program's main thread.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace host::server {

class ServingThread {
public:
    // Enough for the deepest request a driver answers on the caller's thread, as a Windows
    // thread's default reserve is.
    static constexpr std::size_t stack_size = 1u << 20;

    ServingThread() = default;
    // Starts `work` at once; started() is false when the system has no thread to give.
    explicit ServingThread(std::function<void()> work);
    ServingThread(ServingThread &&other) noexcept;
    ServingThread &operator=(ServingThread &&other) noexcept;
    ~ServingThread();

    bool started() const { return started_; }
    void join();

private:
    pthread_t thread_{};
    bool started_ = false;
};

} // namespace host::server
