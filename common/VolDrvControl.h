// The driver's control interface as Korvana sees it: names, request codes and the packed
// records that travel in a request's system buffer, the same buffer in and out.
#pragma once

#include "common/VolDrvResults.h"

#include <cstddef>
#include <cstdint>

// The interface version the driver answers; Korvana refuses any other.
#define VOLDRV_VERSION 0x102

#define VOLDRV_DEVICE_NAME u"\\Device\\Korvdrv"
#define VOLDRV_LINK_NAME u"\\DosDevices\\Korvdrv"
#define VOLDRV_USER_PATH "\\\\.\\Korvdrv"
// The letter follows each of these.
#define VOLDRV_VOLUME_DEVICE_PREFIX u"\\Device\\KorvdrvVolume"
#define VOLDRV_DRIVE_LINK_PREFIX u"\\DosDevices\\"
#define VOLDRV_UNIQUE_ID_PREFIX "Korvdrv"

#define VOLDRV_DRIVE_COUNT 26
#define VOLDRV_PATH_CHARS 260
#define VOLDRV_PASSWORD_BYTES 65
// "\??\" goes in front of a container path, so the caller's part must leave room for it.
#define VOLDRV_CONTAINER_PATH_CHARS 255
#define VOLDRV_MIN_VOLUME_BYTES 0x4C00

// Device type FILE_DEVICE_DISK, function 0x800 + n, METHOD_BUFFERED, FILE_ANY_ACCESS.
#define VOLDRV_CTL_CODE(Function) ((0x00000007u << 16) | ((0x800u + (Function)) << 2))
#define IOCTL_VOLDRV_GET_VERSION VOLDRV_CTL_CODE(0)
#define IOCTL_VOLDRV_MOUNT VOLDRV_CTL_CODE(1)
#define IOCTL_VOLDRV_DISMOUNT VOLDRV_CTL_CODE(2)
#define IOCTL_VOLDRV_PROBE_PATH VOLDRV_CTL_CODE(3)
#define IOCTL_VOLDRV_GET_ACTIVITY VOLDRV_CTL_CODE(5)
#define IOCTL_VOLDRV_LIST_VOLUMES VOLDRV_CTL_CODE(6)
#define IOCTL_VOLDRV_GET_VOLUME_INFO VOLDRV_CTL_CODE(12)
#define IOCTL_VOLDRV_RESOLVE_LINK VOLDRV_CTL_CODE(13)
#define IOCTL_VOLDRV_GET_OPEN_COUNT VOLDRV_CTL_CODE(14)
#define IOCTL_VOLDRV_FIRST IOCTL_VOLDRV_GET_VERSION
#define IOCTL_VOLDRV_LAST IOCTL_VOLDRV_GET_OPEN_COUNT

static_assert(IOCTL_VOLDRV_GET_VERSION == 0x72000);
static_assert(IOCTL_VOLDRV_PROBE_PATH == 0x7200C);
static_assert(IOCTL_VOLDRV_GET_ACTIVITY == 0x72014);
static_assert(IOCTL_VOLDRV_GET_VOLUME_INFO == 0x72030);
static_assert(IOCTL_VOLDRV_GET_OPEN_COUNT == 0x72038);

#pragma pack(push, 1)

struct MountRequest {
    int32_t Result;
    char16_t VolumePath[VOLDRV_PATH_CHARS];
    char Password[VOLDRV_PASSWORD_BYTES];
    uint32_t PasswordLength;
    uint32_t Reserved;
    uint32_t DriveNumber;
    uint32_t ReadOnly;
    uint32_t Removable;
    uint32_t Exclusive;
    uint32_t UseMountManager;
    uint32_t MountTime;
};
static_assert(sizeof(MountRequest) == 621);
static_assert(offsetof(MountRequest, VolumePath) == 4);
static_assert(offsetof(MountRequest, Password) == 524);
static_assert(offsetof(MountRequest, PasswordLength) == 589);
static_assert(offsetof(MountRequest, Reserved) == 593);
static_assert(offsetof(MountRequest, DriveNumber) == 597);
static_assert(offsetof(MountRequest, ReadOnly) == 601);
static_assert(offsetof(MountRequest, Removable) == 605);
static_assert(offsetof(MountRequest, Exclusive) == 609);
static_assert(offsetof(MountRequest, UseMountManager) == 613);
static_assert(offsetof(MountRequest, MountTime) == 617);

struct DismountRequest {
    uint32_t DriveNumber;
    uint32_t Force;
    int32_t Result; // a result code, or the NTSTATUS of a failed open of the drive
};
static_assert(sizeof(DismountRequest) == 12);
static_assert(offsetof(DismountRequest, Force) == 4);
static_assert(offsetof(DismountRequest, Result) == 8);

struct ProbeRequest {
    char16_t Path[VOLDRV_PATH_CHARS];
    uint8_t Reserved[16];
};
static_assert(sizeof(ProbeRequest) == 536);
static_assert(offsetof(ProbeRequest, Reserved) == 520);

struct ActivityList {
    uint32_t MountedDrives;
    uint64_t LastActivity[VOLDRV_DRIVE_COUNT]; // nanoseconds since system start
};
static_assert(sizeof(ActivityList) == 212);
static_assert(offsetof(ActivityList, LastActivity) == 4);

struct VolumeList {
    uint32_t MountedDrives;
    uint64_t VolumeSize[VOLDRV_DRIVE_COUNT];
    int32_t ChainId[VOLDRV_DRIVE_COUNT];
    uint32_t Reserved[VOLDRV_DRIVE_COUNT];
};
static_assert(sizeof(VolumeList) == 420);
static_assert(offsetof(VolumeList, VolumeSize) == 4);
static_assert(offsetof(VolumeList, ChainId) == 212);
static_assert(offsetof(VolumeList, Reserved) == 316);

struct VolumeDetails {
    uint32_t DriveNumber;
    uint64_t VolumeSize;
    int32_t ChainId;
    char16_t VolumePath[VOLDRV_PATH_CHARS];
};
static_assert(sizeof(VolumeDetails) == 536);
static_assert(offsetof(VolumeDetails, VolumeSize) == 4);
static_assert(offsetof(VolumeDetails, ChainId) == 12);
static_assert(offsetof(VolumeDetails, VolumePath) == 16);

struct LinkQuery {
    char16_t LinkName[VOLDRV_PATH_CHARS];
    char16_t Target[VOLDRV_PATH_CHARS]; // NUL-terminated only when shorter than the field
};
static_assert(sizeof(LinkQuery) == 1040);
static_assert(offsetof(LinkQuery, Target) == 520);

#pragma pack(pop)
