#include "host/client/ThreadLanes.h"

#include <algorithm>
#include <vector>

namespace host::client {
namespace {

// Set once the thread's list below is gone: a call made later in the thread's end (a static's
// destructor in the main thread) still gets a lane, which then lives as long as its connection.
thread_local bool thread_ending = false;

// The connections this thread has a lane in; its lanes close as the thread ends.
struct LanesOfThisThread {
    std::vector<std::weak_ptr<ThreadLanes>> tables;

    ~LanesOfThisThread()
    {
        thread_ending = true;
        for (auto &table : tables)
            if (auto held = table.lock())
                held->release(std::this_thread::get_id());
    }
};

thread_local LanesOfThisThread lanes_of_this_thread;

} // namespace

Lane *ThreadLanes::of_this_thread(const Opener &open)
{
    auto id = std::this_thread::get_id();
    {
        std::lock_guard guard(lock_);
        auto found = lanes_.find(id);
        if (found != lanes_.end())
            return found->second.get();
    }
    // Opened outside the lock: the connection's own lock is taken meanwhile, and other threads
    // keep finding their lanes.
    std::unique_ptr<Lane> lane = open();
    if (!lane)
        return nullptr;
    Lane *opened = lane.get();
    {
        std::lock_guard guard(lock_);
        lanes_.emplace(id, std::move(lane));
    }
    if (!thread_ending) {
        auto &tables = lanes_of_this_thread.tables;
        std::erase_if(tables, [](const std::weak_ptr<ThreadLanes> &table) { return table.expired(); });
        tables.push_back(weak_from_this());
    }
    return opened;
}

void ThreadLanes::release(std::thread::id thread)
{
    std::unique_ptr<Lane> lane;
    std::lock_guard guard(lock_);
    auto found = lanes_.find(thread);
    if (found == lanes_.end())
        return;
    lane = std::move(found->second);
    lanes_.erase(found);
}

} // namespace host::client
