// A broadcast as far as the machine hears one: WM_DEVICECHANGE with a volume record reaches
// every program registered for device changes (DeviceChangeReceiver); any other message
// broadcast is heard by none.
#include "win32/user32/Broadcast.h"
#include "win32/KernelPort.h"

#include <dbt.h>
#include <windows.h>

#include <cstring>

namespace {

// The volume record a WM_DEVICECHANGE names, when it names one; Windows reads it by its size field.
bool volume_of(LPARAM lParam, DEV_BROADCAST_VOLUME &volume)
{
    if (lParam == 0)
        return false;
    DEV_BROADCAST_HDR header{};
    std::memcpy(&header, reinterpret_cast<const void *>(lParam), sizeof(header));
    if (header.dbch_devicetype != DBT_DEVTYP_VOLUME || header.dbch_size < offsetof(DEV_BROADCAST_VOLUME, dbcv_flags) + sizeof(WORD))
        return false;
    std::memcpy(&volume, reinterpret_cast<const void *>(lParam), offsetof(DEV_BROADCAST_VOLUME, dbcv_flags) + sizeof(WORD));
    return true;
}

} // namespace

LRESULT broadcast_message(UINT Msg, WPARAM wParam, LPARAM lParam, DWORD_PTR *lpdwResult)
{
    if (lpdwResult)
        *lpdwResult = 0;
    DEV_BROADCAST_VOLUME volume{};
    if (Msg != WM_DEVICECHANGE || !volume_of(lParam, volume))
        return TRUE;
    auto port = win32::kernel_port();
    if (!port) {
        SetLastError(ERROR_NOT_READY);
        return 0;
    }
    host::DeviceBroadcast broadcast{static_cast<std::uint32_t>(wParam), volume.dbcv_unitmask, volume.dbcv_flags};
    DWORD error = port->broadcasts().send_device_broadcast(broadcast);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    return TRUE;
}
