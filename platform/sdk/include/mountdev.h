// The queries the mount manager sends a volume device, shared by kernel and user mode.
#pragma once

#include "ntdef.h"
#include "devioctl.h"

#include <cstddef>

#define MOUNTDEVCONTROLTYPE 0x0000004D // 'M'

#define IOCTL_MOUNTDEV_QUERY_UNIQUE_ID CTL_CODE(MOUNTDEVCONTROLTYPE, 0, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_MOUNTDEV_QUERY_DEVICE_NAME CTL_CODE(MOUNTDEVCONTROLTYPE, 2, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME CTL_CODE(MOUNTDEVCONTROLTYPE, 3, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_MOUNTDEV_LINK_CREATED CTL_CODE(MOUNTDEVCONTROLTYPE, 4, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_MOUNTDEV_LINK_DELETED CTL_CODE(MOUNTDEVCONTROLTYPE, 5, METHOD_BUFFERED, FILE_ANY_ACCESS)

// Each answer is a length followed by that many bytes; a buffer that holds only the head gets the
// head with the full length and STATUS_BUFFER_OVERFLOW, so that the caller can ask again.
typedef struct _MOUNTDEV_UNIQUE_ID {
    USHORT UniqueIdLength;
    UCHAR UniqueId[1];
} MOUNTDEV_UNIQUE_ID, *PMOUNTDEV_UNIQUE_ID;
static_assert(offsetof(MOUNTDEV_UNIQUE_ID, UniqueId) == 2);
static_assert(sizeof(MOUNTDEV_UNIQUE_ID) == 4);

typedef struct _MOUNTDEV_NAME {
    USHORT NameLength;
    WCHAR Name[1];
} MOUNTDEV_NAME, *PMOUNTDEV_NAME;
static_assert(offsetof(MOUNTDEV_NAME, Name) == 2);
static_assert(sizeof(MOUNTDEV_NAME) == 4);

typedef struct _MOUNTDEV_SUGGESTED_LINK_NAME {
    BOOLEAN UseOnlyIfThereAreNoOtherLinks;
    USHORT NameLength;
    WCHAR Name[1];
} MOUNTDEV_SUGGESTED_LINK_NAME, *PMOUNTDEV_SUGGESTED_LINK_NAME;
static_assert(offsetof(MOUNTDEV_SUGGESTED_LINK_NAME, NameLength) == 2);
static_assert(offsetof(MOUNTDEV_SUGGESTED_LINK_NAME, Name) == 4);
static_assert(sizeof(MOUNTDEV_SUGGESTED_LINK_NAME) == 6);
