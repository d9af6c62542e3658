// Telling the shell and every top-level window that a drive letter came or went.
#include "engine/DriverClient.h"

#include <dbt.h>
#include <shlobj.h>

#include <cstring>

static const UINT BroadcastTimeoutMs = 500;

void CDriverClient::NotifyDriveChange(WPARAM event, int drive)
{
    CString root;
    root.Format("%c:\\", 'A' + drive);
    // An event other than an arrival is told to the shell as a removal.
    LONG shellEvent = (event == DBT_DEVICEARRIVAL) ? SHCNE_DRIVEADD : SHCNE_DRIVEREMOVED;
    SHChangeNotify(shellEvent, SHCNF_PATHA, static_cast<LPCSTR>(root), NULL);
    DEV_BROADCAST_VOLUME volume;
    std::memset(&volume, 0, sizeof volume);
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // Bit 0 stands for A:, so drive 4, which is E:, gives the mask 0x10.
    volume.dbcv_unitmask = 1u << drive;
    volume.dbcv_flags = 0;
    DWORD_PTR result = 0;
    // The timeout applies to each window in turn, so a window that does not answer delays the
    // broadcast without blocking it for good.
    SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL,
                        BroadcastTimeoutMs, &result);
}
