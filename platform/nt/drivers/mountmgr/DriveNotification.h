#pragma once

#include <functional>

namespace nt::drivers::mountmgr {

enum class DriveChange { arrived, removed };

// Told of every drive letter the mount manager gives or takes away, in the thread that caused the
// change and with no lock of the mount manager held, so that a listener may call into the kernel.
using DriveListener = std::function<void(char16_t letter, DriveChange change)>;

// A listener is registered for as long as its DriveNotification lives.
class DriveNotification {
public:
    explicit DriveNotification(DriveListener listener);
    ~DriveNotification();
    DriveNotification(const DriveNotification &) = delete;
    DriveNotification &operator=(const DriveNotification &) = delete;

private:
    unsigned long id_;
};

// Calls every listener registered now.
void notify_drive_change(char16_t letter, DriveChange change);

} // namespace nt::drivers::mountmgr
