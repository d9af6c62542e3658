// The display name of the device behind a drive letter, such as the product name of a USB stick,
// found through the mounted-devices table and a walk of the configuration manager's device tree.
#pragma once

#include <cfgmgr32.h>
#include <windows.h>

// Result codes of the lookup.
#define USB_LOOKUP_FOUND 0
#define USB_LOOKUP_NO_MOUNTED_DEVICE 10
#define USB_LOOKUP_NO_CONFIG_MANAGER 12
#define USB_LOOKUP_NO_MATCH 13

// A device above the one the walk stands on.
struct DeviceAncestor {
    const DeviceAncestor *Parent;
    DEVINST Instance;
    ULONG Status;
    ULONG Problem;
};

class UsbDeviceLocator {
public:
    UsbDeviceLocator(BOOL listAll, BOOL verbose);
    ~UsbDeviceLocator();

    int Locate(LPCSTR pattern, DWORD *error, int *matchCount);
    int WalkDevices(const DeviceAncestor *chain, int *matchCount, LPCSTR pattern, DEVINST first, DWORD *error);

    int m_state;
    DWORD m_lastError;
    BOOL m_listAll;
    BOOL m_verbose;

private:
    int VisitDevice(const DeviceAncestor *chain, int *matchCount, LPCSTR pattern, DEVINST device, ULONG *status,
                    ULONG *problem, DWORD *error);
    int MatchDevice(const DeviceAncestor *chain, int *matchCount, DEVINST device, ULONG status, ULONG problem,
                    const char *name);
    void BindFunctions();
    BOOL AllBound() const;

    HMODULE m_library;
    BOOL m_loadedHere;
    CONFIGRET(WINAPI *m_locateDevNode)(PDEVINST, DEVINSTID_A, ULONG);
    CONFIGRET(WINAPI *m_getChild)(PDEVINST, DEVINST, ULONG);
    CONFIGRET(WINAPI *m_getSibling)(PDEVINST, DEVINST, ULONG);
    CONFIGRET(WINAPI *m_getDevNodeStatus)(PULONG, PULONG, DEVINST, ULONG);
    CONFIGRET(WINAPI *m_getDeviceIdSize)(PULONG, DEVINST, ULONG);
    CONFIGRET(WINAPI *m_getDeviceId)(DEVINST, PCHAR, ULONG, ULONG);
    CONFIGRET(WINAPI *m_requestDeviceEject)(DEVINST, PPNP_VETO_TYPE, LPSTR, ULONG, ULONG);
};

int FindUsbDeviceName(LPCSTR drive, char *buffer);
int LocateRemovableDevice(LPCSTR drive);
BOOL GetMountedDevicesInstanceId(LPCSTR drive, char *buffer, DWORD size);
BOOL GetDeviceFriendlyName(char *instanceId, char *buffer, DWORD size);
BOOL WildcardMatch(LPCSTR text, LPCSTR pattern);
// NT family at the given major version.
BOOL IsWindowsMajorVersion(DWORD major, BOOL orLater);
