/*
 * Turns the machine's drive and device broadcasts into WM_DEVICECHANGE events with volume records.
 * Listening takes the process's kernel port, registers a watch on it and returns a receiver that
 * owns both. Each broadcast heard is converted by the matching overload and handed to the
 * callback.
 */
#include "win32/user32/DeviceChangeReceiver.h"

#include "host/common/StatusMapping.h"

#include <winerror.h>

#include <optional>

namespace win32::broadcast {

// Windows sets DBTF_MEDIA only when the media in a drive changes; a letter given or taken is a
// change of the volume itself.
VolumeBroadcast volume_broadcast(const host::DriveChange &change)
{
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // Bit 0 stands for A, so C gives 1 << 2, a mask of 4. The letter must be an upper-case A to Z.
    volume.dbcv_unitmask = 1u << (change.letter - u'A');
    volume.dbcv_flags = 0;
    return {static_cast<WPARAM>(change.arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE), volume};
}

// The sender's mask, flags and event pass through unchanged, so one record may name several
// drives.
VolumeBroadcast volume_broadcast(const host::DeviceBroadcast &broadcast)
{
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = broadcast.unit_mask;
    volume.dbcv_flags = broadcast.flags;
    return {static_cast<WPARAM>(broadcast.event), volume};
}

DeviceChangeReceiver::DeviceChangeReceiver(std::shared_ptr<KernelPort> port, std::unique_ptr<host::DriveWatch> watch)
    : port_(std::move(port)), watch_(std::move(watch))
{
}

platform::Result<DeviceChangeReceiver, DWORD> DeviceChangeReceiver::listen(DeviceChangeCallback callback)
{
    auto port = kernel_port();
    if (!port)
        return platform::fail(static_cast<DWORD>(ERROR_NOT_READY));
    // The callback moves into the watch's own function and lives as long as that does.
    auto watch = port->broadcasts().watch_broadcasts([callback = std::move(callback)](const host::Broadcast &heard) {
        std::optional<VolumeBroadcast> broadcast;
        if (const auto *change = std::get_if<host::DriveChange>(&heard))
            broadcast = volume_broadcast(*change);
        else if (const auto *device = std::get_if<host::DeviceBroadcast>(&heard))
            broadcast = volume_broadcast(*device);
        // A broadcast of another kind leaves the optional empty and is ignored.
        if (broadcast)
            callback(broadcast->event, broadcast->volume);
    });
    if (!watch)
        return platform::fail(host::win32_error_of(watch.error()));
    // The receiver takes over the port as well, keeping it alive for as long as the watch needs
    // it.
    return DeviceChangeReceiver(std::move(port), std::move(watch.value()));
}

} // namespace win32::broadcast
