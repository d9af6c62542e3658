// Drive changes as the mount manager tells them, forwarded to the host's listeners.
#include "machine/MachineKernel.h"

#include "nt/drivers/mountmgr/DriveNotification.h"

namespace machine {
namespace {

namespace mountmgr = nt::drivers::mountmgr;

// The mount manager calls a copy of its listener outside its own lock, so a call may still be
// on its way while the notification is being dropped; the guard makes the drop wait for it.
class MountManagerWatch final : public host::DriveWatch {
public:
    explicit MountManagerWatch(host::DriveChangeListener listener)
        : guard_(std::move(listener)),
          notification_([forward = guard_.forwarder()](char16_t letter, mountmgr::DriveChange change) {
              forward({letter, change == mountmgr::DriveChange::arrived});
          })
    {
    }
    ~MountManagerWatch() override { guard_.close(); }

private:
    host::GuardedDriveListener guard_;
    mountmgr::DriveNotification notification_;
};

} // namespace

host::NtResult<std::unique_ptr<host::DriveWatch>> MachineKernel::watch_drives(host::DriveChangeListener listener)
{
    return std::unique_ptr<host::DriveWatch>(std::make_unique<MountManagerWatch>(std::move(listener)));
}

} // namespace machine
