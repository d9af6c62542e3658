// The mount manager's device controls and records, shared by kernel and user mode.
#pragma once

#include "ntdef.h"
#include "devioctl.h"

#include <cstddef>

#define MOUNTMGRCONTROLTYPE 0x0000006D // 'm'
#define MOUNTMGR_DEVICE_NAME u"\\Device\\MountPointManager"
#define MOUNTMGR_DOS_DEVICE_NAME u"\\\\.\\MountPointManager"

#define IOCTL_MOUNTMGR_CREATE_POINT \
    CTL_CODE(MOUNTMGRCONTROLTYPE, 0, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS)
#define IOCTL_MOUNTMGR_DELETE_POINTS \
    CTL_CODE(MOUNTMGRCONTROLTYPE, 1, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS)
#define IOCTL_MOUNTMGR_QUERY_POINTS CTL_CODE(MOUNTMGRCONTROLTYPE, 2, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION \
    CTL_CODE(MOUNTMGRCONTROLTYPE, 11, METHOD_BUFFERED, FILE_READ_ACCESS)

// Names and ids follow the record; offsets count from its start.
typedef struct _MOUNTMGR_CREATE_POINT_INPUT {
    USHORT SymbolicLinkNameOffset;
    USHORT SymbolicLinkNameLength;
    USHORT DeviceNameOffset;
    USHORT DeviceNameLength;
} MOUNTMGR_CREATE_POINT_INPUT, *PMOUNTMGR_CREATE_POINT_INPUT;
static_assert(sizeof(MOUNTMGR_CREATE_POINT_INPUT) == 8);

// As a query or deletion input, each name or id given narrows the points chosen; none given
// chooses them all. As an answer, offsets count from the start of MOUNTMGR_MOUNT_POINTS.
typedef struct _MOUNTMGR_MOUNT_POINT {
    ULONG SymbolicLinkNameOffset;
    USHORT SymbolicLinkNameLength;
    USHORT Reserved1;
    ULONG UniqueIdOffset;
    USHORT UniqueIdLength;
    USHORT Reserved2;
    ULONG DeviceNameOffset;
    USHORT DeviceNameLength;
    USHORT Reserved3;
} MOUNTMGR_MOUNT_POINT, *PMOUNTMGR_MOUNT_POINT;
static_assert(offsetof(MOUNTMGR_MOUNT_POINT, UniqueIdOffset) == 8);
static_assert(offsetof(MOUNTMGR_MOUNT_POINT, DeviceNameOffset) == 16);
static_assert(sizeof(MOUNTMGR_MOUNT_POINT) == 24);

typedef struct _MOUNTMGR_MOUNT_POINTS {
    ULONG Size; // bytes the whole answer needs
    ULONG NumberOfMountPoints;
    MOUNTMGR_MOUNT_POINT MountPoints[1];
} MOUNTMGR_MOUNT_POINTS, *PMOUNTMGR_MOUNT_POINTS;
static_assert(offsetof(MOUNTMGR_MOUNT_POINTS, MountPoints) == 8);
static_assert(sizeof(MOUNTMGR_MOUNT_POINTS) == 32);

typedef struct _MOUNTMGR_TARGET_NAME {
    USHORT DeviceNameLength;
    WCHAR DeviceName[1];
} MOUNTMGR_TARGET_NAME, *PMOUNTMGR_TARGET_NAME;
static_assert(offsetof(MOUNTMGR_TARGET_NAME, DeviceName) == 2);
static_assert(sizeof(MOUNTMGR_TARGET_NAME) == 4);
