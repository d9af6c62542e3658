// The device broadcasts Windows sends every top-level window as WM_DEVICECHANGE, for a drive
// letter the mount manager gives (DBT_DEVICEARRIVAL) or takes (DBT_DEVICEREMOVECOMPLETE), and the
// volume broadcasts programs send with SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, ...).
// Until the machine has a window station, a program registers a callback here; it hears of the
// drives of its machine, through the kernel port of the process (remote or in-process alike).
#pragma once

#include "base/Result.h"
#include "host/broadcasts/DriveChanges.h"
#include "win32/KernelPort.h"

#include <dbt.h>
#include <windef.h>

#include <functional>
#include <memory>

namespace win32::broadcast {

// Called on a thread of the receiver's, never after the receiver is gone; it must not destroy
// its own receiver.
using DeviceChangeCallback = std::function<void(WPARAM event, const DEV_BROADCAST_VOLUME &volume)>;

struct VolumeBroadcast {
    WPARAM event;
    DEV_BROADCAST_VOLUME volume;
};

// The broadcast Windows makes of a drive letter arriving or going: one letter, one bit.
VolumeBroadcast volume_broadcast(const host::DriveChange &change);
// The record a program's broadcast carried.
VolumeBroadcast volume_broadcast(const host::DeviceBroadcast &broadcast);

class DeviceChangeReceiver {
public:
    // Registers `callback` with the machine of the process's kernel port; the Win32 error when
    // the machine cannot be reached.
    static platform::Result<DeviceChangeReceiver, DWORD> listen(DeviceChangeCallback callback);

    DeviceChangeReceiver(DeviceChangeReceiver &&) = default;
    DeviceChangeReceiver &operator=(DeviceChangeReceiver &&) = default;

private:
    DeviceChangeReceiver(std::shared_ptr<KernelPort> port, std::unique_ptr<host::DriveWatch> watch);

    // The watch goes before the port it came through.
    std::shared_ptr<KernelPort> port_;
    std::unique_ptr<host::DriveWatch> watch_;
};

} // namespace win32::broadcast
