// The lanes of one connection to the kernel host, one for each thread that has called through
// it: made at the thread's first call, closed when the thread ends or the connection goes.
// Closing a lane ends the host thread that answers it.
#pragma once

#include "host/client/Lane.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace host::client {

class ThreadLanes : public std::enable_shared_from_this<ThreadLanes> {
public:
    using Opener = std::function<std::unique_ptr<Lane>()>;

    // The calling thread's lane, opened with `open` when it has none; null when that fails. The
    // lane stays the thread's until it ends.
    Lane *of_this_thread(const Opener &open);
    void release(std::thread::id thread);

private:
    std::mutex lock_;
    std::unordered_map<std::thread::id, std::unique_ptr<Lane>> lanes_;
};

} // namespace host::client
