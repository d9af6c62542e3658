// The configuration manager: the device tree, device status and device removal.
#pragma once

#include "windef.h"

typedef DWORD RETURN_TYPE;
// The calls below report through this return value, with zero for success, so SUCCEEDED and FAILED
// do not apply: every failure code here is a positive number.
typedef RETURN_TYPE CONFIGRET;
// Both names are the same DWORD, so the compiler does not tell them apart. It is a handle to a
// node in the device tree, not a pointer.
typedef DWORD DEVNODE, DEVINST;
typedef DEVNODE *PDEVNODE;
typedef DEVINST *PDEVINST;
typedef CHAR *DEVINSTID_A;
typedef WCHAR *DEVINSTID_W;

#define MAX_DEVICE_ID_LEN 200

#define CR_SUCCESS 0x00000000
#define CR_DEFAULT 0x00000001
#define CR_OUT_OF_MEMORY 0x00000002
#define CR_INVALID_POINTER 0x00000003
#define CR_INVALID_FLAG 0x00000004
#define CR_INVALID_DEVNODE 0x00000005
// An alias with the same value, so a switch cannot have a case for both names.
#define CR_INVALID_DEVINST CR_INVALID_DEVNODE
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CR_NO_SUCH_DEVINST CR_NO_SUCH_DEVNODE
#define CR_FAILURE 0x00000013
#define CR_REMOVE_VETOED 0x00000017
#define CR_BUFFER_SMALL 0x0000001A
#define CR_INVALID_DEVICE_ID 0x0000001E

#define CM_LOCATE_DEVNODE_NORMAL 0x00000000
// Also finds a device that is known to the system but not present now, which the normal lookup
// does not.
#define CM_LOCATE_DEVNODE_PHANTOM 0x00000001
#define CM_LOCATE_DEVNODE_CANCELREMOVE 0x00000002
#define CM_LOCATE_DEVNODE_NOVALIDATION 0x00000004
// All the flags above together: 1 | 2 | 4 = 7. A bit outside this mask is not a valid locate flag.
#define CM_LOCATE_DEVNODE_BITS 0x00000007

// Device node status (DN_*).
#define DN_ROOT_ENUMERATED 0x00000001
#define DN_DRIVER_LOADED 0x00000002
#define DN_ENUM_LOADED 0x00000004
#define DN_STARTED 0x00000008
#define DN_MANUAL 0x00000010
#define DN_NEED_TO_ENUM 0x00000020
#define DN_NOT_FIRST_TIME 0x00000040
#define DN_HARDWARE_ENUM 0x00000080
// Check this bit before reading the problem number, which means nothing without it.
#define DN_HAS_PROBLEM 0x00000400
#define DN_DISABLEABLE 0x00002000
#define DN_REMOVABLE 0x00004000
#define DN_PRIVATE_PROBLEM 0x00008000
#define DN_WILL_BE_REMOVED 0x00040000

// Problem numbers (CM_PROB_*) of a node with DN_HAS_PROBLEM.
#define CM_PROB_NOT_CONFIGURED 0x00000001
// Device Manager shows these numbers in decimal: 0x0A is its code 10, 0x16 is 22, 0x18 is 24 and
// 0x2F is 47.
#define CM_PROB_FAILED_START 0x0000000A
#define CM_PROB_DISABLED 0x00000016
#define CM_PROB_DEVICE_NOT_THERE 0x00000018
#define CM_PROB_HELD_FOR_EJECT 0x0000002F

// Why a removal was refused.
typedef enum _PNP_VETO_TYPE {
    // The values follow from the order, 0 here up to 12 for PNP_VetoInsufficientRights, so a new
    // reason may only go at the end.
    PNP_VetoTypeUnknown,
    PNP_VetoLegacyDevice,
    PNP_VetoPendingClose,
    PNP_VetoWindowsApp,
    PNP_VetoWindowsService,
    PNP_VetoOutstandingOpen,
    PNP_VetoDevice,
    PNP_VetoDriver,
    PNP_VetoIllegalDeviceRequest,
    PNP_VetoInsufficientPower,
    PNP_VetoNonDisableable,
    PNP_VetoLegacyDriver,
    PNP_VetoInsufficientRights
} PNP_VETO_TYPE, *PPNP_VETO_TYPE;

// A null device ID asks for the root of the device tree, the usual start of a walk.
CONFIGRET WINAPI CM_Locate_DevNodeA(PDEVINST pdnDevInst, DEVINSTID_A pDeviceID, ULONG ulFlags);
// Gives the first child only. The others are reached by calling CM_Get_Sibling on each result
// until it returns CR_NO_SUCH_DEVNODE.
CONFIGRET WINAPI CM_Get_Child(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
CONFIGRET WINAPI CM_Get_Sibling(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
CONFIGRET WINAPI CM_Get_Parent(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
// The length leaves out the terminating null, so a buffer for CM_Get_Device_IDA needs one
// character more.
CONFIGRET WINAPI CM_Get_Device_ID_Size(PULONG pulLen, DEVINST dnDevInst, ULONG ulFlags);
CONFIGRET WINAPI CM_Get_Device_IDA(DEVINST dnDevInst, PCHAR Buffer, ULONG BufferLen, ULONG ulFlags);
CONFIGRET WINAPI CM_Get_DevNode_Status(PULONG pulStatus, PULONG pulProblemNumber, DEVINST dnDevInst, ULONG ulFlags);
// On a veto, the type says what kind of thing refused and the name buffer says which one.
// ulNameLength counts characters, which matters for the wide form below.
CONFIGRET WINAPI CM_Request_Device_EjectA(DEVINST dnDevInst, PPNP_VETO_TYPE pVetoType, LPSTR pszVetoName,
                                          ULONG ulNameLength, ULONG ulFlags);
CONFIGRET WINAPI CM_Request_Device_EjectW(DEVINST dnDevInst, PPNP_VETO_TYPE pVetoType, LPWSTR pszVetoName,
                                          ULONG ulNameLength, ULONG ulFlags);
CONFIGRET WINAPI CM_Query_And_Remove_SubTreeA(DEVINST dnAncestor, PPNP_VETO_TYPE pVetoType, LPSTR pszVetoName,
                                              ULONG ulNameLength, ULONG ulFlags);
CONFIGRET WINAPI CM_Query_And_Remove_SubTreeW(DEVINST dnAncestor, PPNP_VETO_TYPE pVetoType, LPWSTR pszVetoName,
                                              ULONG ulNameLength, ULONG ulFlags);
