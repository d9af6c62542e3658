/*
 * Keeps a process-wide list of drive listeners, which DriveNotification objects join and leave by
 * id, and calls them on each change.
 */
#include "nt/drivers/mountmgr/DriveNotification.h"

#include <mutex>
#include <utility>
#include <vector>

namespace nt::drivers::mountmgr {
namespace {

struct Listeners {
    std::mutex lock;
    unsigned long next_id = 1;
    std::vector<std::pair<unsigned long, DriveListener>> entries;
};

Listeners &listeners()
{
    static Listeners registry;
    return registry;
}

} // namespace

DriveNotification::DriveNotification(DriveListener listener)
{
    Listeners &all = listeners();
    std::lock_guard guard(all.lock);
    id_ = all.next_id++;
    all.entries.emplace_back(id_, std::move(listener));
}

DriveNotification::~DriveNotification()
{
    Listeners &all = listeners();
    std::lock_guard guard(all.lock);
    std::erase_if(all.entries, [this](const auto &entry) { return entry.first == id_; });
}

void notify_drive_change(char16_t letter, DriveChange change)
{
    // The listeners are copied under the lock and called without it, so that one may create or
    // destroy a DriveNotification, which takes the same lock, without a deadlock.
    std::vector<DriveListener> copies;
    {
        Listeners &all = listeners();
        std::lock_guard guard(all.lock);
        for (const auto &entry : all.entries)
            copies.push_back(entry.second);
    }
    for (const DriveListener &listener : copies)
        listener(letter, change);
}

} // namespace nt::drivers::mountmgr
