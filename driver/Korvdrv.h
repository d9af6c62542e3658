// The driver's own records and the routines its files share.
#pragma once

#include "common/DriverPoolTag.h"
#include "common/VolDrvControl.h"
#include "crypto/CryptoContext.h"

#include <ntddk.h>

#define DEVICE_KIND_CONTROL 17
#define DEVICE_KIND_VOLUME 0
// "KVol": only memory corruption produces a volume extension without it.
#define VOLUME_EXTENSION_SIGNATURE 0x6C6F564Bu

#define VOLUME_THREAD_PRIORITY LOW_REALTIME_PRIORITY

struct VolumeExtension {
    ULONG Kind;
    ULONG Signature;
    ULONG DriveNumber;
    ULONG Dismounting;
    ULONG Quit;
    PKTHREAD Thread;
    KEVENT StartEvent;
    KSPIN_LOCK RequestLock;
    LIST_ENTRY RequestList;
    KSEMAPHORE RequestSemaphore;
    HANDLE VolumeHandle;
    PFILE_OBJECT FileObject;
    PDEVICE_OBJECT LowerDevice;
    PCRYPTO_CONTEXT CryptoContext;
    ULONGLONG VolumeSize;
    ULONGLONG Cylinders;
    ULONG TracksPerCylinder;
    ULONG SectorsPerTrack;
    ULONG BytesPerSector;
    UCHAR PartitionType;
    KEVENT IoEvent;
    ULONG ReadOnly;
    ULONG Removable;
    ULONG Partition;
    ULONG MountManager;
    WCHAR VolumePath[VOLDRV_PATH_CHARS];
    ULONG MountTime;
    LARGE_INTEGER SavedTimes[4]; // creation, last access, last write, change
    ULONGLONG LastActivity;
    // Requests sent below and not yet completed: the context and the file stay until it is 0.
    LONG InFlight;
    KEVENT InFlightDrained;
    // Requests between the verify gate and the queue: the last drain waits for them, since a request
    // that passed the gate before Dismounting was set may reach the queue after the thread is gone.
    LONG InDispatch;
    KEVENT InDispatchDrained;
    BOOLEAN TimesSaved;
};

typedef VolumeExtension *PVOLUME_EXTENSION;

extern KMUTEX DeviceListMutex;

inline ULONG DeviceKind(PDEVICE_OBJECT Device)
{
    return *static_cast<PULONG>(Device->DeviceExtension);
}

inline PVOLUME_EXTENSION VolumeOf(PDEVICE_OBJECT Device)
{
    return static_cast<PVOLUME_EXTENSION>(Device->DeviceExtension);
}

// Entry and dispatch
NTSTATUS DispatchRequest(PDEVICE_OBJECT Device, PIRP Irp);
void DriverUnload(PDRIVER_OBJECT Driver);
PDEVICE_OBJECT DeleteDevice(PDEVICE_OBJECT Device);
NTSTATUS CompleteRequest(PDEVICE_OBJECT Device, PIRP Irp, NTSTATUS Status, ULONG_PTR Information);
NTSTATUS HandleControlRequest(PDEVICE_OBJECT Device, PIRP Irp);

// Mount and dismount
NTSTATUS MountVolume(PDEVICE_OBJECT ControlDevice, MountRequest *Request);
LONG DismountVolume(PDEVICE_OBJECT Device, BOOLEAN Force);
LONG DismountAllVolumes(PDEVICE_OBJECT AnyDevice, BOOLEAN Force);
PDEVICE_OBJECT FindVolumeDevice(PDRIVER_OBJECT Driver, ULONG DriveNumber);
PVOLUME_EXTENSION MountedVolumeOf(PDEVICE_OBJECT Device);
void BuildVolumeDeviceName(ULONG DriveNumber, WCHAR *Name, PUNICODE_STRING String);
void BuildDriveLinkName(ULONG DriveNumber, WCHAR *Name, PUNICODE_STRING String);
// A drive's volume device name and drive letter link together, the strings over the texts beside them.
struct DriveNames {
    WCHAR DeviceText[32];
    WCHAR LinkText[20];
    UNICODE_STRING Device;
    UNICODE_STRING Link;
};
void BuildDriveNames(ULONG DriveNumber, DriveNames *Names);
void StopVolumeThread(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume);
ULONGLONG ActivityTimeNow();

// The mount manager; the inputs are built apart so that their sizes can be checked.
ULONG BuildArrivalInput(ULONG DriveNumber, UCHAR *Input, ULONG InputSize);
ULONG BuildCreatePointInput(ULONG DriveNumber, UCHAR *Input, ULONG InputSize);
ULONG BuildDeletePointsInput(ULONG DriveNumber, UCHAR *Input, ULONG InputSize);
void RegisterMountPoint(const MountRequest *Request);
void DeleteMountPoint(ULONG DriveNumber);

// Volume thread and sector I/O
NTSTATUS StartVolumeThread(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, MountRequest *Request);
void HandleReadWrite(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp);
void SendToHostFileSystem(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PUCHAR Buffer, ULONG Flags,
                          UCHAR MajorFunction, PIRP Irp);
void PassDownToPartition(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PVOID CompletionContext,
                         UCHAR MajorFunction, PIRP Irp);
NTSTATUS SendLowerIoctl(PVOLUME_EXTENSION Volume, ULONG Code, PVOID Output, ULONG OutputLength);
void CloseVolume(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume);
void RestoreContainerTimes(PVOLUME_EXTENSION Volume);

// Disk and mount-device queries
void HandleDeviceControl(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp);
