// Mount and dismount: the volume device, its thread, its letter and the file system on it.
#include "driver/Korvdrv.h"

namespace {

// Drive 0 gives "A" and drive 3 gives "D". The number is not checked here; MountVolume refuses
// those from VOLDRV_DRIVE_COUNT up before a name is built. Letter needs room for two characters.
const WCHAR *DriveLetterText(ULONG DriveNumber, WCHAR *Letter)
{
    Letter[0] = static_cast<WCHAR>(u'A' + DriveNumber);
    Letter[1] = 0;
    return Letter;
}

// Joins prefix, letter and suffix without a bound, so Name must be large enough for the longest
// prefix used. String only points into Name and is valid no longer than that buffer.
void BuildName(const WCHAR *Prefix, ULONG DriveNumber, const WCHAR *Suffix, WCHAR *Name, PUNICODE_STRING String)
{
    ULONG At = 0;
    for (const WCHAR *p = Prefix; *p; p++)
        Name[At++] = *p;
    WCHAR Letter[2];
    Name[At++] = DriveLetterText(DriveNumber, Letter)[0];
    for (const WCHAR *p = Suffix; *p; p++)
        Name[At++] = *p;
    Name[At] = 0;
    RtlInitUnicodeString(String, Name);
}

// TRUE when the link names this driver's device of that drive; the mount manager may have made it.
BOOLEAN LinkLeadsTo(PUNICODE_STRING LinkName, PUNICODE_STRING DeviceName)
{
    OBJECT_ATTRIBUTES Attributes;
    InitializeObjectAttributes(&Attributes, LinkName, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    HANDLE Link = nullptr;
    if (!NT_SUCCESS(ZwOpenSymbolicLinkObject(&Link, GENERIC_READ, &Attributes)))
        return FALSE;
    WCHAR TargetText[VOLDRV_PATH_CHARS];
    // Length starts at 0 and the query fills it in. A target too long for the buffer fails the
    // query, and the link then counts as leading elsewhere.
    UNICODE_STRING Target{0, sizeof(TargetText), TargetText};
    NTSTATUS Status = ZwQuerySymbolicLinkObject(Link, &Target, nullptr);
    ZwClose(Link);
    return NT_SUCCESS(Status) && RtlEqualUnicodeString(&Target, DeviceName, TRUE);
}

// Holds a handle and a separate reference to the same open drive; both must be given back, which
// CloseMountedDrive does.
struct OpenedDrive {
    HANDLE Handle;
    PFILE_OBJECT FileObject;
};

// Opens the volume by its drive letter, not by its device, so the result may belong to another
// device if the letter was taken over. Callers check that with DriveIsThisVolume. On failure
// nothing stays open and Drive must not be closed.
NTSTATUS OpenMountedDrive(PVOLUME_EXTENSION Volume, OpenedDrive *Drive)
{
    WCHAR LinkText[20];
    UNICODE_STRING LinkName;
    BuildDriveLinkName(Volume->DriveNumber, LinkText, &LinkName);
    OBJECT_ATTRIBUTES Attributes;
    InitializeObjectAttributes(&Attributes, &LinkName, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK Io;
    NTSTATUS Status = ZwCreateFile(&Drive->Handle, GENERIC_READ, &Attributes, &Io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, FILE_SYNCHRONOUS_IO_NONALERT,
                                   nullptr, 0);
    if (!NT_SUCCESS(Status))
        return Status;
    Status = ObReferenceObjectByHandle(Drive->Handle, 0, *IoFileObjectType, KernelMode,
                                       reinterpret_cast<PVOID *>(&Drive->FileObject), nullptr);
    if (!NT_SUCCESS(Status))
        ZwClose(Drive->Handle);
    return Status;
}

void CloseMountedDrive(OpenedDrive *Drive)
{
    ObDereferenceObject(Drive->FileObject);
    ZwClose(Drive->Handle);
}

// Sends a file system control to whatever is mounted on the opened drive and waits for the result.
// The event and status block are on this stack, so the wait has no timeout.
NTSTATUS SendFsControl(PFILE_OBJECT FileObject, ULONG Code, PVOID Input, ULONG InputLength, PVOID Output,
                       ULONG OutputLength)
{
    // This is the top of the file system's stack rather than the volume device, which would not
    // understand a lock or dismount.
    PDEVICE_OBJECT Target = IoGetRelatedDeviceObject(FileObject);
    KEVENT Done;
    KeInitializeEvent(&Done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK Io;
    PIRP Irp = IoBuildDeviceIoControlRequest(Code, Target, Input, InputLength, Output, OutputLength, FALSE, &Done,
                                             &Io);
    if (Irp == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION Stack = IoGetNextIrpStackLocation(Irp);
    // The builder makes a device control request; rewriting the next stack location, the one the
    // target will see, turns it into a file system request. The file object must be added too,
    // since the builder leaves it empty and the file system finds the volume through it.
    Stack->MajorFunction = IRP_MJ_FILE_SYSTEM_CONTROL;
    Stack->MinorFunction = IRP_MN_USER_FS_REQUEST;
    Stack->FileObject = FileObject;
    NTSTATUS Status = IoCallDriver(Target, Irp);
    if (Status == STATUS_PENDING) {
        KeWaitForSingleObject(&Done, Executive, KernelMode, FALSE, nullptr);
        Status = Io.Status;
    }
    return Status;
}

// The drive's letter must lead to this volume before its file system is locked or its link goes.
BOOLEAN DriveIsThisVolume(PDEVICE_OBJECT Device, const OpenedDrive *Drive)
{
    // The file object keeps the device the open was aimed at, even with a file system mounted
    // above it, so comparing pointers is enough.
    return Drive->FileObject->DeviceObject == Device;
}

} // namespace

void BuildVolumeDeviceName(ULONG DriveNumber, WCHAR *Name, PUNICODE_STRING String)
{
    BuildName(VOLDRV_VOLUME_DEVICE_PREFIX, DriveNumber, u"", Name, String);
}

void BuildDriveLinkName(ULONG DriveNumber, WCHAR *Name, PUNICODE_STRING String)
{
    BuildName(VOLDRV_DRIVE_LINK_PREFIX, DriveNumber, u":", Name, String);
}

// The strings point into the texts of the same record, so a copied DriveNames would still refer to
// the original.
void BuildDriveNames(ULONG DriveNumber, DriveNames *Names)
{
    BuildVolumeDeviceName(DriveNumber, Names->DeviceText, &Names->Device);
    BuildDriveLinkName(DriveNumber, Names->LinkText, &Names->Link);
}

ULONGLONG ActivityTimeNow()
{
    LARGE_INTEGER Ticks;
    KeQueryTickCount(&Ticks);
    // The increment is in units of 100 ns, so the result is nanoseconds since the system started.
    // With an increment of 156250, 64 ticks give 64 * 156250 * 100 = 1000000000, one second.
    return static_cast<ULONGLONG>(Ticks.QuadPart) * KeQueryTimeIncrement() * 100;
}

// The control device is no volume, and a volume on its way out is no longer mounted.
PVOLUME_EXTENSION MountedVolumeOf(PDEVICE_OBJECT Device)
{
    // The kind must be tested first: the control device's extension is a single ULONG, and reading
    // Signature there would run past its end. This works because Kind is the first field of
    // VolumeExtension.
    if (DeviceKind(Device) != DEVICE_KIND_VOLUME)
        return nullptr;
    PVOLUME_EXTENSION Volume = VolumeOf(Device);
    if (Volume->Signature != VOLUME_EXTENSION_SIGNATURE || Volume->Dismounting)
        return nullptr;
    return Volume;
}

// Returns the device without taking a reference, so the caller must keep it from being dismounted
// while using it. A volume already dismounting is passed over.
PDEVICE_OBJECT FindVolumeDevice(PDRIVER_OBJECT Driver, ULONG DriveNumber)
{
    for (PDEVICE_OBJECT Each = Driver->DeviceObject; Each != nullptr; Each = Each->NextDevice) {
        PVOLUME_EXTENSION Volume = MountedVolumeOf(Each);
        if (Volume != nullptr && Volume->DriveNumber == DriveNumber)
            return Each;
    }
    return nullptr;
}

// Reports on two channels: the NTSTATUS tells of system failures, Request->Result of the driver's
// own refusals. A bad drive number thus returns STATUS_SUCCESS with VOLDRV_ERR_BAD_DRIVE in the
// request, and callers must look at both.
NTSTATUS MountVolume(PDEVICE_OBJECT ControlDevice, MountRequest *Request)
{
    if (Request->DriveNumber >= VOLDRV_DRIVE_COUNT) {
        Request->Result = VOLDRV_ERR_BAD_DRIVE;
        return STATUS_SUCCESS;
    }
    DriveNames Names;
    BuildDriveNames(Request->DriveNumber, &Names);

    ULONG Characteristics = (Request->ReadOnly ? FILE_READ_ONLY_DEVICE : 0) |
                            (Request->Removable ? FILE_REMOVABLE_MEDIA : 0);
    PDEVICE_OBJECT Device = nullptr;
    // The device name is made from the drive number, so a second mount of the same drive fails
    // here while the first device exists.
    NTSTATUS Status = IoCreateDevice(ControlDevice->DriverObject, sizeof(VolumeExtension), &Names.Device,
                                     FILE_DEVICE_DISK, Characteristics, FALSE, &Device);
    if (!NT_SUCCESS(Status))
        return Status;
    // HandleReadWrite maps the caller's data through Irp->MdlAddress, which the I/O manager
    // supplies only with this flag.
    Device->Flags |= DO_DIRECT_IO;
    Device->AlignmentRequirement = FILE_WORD_ALIGNMENT;

    PVOLUME_EXTENSION Volume = VolumeOf(Device);
    RtlZeroMemory(Volume, sizeof(*Volume));
    Volume->Kind = DEVICE_KIND_VOLUME;
    Volume->Signature = VOLUME_EXTENSION_SIGNATURE;
    Volume->DriveNumber = Request->DriveNumber;
    Volume->Removable = Request->Removable;
    // The events, the semaphore, the lock and the list must be ready before the thread starts. The
    // semaphore begins at 0 and rises by one for each queued request.
    KeInitializeEvent(&Volume->StartEvent, SynchronizationEvent, FALSE);
    KeInitializeSemaphore(&Volume->RequestSemaphore, 0, 0x7FFFFFFF);
    KeInitializeSpinLock(&Volume->RequestLock);
    InitializeListHead(&Volume->RequestList);
    KeInitializeEvent(&Volume->InFlightDrained, SynchronizationEvent, FALSE);
    KeInitializeEvent(&Volume->InDispatchDrained, SynchronizationEvent, FALSE);

    Status = StartVolumeThread(Device, Volume, Request);
    // The thread is stopped before the device is deleted on this and the later failure paths,
    // because the extension it works on is freed with the device.
    if (!NT_SUCCESS(Status)) {
        StopVolumeThread(Device, Volume);
        IoDeleteDevice(Device);
        return Status;
    }
    // The start ran without a system failure but the volume was refused. The reason stays in
    // Request->Result, and STATUS_SUCCESS lets the caller read it there.
    if (Request->Result != VOLDRV_OK) {
        StopVolumeThread(Device, Volume);
        IoDeleteDevice(Device);
        return STATUS_SUCCESS;
    }

    Device->Characteristics |= Characteristics;
    // The I/O manager clears this flag by itself only for devices made in DriverEntry. Until it is
    // clear the device cannot be opened, so it has to happen before the mount manager hears of the
    // volume.
    Device->Flags &= ~DO_DEVICE_INITIALIZING;

    if (Request->UseMountManager) {
        RegisterMountPoint(Request);
        // Remembered so that every later teardown knows to take the mount point back.
        Volume->MountManager = 1;
    }
    Volume->LastActivity = ActivityTimeNow();

    // The mount manager may have made the link already; any other owner of the letter undoes the mount.
    Status = IoCreateSymbolicLink(&Names.Link, &Names.Device);
    if (!NT_SUCCESS(Status) && !LinkLeadsTo(&Names.Link, &Names.Device)) {
        // Set before the thread is stopped so that the gate turns away requests which arrive
        // meanwhile.
        Volume->Dismounting = 1;
        if (Volume->MountManager)
            DeleteMountPoint(Volume->DriveNumber);
        StopVolumeThread(Device, Volume);
        IoDeleteDevice(Device);
        return STATUS_OBJECT_NAME_COLLISION;
    }
    Request->Result = VOLDRV_OK;
    return STATUS_SUCCESS;
}

// Returns VOLDRV_OK only once the device is deleted, and Device must not be used after that. Any
// other value, a driver code or an NTSTATUS, means the volume is still mounted. Force overrides a
// foreign drive letter and a refused lock, but not a drive that cannot be opened.
LONG DismountVolume(PDEVICE_OBJECT Device, BOOLEAN Force)
{
    PVOLUME_EXTENSION Volume = VolumeOf(Device);
    DriveNames Names;
    BuildDriveNames(Volume->DriveNumber, &Names);

    OpenedDrive Drive{};
    NTSTATUS Status = OpenMountedDrive(Volume, &Drive);
    if (!NT_SUCCESS(Status)) {
        // The letter may have been removed from outside; it is made again once so that the file
        // system can still be reached through it.
        IoCreateSymbolicLink(&Names.Link, &Names.Device);
        Status = OpenMountedDrive(Volume, &Drive);
        if (!NT_SUCCESS(Status))
            return Status;
    }
    BOOLEAN Own = DriveIsThisVolume(Device, &Drive);
    if (!Own && !Force) {
        CloseMountedDrive(&Drive);
        return STATUS_OBJECT_NAME_COLLISION;
    }
    // If the letter leads elsewhere, locking and dismounting would hit someone else's file system,
    // so both are skipped. A lock is refused while files are open; with Force the dismount goes
    // ahead regardless.
    if (Own) {
        Status = SendFsControl(Drive.FileObject, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0);
        if (!NT_SUCCESS(Status) && !Force) {
            CloseMountedDrive(&Drive);
            return VOLDRV_ERR_IN_USE;
        }
        SendFsControl(Drive.FileObject, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0);
    }

    // From here the dismount cannot be refused. The flag comes after the file system controls,
    // since the gate would fail the writes a file system makes while it locks and dismounts.
    Volume->Dismounting = 1;
    // With this flag set, DispatchRequest no longer grants opens at once but sends them through
    // the gate, which fails them.
    if (Device->Vpb != nullptr && (Device->Vpb->Flags & VPB_MOUNTED))
        Device->Flags |= DO_VERIFY_VOLUME;
    if (Volume->MountManager)
        DeleteMountPoint(Volume->DriveNumber);
    // A letter that leads elsewhere belongs to someone else and stays.
    if (Own || LinkLeadsTo(&Names.Link, &Names.Device))
        IoDeleteSymbolicLink(&Names.Link);
    // The link is judged and removed first; the handle is then closed so that this routine no
    // longer holds the device it is about to delete.
    CloseMountedDrive(&Drive);

    StopVolumeThread(Device, Volume);
    IoDeleteDevice(Device);
    return VOLDRV_OK;
}

// Holds the mutex for the whole walk so that others who take it cannot change the device list. One
// failure does not stop the rest; the result is that of the last volume that failed, or VOLDRV_OK.
LONG DismountAllVolumes(PDEVICE_OBJECT AnyDevice, BOOLEAN Force)
{
    LONG LastResult = VOLDRV_OK;
    KeWaitForSingleObject(&DeviceListMutex, Executive, KernelMode, FALSE, nullptr);
    PDEVICE_OBJECT Each = AnyDevice->DriverObject->DeviceObject;
    while (Each != nullptr) {
        // Read before the dismount, which deletes Each and its link to the next device.
        PDEVICE_OBJECT Next = Each->NextDevice;
        if (DeviceKind(Each) == DEVICE_KIND_VOLUME && !VolumeOf(Each)->Dismounting) {
            LONG Result = DismountVolume(Each, Force);
            if (Result != VOLDRV_OK)
                LastResult = Result;
        }
        Each = Next;
    }
    KeReleaseMutex(&DeviceListMutex, FALSE);
    return LastResult;
}
