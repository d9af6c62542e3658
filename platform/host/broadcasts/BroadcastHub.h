// The machine's broadcasts in one place: the kernel's drive changes and what programs send, given
// to every listener in the sender's thread.
#pragma once

#include "host/broadcasts/Broadcasts.h"

#include <map>
#include <mutex>

namespace host {

class BroadcastHub final : public BroadcastControl {
public:
    // The hub must outlive its watches, and `kernel` the hub.
    explicit BroadcastHub(KernelServices &kernel);

    DWORD send_device_broadcast(const DeviceBroadcast &broadcast) override;
    DWORD notify_shell_change(const ShellChange &change) override;
    NtResult<std::unique_ptr<DriveWatch>> watch_broadcasts(BroadcastListener listener) override;
    // What the window station carries to a window's process.
    void push(const WindowPush &push) { deliver(push); }

private:
    class Watch;

    void deliver(const Broadcast &broadcast);
    void forget(std::uint64_t id);

    KernelServices &kernel_;
    // Listeners are called outside the lock, so one may broadcast in its turn.
    std::mutex lock_;
    std::map<std::uint64_t, BroadcastListener> listeners_;
    std::uint64_t next_id_ = 1;
};

} // namespace host
