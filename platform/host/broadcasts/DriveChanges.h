// Drive letters arriving and going: what the mount manager tells when it gives or takes a letter,
// and what a program registered for device broadcasts learns of it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace host {

struct DriveChange {
    char16_t letter = u'A';
    bool arrived = true; // else removed
};

// Called in whichever thread caused the change; it must not destroy its own watch.
using DriveChangeListener = std::function<void(const DriveChange &change)>;

// Listening lasts as long as the watch lives; once its destructor has returned, its listener is
// never called again.
class DriveWatch {
public:
    virtual ~DriveWatch() = default;
};

// A listener that can be switched off while a notifier still holds a copy of it: the notifier
// calls through the guard, and closing the guard waits for a call in progress.
template <typename Event>
class GuardedListener {
public:
    using Listener = std::function<void(const Event &)>;

    explicit GuardedListener(Listener listener) : state_(std::make_shared<State>(std::move(listener))) {}

    // What a notifier keeps and calls; safe to call after close().
    Listener forwarder() const
    {
        return [state = state_](const Event &event) {
            std::lock_guard guard(state->lock);
            if (state->listener)
                state->listener(event);
        };
    }

    void close()
    {
        std::lock_guard guard(state_->lock);
        state_->listener = nullptr;
    }

private:
    struct State {
        explicit State(Listener l) : listener(std::move(l)) {}
        std::mutex lock;
        Listener listener;
    };
    std::shared_ptr<State> state_;
};

using GuardedDriveListener = GuardedListener<DriveChange>;

} // namespace host
