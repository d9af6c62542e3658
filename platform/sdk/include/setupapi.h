// The setup library's device information sets: the interfaces of present devices, their paths
// and their registry properties.
#pragma once

#include "cfgmgr32.h"
#include "guiddef.h"
#include "windef.h"

#include <cstddef>

// Lists device interfaces and reads their paths and properties. SetupDiGetClassDevsA builds a set,
// SetupDiEnumDeviceInterfaces walks it with MemberIndex from 0 until it fails, and
// SetupDiGetDeviceInterfaceDetailA gives the path of each interface. SetupDiDestroyDeviceInfoList
// frees the set at the end. The caller sets cbSize in each record before passing it in.
typedef PVOID HDEVINFO;

#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
// Makes ClassGuid name an interface class instead of a setup class, which
// SetupDiEnumDeviceInterfaces depends on.
#define DIGCF_DEVICEINTERFACE 0x00000010

#define SPINT_ACTIVE 0x00000001
#define SPINT_DEFAULT 0x00000002
#define SPINT_REMOVED 0x00000004

// A device that is no longer there.
#define ERROR_NO_SUCH_DEVINST 0xE000020BUL

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_FRIENDLYNAME 0x0000000C

typedef struct _SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;
static_assert(offsetof(SP_DEVINFO_DATA, DevInst) == 20);
// The 16-byte GUID follows cbSize, so DevInst ends at 24 and Reserved adds 8 or 4 bytes: 32 or 28.
static_assert(sizeof(SP_DEVINFO_DATA) == (sizeof(ULONG_PTR) == 8 ? 32 : 28));

typedef struct _SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;
static_assert(offsetof(SP_DEVICE_INTERFACE_DATA, Flags) == 20);
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == (sizeof(ULONG_PTR) == 8 ? 32 : 28));

typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    // Takes the fixed size of this structure, 8, not the length of the buffer allocated for the
    // path.
    DWORD cbSize;
    CHAR DevicePath[1];
} SP_DEVICE_INTERFACE_DETAIL_DATA_A, *PSP_DEVICE_INTERFACE_DETAIL_DATA_A;
static_assert(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) == 4);
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 8);

// Failure is INVALID_HANDLE_VALUE, not null.
HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID *ClassGuid, PCSTR Enumerator, HWND hwndParent, DWORD Flags);
BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                        const GUID *InterfaceClassGuid, DWORD MemberIndex,
                                        PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
// Usually called twice: first with no buffer, which fails but reports RequiredSize, then with a
// buffer of that size.
BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                             PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                             DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                             PSP_DEVINFO_DATA DeviceInfoData);
BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                              DWORD Property, PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize);
BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
