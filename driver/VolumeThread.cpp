// One system thread per volume: it opens the volume, tests its header and serves its queue.
#include "driver/Korvdrv.h"

#include "crypto/VolumeHeader.h"

#include <ntdddisk.h>

namespace {

// Carries the mount request into the new thread and the open's status back out. StartVolumeThread
// allocates it and frees it once StartEvent is set, so the thread must not touch it after that.
struct VolumeThreadContext {
    PDEVICE_OBJECT Device;
    NTSTATUS Status;
    WCHAR VolumePath[VOLDRV_PATH_CHARS + 4];
    MountRequest *Request;
};

// Anything still queued when the volume goes fails; nobody is left to serve it.
void FailQueuedRequests(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume)
{
    // The list is popped under RequestLock, so this can run while a dispatching thread is still
    // queueing.
    PLIST_ENTRY Entry;
    while ((Entry = ExInterlockedRemoveHeadList(&Volume->RequestList, &Volume->RequestLock)) != nullptr) {
        // The list links live inside the IRP itself, so the IRP's address is found by subtracting
        // the offset of that field from Entry.
        PIRP Irp = CONTAINING_RECORD(Entry, IRP, Tail.Overlay.ListEntry);
        CompleteRequest(Device, Irp, STATUS_NO_MEDIA_IN_DEVICE, 0);
    }
}

// Undoes whatever part of an open succeeded. The times go back before ZwClose because restoring
// them needs the handle. Both fields are cleared, so a second call does nothing.
void ReleaseOpenedVolume(PVOLUME_EXTENSION Volume)
{
    if (Volume->VolumeHandle != nullptr) {
        if (Volume->TimesSaved)
            RestoreContainerTimes(Volume);
        ZwClose(Volume->VolumeHandle);
        Volume->VolumeHandle = nullptr;
    }
    if (Volume->FileObject != nullptr) {
        ObDereferenceObject(Volume->FileObject);
        Volume->FileObject = nullptr;
    }
}

// Asks for the partition's length first and, if the device does not answer that, works the size
// out from the disk geometry. Size is written only on success.
NTSTATUS QueryPartitionSize(PVOLUME_EXTENSION Volume, ULONGLONG *Size)
{
    PARTITION_INFORMATION Partition;
    NTSTATUS Status = SendLowerIoctl(Volume, IOCTL_DISK_GET_PARTITION_INFO, &Partition, sizeof(Partition));
    if (NT_SUCCESS(Status)) {
        *Size = static_cast<ULONGLONG>(Partition.PartitionLength.QuadPart);
        return Status;
    }
    // Cylinders is 64 bits wide and comes first, so the whole product is computed in 64 bits: 1000
    // cylinders of 255 tracks, 63 sectors and 512 bytes give 8,225,280,000, which would not fit in
    // 32.
    DISK_GEOMETRY Geometry;
    Status = SendLowerIoctl(Volume, IOCTL_DISK_GET_DRIVE_GEOMETRY, &Geometry, sizeof(Geometry));
    if (NT_SUCCESS(Status))
        *Size = static_cast<ULONGLONG>(Geometry.Cylinders.QuadPart) * Geometry.TracksPerCylinder *
                Geometry.SectorsPerTrack * Geometry.BytesPerSector;
    return Status;
}

// Tries read and write access first and falls back to read-only when that is denied.
// Volume->ReadOnly records which open succeeded, not what was asked for. Other errors, such as a
// missing file, are returned without a second try.
NTSTATUS OpenVolumeFile(PVOLUME_EXTENSION Volume, MountRequest *Request, PUNICODE_STRING Path)
{
    OBJECT_ATTRIBUTES Attributes;
    InitializeObjectAttributes(&Attributes, Path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    // An exclusive mount shares nothing, so the open fails if somebody else already has the file
    // open, and later opens by others fail while it is mounted.
    ULONG Share = Request->Exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Synchronous mode lets the header read finish before ZwReadFile returns. Without intermediate
    // buffering, offsets and lengths of transfers on this handle must be multiples of the sector
    // size.
    ULONG Options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NO_INTERMEDIATE_BUFFERING | FILE_WRITE_THROUGH;
    IO_STATUS_BLOCK Io;
    // This starting value is replaced by the first open; a read-only request skips that open and
    // enters the second block by its own flag.
    NTSTATUS Status = STATUS_ACCESS_DENIED;
    if (!Request->ReadOnly) {
        Status = ZwCreateFile(&Volume->VolumeHandle, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, &Attributes, &Io,
                              nullptr, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_SYSTEM, Share, FILE_OPEN, Options,
                              nullptr, 0);
        if (Status == static_cast<NTSTATUS>(0xC000001B))
            Status = STATUS_ACCESS_DENIED;
        if (NT_SUCCESS(Status))
            Volume->ReadOnly = 0;
    }
    if (Request->ReadOnly || Status == STATUS_ACCESS_DENIED) {
        Status = ZwCreateFile(&Volume->VolumeHandle, GENERIC_READ | SYNCHRONIZE, &Attributes, &Io, nullptr,
                              FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_SYSTEM, Share, FILE_OPEN, Options, nullptr, 0);
        if (Status == static_cast<NTSTATUS>(0xC000001B))
            Status = STATUS_SHARING_VIOLATION;
        if (NT_SUCCESS(Status))
            Volume->ReadOnly = 1;
    }
    if (!NT_SUCCESS(Status))
        Volume->VolumeHandle = nullptr;
    return Status;
}

// Runs for container files only. It saves the file times, reads the size and finds the device that
// requests go down to. A refusal of the container itself goes into Request->Result with a success
// status, while a failed system call is returned as the status.
NTSTATUS InspectContainer(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, MountRequest *Request, ULONGLONG *Size)
{
    IO_STATUS_BLOCK Io;
    FILE_BASIC_INFORMATION Basic;
    NTSTATUS Status =
        ZwQueryInformationFile(Volume->VolumeHandle, &Io, &Basic, sizeof(Basic), FileBasicInformation);
    if (!NT_SUCCESS(Status))
        return Status;
    // Saved before the header is read, since reading may itself move the last access time.
    // TimesSaved tells ReleaseOpenedVolume that there is something to put back, also when a later
    // step fails.
    Volume->SavedTimes[0] = Basic.CreationTime;
    Volume->SavedTimes[1] = Basic.LastAccessTime;
    Volume->SavedTimes[2] = Basic.LastWriteTime;
    Volume->SavedTimes[3] = Basic.ChangeTime;
    Volume->TimesSaved = TRUE;

    FILE_STANDARD_INFORMATION Standard;
    Status = ZwQueryInformationFile(Volume->VolumeHandle, &Io, &Standard, sizeof(Standard), FileStandardInformation);
    if (!NT_SUCCESS(Status))
        return Status;
    *Size = static_cast<ULONGLONG>(Standard.EndOfFile.QuadPart);
    if (Basic.FileAttributes & FILE_ATTRIBUTE_COMPRESSED) {
        Request->Result = VOLDRV_ERR_COMPRESSED;
        return STATUS_SUCCESS;
    }
    // The reference keeps the file object valid independently of the handle, and
    // ReleaseOpenedVolume drops it.
    Status = ObReferenceObjectByHandle(Volume->VolumeHandle, 0, *IoFileObjectType, KernelMode,
                                       reinterpret_cast<PVOID *>(&Volume->FileObject), nullptr);
    if (!NT_SUCCESS(Status))
        return Status;
    Volume->LowerDevice = IoGetRelatedDeviceObject(Volume->FileObject);
    // An IRP sent on needs a stack location for every driver below and one for this device: a
    // lower stack of 7 makes 8 here.
    Device->StackSize = static_cast<CCHAR>(Volume->LowerDevice->StackSize + 1);
    return STATUS_SUCCESS;
}

// Keeps the path for later queries. Length counts bytes without the terminator, hence the division
// and the strict comparison, which leaves room for the NUL.
void StoreVolumePath(PVOLUME_EXTENSION Volume, PUNICODE_STRING Path)
{
    ULONG Chars = Path->Length / sizeof(WCHAR);
    if (Chars < VOLDRV_PATH_CHARS) {
        RtlCopyMemory(Volume->VolumePath, Path->Buffer, Path->Length);
        Volume->VolumePath[Chars] = 0;
        return;
    }
    // A longer path is cut to its first 256 characters; three dots and the NUL then fill places
    // 256 to 259, 260 characters in all.
    RtlCopyMemory(Volume->VolumePath, Path->Buffer, 256 * sizeof(WCHAR));
    Volume->VolumePath[256] = u'.';
    Volume->VolumePath[257] = u'.';
    Volume->VolumePath[258] = u'.';
    Volume->VolumePath[259] = 0;
}

// Opens the partition or container, checks its size and tests the password against the header.
// There are two outcomes to watch: the returned status for system failures and Request->Result for
// refusals. Result must arrive as VOLDRV_OK, because the steps below run only while both are good.
// If either is bad at the end, everything opened here has been released.
NTSTATUS OpenVolume(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, MountRequest *Request, PUNICODE_STRING Path,
                    BOOLEAN Partition)
{
    Volume->VolumeHandle = nullptr;
    Volume->FileObject = nullptr;
    KeInitializeEvent(&Volume->IoEvent, NotificationEvent, FALSE);
    ULONGLONG Size = 0;
    NTSTATUS Status = STATUS_SUCCESS;
    PUCHAR Header = nullptr;

    if (Partition) {
        // For a partition the lower device is found by name, and the file object returned with it
        // holds the reference that keeps the device usable.
        Status = IoGetDeviceObjectPointer(Path, FILE_READ_DATA, &Volume->FileObject, &Volume->LowerDevice);
        if (!NT_SUCCESS(Status)) {
            Volume->FileObject = nullptr;
            return Status;
        }
        Device->StackSize = static_cast<CCHAR>(Volume->LowerDevice->StackSize + 1);
        Status = QueryPartitionSize(Volume, &Size);
    }
    if (NT_SUCCESS(Status))
        Status = OpenVolumeFile(Volume, Request, Path);
    if (NT_SUCCESS(Status) && !Partition)
        Status = InspectContainer(Device, Volume, Request, &Size);
    // The size is judged only while Result is still good, so an earlier refusal such as a
    // compressed container is not overwritten.
    if (NT_SUCCESS(Status) && Request->Result == VOLDRV_OK && Size < VOLDRV_MIN_VOLUME_BYTES)
        Request->Result = VOLDRV_ERR_TOO_SMALL;
    if (NT_SUCCESS(Status) && Request->Result == VOLDRV_OK) {
        Header = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPool, VOLUME_HEADER_SIZE, VOLDRV_POOL_TAG));
        if (Header == nullptr)
            Status = STATUS_INSUFFICIENT_RESOURCES;
    }
    if (NT_SUCCESS(Status) && Request->Result == VOLDRV_OK) {
        IO_STATUS_BLOCK Io;
        LARGE_INTEGER Offset;
        Offset.QuadPart = 0;
        Status = ZwReadFile(Volume->VolumeHandle, nullptr, nullptr, nullptr, &Io, Header, VOLUME_HEADER_SIZE,
                            &Offset, nullptr);
        // A short read counts as a failure, because the header test needs the complete buffer.
        if (NT_SUCCESS(Status) && Io.Information != VOLUME_HEADER_SIZE)
            Status = STATUS_UNSUCCESSFUL;
    }
    if (NT_SUCCESS(Status) && Request->Result == VOLDRV_OK) {
        Request->Result = DecryptVolumeHeader(Header, Request->Password, &Volume->CryptoContext);
        if (Request->Result == VOLDRV_ERR_NO_MEMORY)
            Status = STATUS_INSUFFICIENT_RESOURCES;
    }
    // Steps after the allocation fall through instead of returning, so the buffer is wiped and
    // freed here on success and failure alike.
    if (Header != nullptr) {
        RtlZeroMemory(Header, VOLUME_HEADER_SIZE);
        ExFreePoolWithTag(Header, VOLDRV_POOL_TAG);
    }
    if (!NT_SUCCESS(Status) || Request->Result != VOLDRV_OK) {
        ReleaseOpenedVolume(Volume);
        return Status;
    }

    Volume->VolumeSize = Size - VOLUME_HEADER_SIZE;
    // With one track and one sector, a cylinder is exactly one sector, so the geometry can
    // describe a volume of any whole number of sectors. At 512 bytes a sector, 1,048,576 data
    // bytes give 2048 cylinders.
    Volume->TracksPerCylinder = 1;
    Volume->SectorsPerTrack = 1;
    Volume->BytesPerSector = VOLUME_SECTOR_SIZE;
    Volume->Cylinders = Volume->VolumeSize / VOLUME_SECTOR_SIZE;
    Volume->PartitionType = 0;
    Volume->Partition = Partition ? 1 : 0;
    StoreVolumePath(Volume, Path);
    Volume->MountTime = Request->MountTime;
    return STATUS_SUCCESS;
}

// Hands one dequeued IRP to the handler for its major function. Only reads and writes refresh
// LastActivity, so flushes and control queries do not make an idle volume look busy.
void ServeRequest(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    switch (Stack->MajorFunction) {
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
        HandleReadWrite(Device, Volume, Irp);
        Volume->LastActivity = ActivityTimeNow();
        return;
    case IRP_MJ_FLUSH_BUFFERS:
        // What the host or the disk still holds for this volume must reach the medium.
        if (Volume->Partition)
            PassDownToPartition(Device, Volume, nullptr, IRP_MJ_FLUSH_BUFFERS, Irp);
        else
            SendToHostFileSystem(Device, Volume, nullptr, Irp->Flags, IRP_MJ_FLUSH_BUFFERS, Irp);
        return;
    case IRP_MJ_DEVICE_CONTROL:
        // Whether the medium is still present is a question for the real disk, so a partition
        // passes it down; a container volume has it answered by HandleDeviceControl.
        if (Volume->Partition && Stack->Parameters.DeviceIoControl.IoControlCode == IOCTL_DISK_CHECK_VERIFY)
            PassDownToPartition(Device, Volume, nullptr, IRP_MJ_DEVICE_CONTROL, Irp);
        else
            HandleDeviceControl(Device, Volume, Irp);
        return;
    // An unexpected request must still be completed, or its sender would wait for it forever.
    default:
        CompleteRequest(Device, Irp, STATUS_DRIVER_INTERNAL_ERROR, 0);
    }
}

void VolumeThread(PVOID StartContext)
{
    auto *Context = static_cast<VolumeThreadContext *>(StartContext);
    PDEVICE_OBJECT Device = Context->Device;
    PVOLUME_EXTENSION Volume = VolumeOf(Device);
    KeSetPriorityThread(KeGetCurrentThread(), VOLUME_THREAD_PRIORITY);

    MountRequest *Request = Context->Request;
    BOOLEAN Partition = RtlEqualMemory(Request->VolumePath, u"\\Device", 7 * sizeof(WCHAR));
    ULONG At = 0;
    if (!Partition)
        for (const WCHAR *p = u"\\??\\"; *p; p++)
            Context->VolumePath[At++] = *p;
    for (ULONG i = 0; i < VOLDRV_PATH_CHARS && Request->VolumePath[i] != 0; i++)
        Context->VolumePath[At++] = Request->VolumePath[i];
    Context->VolumePath[At] = 0;
    UNICODE_STRING Path;
    RtlInitUnicodeString(&Path, Context->VolumePath);

    Context->Status = OpenVolume(Device, Volume, Request, &Path, Partition);
    // Worked out before the event is set, since StartVolumeThread may free the context as soon as
    // it wakes.
    BOOLEAN Serve = NT_SUCCESS(Context->Status) && Request->Result == VOLDRV_OK;
    // The context belongs to the mounting thread from here on.
    KeSetEvent(&Volume->StartEvent, 0, FALSE);
    // A failed open has already released its resources in OpenVolume. This call does not return,
    // so the loop below runs only for an open volume.
    if (!Serve)
        PsTerminateSystemThread(STATUS_SUCCESS);

    LARGE_INTEGER Timeout;
    // A negative value is relative, in units of 100 ns: 10,000,000 of them make one second. A
    // timeout just starts the next wait, without looking at the queue or Quit.
    Timeout.QuadPart = -10000000LL;
    for (;;) {
        NTSTATUS Waited = KeWaitForSingleObject(&Volume->RequestSemaphore, Executive, KernelMode, FALSE, &Timeout);
        if (Waited == STATUS_TIMEOUT)
            continue;
        PLIST_ENTRY Entry;
        // One wake empties the whole queue, so later semaphore counts may find nothing to do,
        // which is harmless.
        while ((Entry = ExInterlockedRemoveHeadList(&Volume->RequestList, &Volume->RequestLock)) != nullptr)
            ServeRequest(Device, Volume, CONTAINING_RECORD(Entry, IRP, Tail.Overlay.ListEntry));
        // Tested after the queue is drained, so requests queued before the stop are served before
        // the volume is closed.
        if (Volume->Quit) {
            CloseVolume(Device, Volume);
            PsTerminateSystemThread(STATUS_SUCCESS);
        }
    }
}

} // namespace

// Creates the thread and waits until it has finished opening the volume. A success status alone
// does not mean a mounted volume: the caller must also look at Request->Result.
NTSTATUS StartVolumeThread(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, MountRequest *Request)
{
    auto *Context = static_cast<VolumeThreadContext *>(
        ExAllocatePoolWithTag(NonPagedPool, sizeof(VolumeThreadContext), VOLDRV_POOL_TAG));
    if (Context == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    Context->Device = Device;
    Context->Request = Request;
    Context->Status = STATUS_SUCCESS;
    // Cleared before the thread exists; a value left from an earlier stop would end the new thread
    // at its first wake.
    Volume->Quit = 0;

    HANDLE ThreadHandle = nullptr;
    NTSTATUS Status =
        PsCreateSystemThread(&ThreadHandle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, VolumeThread, Context);
    if (!NT_SUCCESS(Status)) {
        // No thread was created, so the context still belongs to this function.
        ExFreePoolWithTag(Context, VOLDRV_POOL_TAG);
        return Status;
    }
    // The object reference outlives the handle closed below and lets StopVolumeThread wait for the
    // thread's end. It is held even when the open failed, until StopVolumeThread drops it.
    ObReferenceObjectByHandle(ThreadHandle, THREAD_ALL_ACCESS, nullptr, KernelMode,
                              reinterpret_cast<PVOID *>(&Volume->Thread), nullptr);
    ZwClose(ThreadHandle);
    KeWaitForSingleObject(&Volume->StartEvent, Executive, KernelMode, FALSE, nullptr);
    Status = Context->Status;
    ExFreePoolWithTag(Context, VOLDRV_POOL_TAG);
    return Status;
}

// Ends the thread and waits for it, so it must not be called on the volume's own thread, which
// would wait for itself. Clearing Thread makes a repeated call return at once.
void StopVolumeThread(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume)
{
    if (Volume->Thread == nullptr)
        return;
    // Set before the semaphore is released, so the wake that follows finds it.
    Volume->Quit = 1;
    KeReleaseSemaphore(&Volume->RequestSemaphore, 0, 1, FALSE);
    KeWaitForSingleObject(Volume->Thread, Executive, KernelMode, FALSE, nullptr);
    ObDereferenceObject(Volume->Thread);
    Volume->Thread = nullptr;
    // Dismounting is set, so whatever is still between the gate and the queue is the last to come;
    // once it has been queued nobody serves it but this drain.
    while (*static_cast<volatile LONG *>(&Volume->InDispatch) != 0)
        KeWaitForSingleObject(&Volume->InDispatchDrained, Executive, KernelMode, FALSE, nullptr);
    FailQueuedRequests(Device, Volume);
}

// Runs on the volume thread as its last work. The order matters: fail what is queued, wait for
// what is below, then release the file and finally the keys.
void CloseVolume(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume)
{
    FailQueuedRequests(Device, Volume);
    // Requests still below use the file object and the key schedules until they complete.
    while (*static_cast<volatile LONG *>(&Volume->InFlight) != 0)
        KeWaitForSingleObject(&Volume->InFlightDrained, Executive, KernelMode, FALSE, nullptr);
    ReleaseOpenedVolume(Volume);
    CloseCrypto(Volume->CryptoContext);
    Volume->CryptoContext = nullptr;
}

// Puts back the times saved at mount. A partition has no container file, and a handle opened
// read-only lacks the right to change them.
void RestoreContainerTimes(PVOLUME_EXTENSION Volume)
{
    if (Volume->Partition || Volume->ReadOnly || Volume->VolumeHandle == nullptr)
        return;
    IO_STATUS_BLOCK Io;
    FILE_BASIC_INFORMATION Basic;
    // The set call takes the entire structure, so the present one is read first to keep the file's
    // current attributes while the four times are replaced.
    if (!NT_SUCCESS(ZwQueryInformationFile(Volume->VolumeHandle, &Io, &Basic, sizeof(Basic), FileBasicInformation)))
        return;
    Basic.CreationTime = Volume->SavedTimes[0];
    Basic.LastAccessTime = Volume->SavedTimes[1];
    Basic.LastWriteTime = Volume->SavedTimes[2];
    Basic.ChangeTime = Volume->SavedTimes[3];
    ZwSetInformationFile(Volume->VolumeHandle, &Io, &Basic, sizeof(Basic), FileBasicInformation);
}
