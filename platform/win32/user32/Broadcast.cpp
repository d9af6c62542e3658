// SendMessageTimeoutA: a broadcast of WM_DEVICECHANGE with a volume record reaches every program
// registered for device changes (DeviceChangeReceiver); any other message broadcast is heard by
// none. A message to another process's window is carried by the window station, which waits for
// its answer no longer than the timeout.
#include "win32/KernelPort.h"
#include "win32/user32/StationLink.h"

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

LRESULT send_to_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                       DWORD_PTR *answer)
{
    win32::ui::StationLink *link = win32::ui::station_link();
    bool foreign = window != nullptr && win32::ui::process_of_window(window) != GetCurrentProcessId();
    LRESULT result = 0;
    DWORD error = foreign && link ? link->send_remote(window, message, wParam, lParam, flags, timeout, result)
                                  : ERROR_INVALID_WINDOW_HANDLE;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    if (answer)
        *answer = static_cast<DWORD_PTR>(result);
    return TRUE;
}

} // namespace

LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   DWORD_PTR *lpdwResult)
{
    if (hWnd != HWND_BROADCAST)
        return send_to_window(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, lpdwResult);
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
