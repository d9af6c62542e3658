/*
 * Fans each broadcast out to the registered listeners, in the thread that sent it. A listener is
 * wrapped in a guard once, and the same forwarder goes to the kernel for drive changes and into
 * the hub's map for everything else, so the guard's lock lets one call at a time into the
 * listener.
 */
#include "host/broadcasts/BroadcastHub.h"

#include <winerror.h>

#include <vector>

namespace host {

// Holds the kernel's watch for the drive changes and the listener's place in the hub; once its
// destructor returns, the listener is called no more.
class BroadcastHub::Watch final : public DriveWatch {
public:
    Watch(BroadcastHub &hub, std::uint64_t id, GuardedListener<Broadcast> guard)
        : hub_(hub), id_(id), guard_(std::move(guard))
    {
    }
    ~Watch() override
    {
        // Both sources are cut off before the guard closes. deliver may still hold a copy of the
        // forwarder taken before forget, so close() is what waits for a running call and turns
        // later ones into nothing.
        drives_.reset();
        hub_.forget(id_);
        guard_.close();
    }
    void hold(std::unique_ptr<DriveWatch> drives) { drives_ = std::move(drives); }

private:
    BroadcastHub &hub_;
    std::uint64_t id_;
    GuardedListener<Broadcast> guard_;
    std::unique_ptr<DriveWatch> drives_;
};

BroadcastHub::BroadcastHub(KernelServices &kernel) : kernel_(kernel) {}

NtResult<std::unique_ptr<DriveWatch>> BroadcastHub::watch_broadcasts(BroadcastListener listener)
{
    GuardedListener<Broadcast> guard(std::move(listener));
    BroadcastListener forwarder = guard.forwarder();
    // Drive changes can reach the listener from here on, before the other broadcasts do and before
    // the caller has its watch.
    auto drives = kernel_.watch_drives([forwarder](const DriveChange &change) { forwarder(Broadcast{change}); });
    if (!drives)
        return platform::fail(drives.error());
    std::uint64_t id = 0;
    {
        std::lock_guard lock(lock_);
        id = next_id_++;
        listeners_.emplace(id, forwarder);
    }
    auto watch = std::make_unique<Watch>(*this, id, std::move(guard));
    watch->hold(std::move(drives.value()));
    return std::unique_ptr<DriveWatch>(std::move(watch));
}

void BroadcastHub::forget(std::uint64_t id)
{
    std::lock_guard lock(lock_);
    listeners_.erase(id);
}

void BroadcastHub::deliver(const Broadcast &broadcast)
{
    std::vector<BroadcastListener> listeners;
    {
        std::lock_guard lock(lock_);
        for (const auto &[id, listener] : listeners_)
            listeners.push_back(listener);
    }
    for (const BroadcastListener &listener : listeners)
        listener(broadcast);
}

DWORD BroadcastHub::send_device_broadcast(const DeviceBroadcast &broadcast)
{
    deliver(broadcast);
    return ERROR_SUCCESS;
}

DWORD BroadcastHub::notify_shell_change(const ShellChange &change)
{
    deliver(change);
    return ERROR_SUCCESS;
}

} // namespace host
