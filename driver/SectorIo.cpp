// Reads and writes of a mounted volume: moved past the header, encrypted on the way down and
// decrypted on the way up.
#include "driver/Korvdrv.h"

#include "crypto/Modes.h"

namespace {

// Without IRP_NOCACHE the host file system could serve or hold the container's sectors in its
// cache rather than go to the disk.
#define CONTAINER_READ_FLAGS (IRP_READ_OPERATION | IRP_NOCACHE)
#define CONTAINER_WRITE_FLAGS (IRP_WRITE_OPERATION | IRP_NOCACHE)

// What the completion routine needs of a request it did not build.
struct LowerRequest {
    PVOLUME_EXTENSION Volume;
    // For a partition this is the very request that is sent down; for a container it is the one
    // waiting behind a separate host request.
    PIRP CallerIrp;
    PUCHAR Buffer;     // the bounce buffer, or none
    PMDL CallerMdl;    // a partition write's own descriptor, put back on completion
    // Set only for a partition write, where it also tells the completion routine that the
    // descriptors were swapped.
    PMDL BounceMdl;
    ULONGLONG Offset;  // the moved offset
    ULONG Length;
    UCHAR MajorFunction;
};

// Must come before IoCallDriver, because the request may complete inside that call and lower the
// count first.
void CountSentDown(PVOLUME_EXTENSION Volume)
{
    InterlockedIncrement(&Volume->InFlight);
}

// Has to be a request's last use of the volume: once the count is 0, a waiting dismount may close
// the file and free the context.
void CountCompleted(PVOLUME_EXTENSION Volume)
{
    if (InterlockedDecrement(&Volume->InFlight) == 0)
        KeSetEvent(&Volume->InFlightDrained, 0, FALSE);
}

// The record is in nonpaged pool because completion may run at DISPATCH_LEVEL. Zeroing leaves both
// descriptors empty, which means no swap to undo. On failure Buffer still belongs to the caller.
LowerRequest *NewLowerRequest(PVOLUME_EXTENSION Volume, PIRP Irp, PUCHAR Buffer, UCHAR MajorFunction,
                              ULONGLONG Offset, ULONG Length)
{
    auto *Lower = static_cast<LowerRequest *>(ExAllocatePoolWithTag(NonPagedPool, sizeof(LowerRequest),
                                                                    VOLDRV_POOL_TAG));
    if (Lower == nullptr)
        return nullptr;
    RtlZeroMemory(Lower, sizeof(*Lower));
    Lower->Volume = Volume;
    Lower->CallerIrp = Irp;
    Lower->Buffer = Buffer;
    Lower->MajorFunction = MajorFunction;
    Lower->Offset = Offset;
    Lower->Length = Length;
    return Lower;
}

void FreeBuffer(PUCHAR Buffer)
{
    if (Buffer != nullptr)
        ExFreePoolWithTag(Buffer, VOLDRV_POOL_TAG);
}

// Ends a request that was never sent down. Buffer may be null, and no bytes are reported.
void FinishCaller(PDEVICE_OBJECT Device, PIRP Irp, PUCHAR Buffer, NTSTATUS Status)
{
    FreeBuffer(Buffer);
    CompleteRequest(Device, Irp, Status, 0);
}

void DecryptInto(LowerRequest *Lower, PUCHAR Data, ULONG Length)
{
    PCRYPTO_CONTEXT Context = Lower->Volume->CryptoContext;
    // The sector number comes from the moved offset, header included. HandleReadWrite encrypts
    // with the same numbering, so changing one side alone would make the data unreadable.
    DecryptSectors(Data, Lower->Offset / VOLUME_SECTOR_SIZE, Length / VOLUME_SECTOR_SIZE, Context->KeySchedules,
                   Context->IvSeed, Context->ChainId);
}

// Ends both kinds of request. A partition request is the caller's own and goes on up after its
// data is decrypted in place; a host request was built here, so its result is carried over to the
// caller's request and the host request is freed.
NTSTATUS OnLowerIoComplete(PDEVICE_OBJECT Device, PIRP Irp, PVOID Context)
{
    auto *Lower = static_cast<LowerRequest *>(Context);
    PVOLUME_EXTENSION Volume = Lower->Volume;
    if (Volume->Signature != VOLUME_EXTENSION_SIGNATURE)
        KeBugCheckEx(0xDEAD0001, reinterpret_cast<ULONG_PTR>(Device), 0, 0, 0);

    if (Volume->Partition) {
        // A completion routine that lets a request go on must pass the pending mark up itself, or
        // the levels above would misjudge how the request ended.
        if (Irp->PendingReturned)
            IoMarkIrpPending(Irp);
        NTSTATUS Status = Irp->IoStatus.Status;
        if (NT_SUCCESS(Status) && Lower->MajorFunction == IRP_MJ_READ) {
            auto *Data = static_cast<PUCHAR>(MmGetSystemAddressForMdlSafe(Irp->MdlAddress, NormalPagePriority));
            if (Data == nullptr) {
                Irp->IoStatus.Status = Status = STATUS_INSUFFICIENT_RESOURCES;
                Irp->IoStatus.Information = 0;
            } else {
                // Only whole sectors are decrypted: with 512-byte sectors, 1300 bytes read are cut
                // to 1024. The mask relies on the sector size being a power of two.
                DecryptInto(Lower, Data, static_cast<ULONG>(Irp->IoStatus.Information) & ~(VOLUME_SECTOR_SIZE - 1));
            }
        }
        if (Lower->BounceMdl != nullptr) {
            // The caller's descriptor must be back before the request travels on, since the I/O
            // manager unlocks and frees the one it finds there.
            Irp->MdlAddress = Lower->CallerMdl;
            IoFreeMdl(Lower->BounceMdl);
        }
        FreeBuffer(Lower->Buffer);
        ExFreePoolWithTag(Lower, VOLDRV_POOL_TAG);
        CountCompleted(Volume);
        return Status;
    }

    // The host request is ours: the host may have hung descriptors on it.
    while (PMDL Mdl = Irp->MdlAddress) {
        // The next descriptor is fetched before this one is freed. Each is unmapped, then
        // unlocked, then freed, as each step needs what the next one takes away.
        Irp->MdlAddress = Mdl->Next;
        if (Mdl->MdlFlags & MDL_MAPPED_TO_SYSTEM_VA)
            MmUnmapLockedPages(Mdl->MappedSystemVa, Mdl);
        if (Mdl->MdlFlags & MDL_PAGES_LOCKED)
            MmUnlockPages(Mdl);
        IoFreeMdl(Mdl);
    }
    PIRP Caller = Lower->CallerIrp;
    NTSTATUS Status = Irp->IoStatus.Status;
    ULONG_PTR Information = Irp->IoStatus.Information;
    if (NT_SUCCESS(Status) && Lower->MajorFunction == IRP_MJ_READ) {
        // This maps the caller's buffer, the target of the decryption; the host's data is in
        // Lower->Buffer.
        auto *Data = static_cast<PUCHAR>(MmGetSystemAddressForMdlSafe(Caller->MdlAddress, NormalPagePriority));
        if (Data == nullptr) {
            Status = STATUS_INSUFFICIENT_RESOURCES;
            Information = 0;
        } else {
            // A short read hands over only the whole sectors the host read: a sector's tail that
            // never came cannot be decrypted, and the bounce buffer behind it holds nothing read.
            // So the host reads into the bounce buffer, never into the caller's, and the cipher
            // writes the caller's buffer straight from it: the bounce costs no copy of its own.
            ULONG Read = static_cast<ULONG>(Information < Lower->Length ? Information : Lower->Length) &
                         ~(VOLUME_SECTOR_SIZE - 1);
            PCRYPTO_CONTEXT Context = Volume->CryptoContext;
            DecryptSectorsTo(Lower->Buffer, Data, Lower->Offset / VOLUME_SECTOR_SIZE, Read / VOLUME_SECTOR_SIZE,
                             Context->KeySchedules, Context->IvSeed, Context->ChainId);
            // The caller is told of the decrypted bytes only. If the host delivers 1300 of 4096
            // bytes, 512-byte sectors make that 1024.
            Information = Read;
        }
    }
    Caller->IoStatus.Status = Status;
    Caller->IoStatus.Information = Information;
    // The caller's request may be gone after this call, so nothing below touches it.
    IoCompleteRequest(Caller, IO_DISK_INCREMENT);
    IoFreeIrp(Irp);
    FreeBuffer(Lower->Buffer);
    ExFreePoolWithTag(Lower, VOLDRV_POOL_TAG);
    // Comes last, after the records are freed; Volume was copied out of Lower at the top for this.
    CountCompleted(Volume);
    // The host request has just been freed, so the I/O manager must be stopped from working on it
    // any further.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Takes over Lower and its buffer: either the completion routine releases them, or the failure
// path here does, along with completing the caller's request.
void SendHost(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, LowerRequest *Lower, ULONG Flags)
{
    PIRP Caller = Lower->CallerIrp;
    PIO_STACK_LOCATION CallerStack = IoGetCurrentIrpStackLocation(Caller);
    // One location more than the lower device needs, for this driver's own use.
    PIRP Host = IoAllocateIrp(static_cast<CCHAR>(Volume->LowerDevice->StackSize + 1), FALSE);
    if (Host == nullptr) {
        FinishCaller(Device, Caller, Lower->Buffer, STATUS_INSUFFICIENT_RESOURCES);
        ExFreePoolWithTag(Lower, VOLDRV_POOL_TAG);
        return;
    }
    Host->RequestorMode = KernelMode;
    Host->Tail.Overlay.Thread = PsGetCurrentThread();
    Host->Tail.Overlay.OriginalFileObject = Volume->FileObject;
    Host->Flags = Flags;
    Host->UserBuffer = Lower->Buffer;
    Host->MdlAddress = nullptr;

    // Makes the extra location current and fills it in. The I/O manager takes the device it hands
    // to the completion routine from there; without it OnLowerIoComplete would get none, as this
    // request was not sent to this driver.
    IoSetNextIrpStackLocation(Host);
    PIO_STACK_LOCATION Own = IoGetCurrentIrpStackLocation(Host);
    Own->DeviceObject = Device;
    Own->FileObject = Volume->FileObject;

    PIO_STACK_LOCATION Next = IoGetNextIrpStackLocation(Host);
    Next->MajorFunction = Lower->MajorFunction;
    Next->Flags = CallerStack->Flags;
    Next->FileObject = Volume->FileObject;
    if (Lower->MajorFunction == IRP_MJ_READ || Lower->MajorFunction == IRP_MJ_WRITE) {
        // Read and write parameters have the same layout, so the Read names serve for both.
        Next->Parameters.Read.Length = Lower->Length;
        Next->Parameters.Read.Key = CallerStack->Parameters.Read.Key;
        Next->Parameters.Read.ByteOffset.QuadPart = static_cast<LONGLONG>(Lower->Offset);
    }
    // The three TRUE values ask for the call on success, error and cancellation alike; a missed
    // one would leave the caller waiting and the count raised.
    IoSetCompletionRoutine(Host, OnLowerIoComplete, Lower, TRUE, TRUE, TRUE);
    CountSentDown(Volume);
    IoCallDriver(Volume->LowerDevice, Host);
}

} // namespace

// Takes over Buffer and sees to the completion of Irp, also on failure. Offset and length matter
// only for reads and writes; other requests go down without them.
void SendToHostFileSystem(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PUCHAR Buffer, ULONG Flags,
                          UCHAR MajorFunction, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    ULONGLONG Offset = 0;
    ULONG Length = 0;
    if (MajorFunction == IRP_MJ_READ || MajorFunction == IRP_MJ_WRITE) {
        Offset = static_cast<ULONGLONG>(Stack->Parameters.Read.ByteOffset.QuadPart) + VOLUME_HEADER_SIZE;
        Length = Stack->Parameters.Read.Length;
    }
    LowerRequest *Lower = NewLowerRequest(Volume, Irp, Buffer, MajorFunction, Offset, Length);
    if (Lower == nullptr) {
        FinishCaller(Device, Irp, Buffer, STATUS_INSUFFICIENT_RESOURCES);
        return;
    }
    SendHost(Device, Volume, Lower, Flags);
}

// HandleReadWrite passes a record it has filled in. With a null context one is made here that has
// no buffer, just so that the completion routine can do its accounting.
void PassDownToPartition(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PVOID CompletionContext,
                         UCHAR MajorFunction, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    auto *Given = static_cast<LowerRequest *>(CompletionContext);
    LowerRequest *Lower = Given;
    if (Lower == nullptr) {
        Lower = NewLowerRequest(Volume, Irp, nullptr, MajorFunction, 0, 0);
        if (Lower == nullptr) {
            CompleteRequest(Device, Irp, STATUS_INSUFFICIENT_RESOURCES, 0);
            return;
        }
    }
    // The current location is changed before the copy so that the lower device sees the new
    // values. The completion routine is set after it, because the copy clears the control flags
    // that would call it.
    Stack->MajorFunction = MajorFunction;
    Stack->DeviceObject = Device;
    Stack->FileObject = Volume->FileObject;
    IoCopyCurrentIrpStackLocationToNext(Irp);
    IoSetCompletionRoutine(Irp, OnLowerIoComplete, Lower, TRUE, TRUE, TRUE);
    CountSentDown(Volume);
    IoCallDriver(Volume->LowerDevice, Irp);
}

// Checks one read or write and sends it by one of four ways, by direction and by container or
// partition. Irp is completed here on an error and otherwise by OnLowerIoComplete, so it must not
// be touched after it is sent.
void HandleReadWrite(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    UCHAR Major = Stack->MajorFunction;
    ULONG Length = Stack->Parameters.Read.Length;
    LONGLONG Offset = Stack->Parameters.Read.ByteOffset.QuadPart;
    // Written so that no sum can wrap: the offset is checked against what is left after the length.
    if (Offset < 0 || Offset % VOLUME_SECTOR_SIZE != 0 || Length == 0 || Length % VOLUME_SECTOR_SIZE != 0 ||
        Length > Volume->VolumeSize || static_cast<ULONGLONG>(Offset) > Volume->VolumeSize - Length) {
        // With a VolumeSize of 4096 and a Length of 1024, the last accepted offset is 3072. Length
        // is compared with VolumeSize first, or the subtraction could wrap.
        CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
        return;
    }
    if (Major == IRP_MJ_WRITE && Volume->ReadOnly) {
        CompleteRequest(Device, Irp, STATUS_MEDIA_WRITE_PROTECTED, 0);
        return;
    }
    PUCHAR Buffer = nullptr;
    // A partition read is the one case without a second buffer, as it is decrypted in place.
    // Writes need one because encrypting in place would change the caller's own data.
    if (!Volume->Partition || Major == IRP_MJ_WRITE) {
        Buffer = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPool, Length, VOLDRV_POOL_TAG));
        if (Buffer == nullptr) {
            CompleteRequest(Device, Irp, STATUS_INSUFFICIENT_RESOURCES, 0);
            return;
        }
    }
    ULONGLONG Moved = static_cast<ULONGLONG>(Offset) + VOLUME_HEADER_SIZE;

    if (Major == IRP_MJ_READ) {
        if (Volume->Partition) {
            LowerRequest *Lower = NewLowerRequest(Volume, Irp, nullptr, IRP_MJ_READ, Moved, Length);
            if (Lower == nullptr) {
                CompleteRequest(Device, Irp, STATUS_INSUFFICIENT_RESOURCES, 0);
                return;
            }
            // Written into the current location because PassDownToPartition copies that one to the
            // lower device.
            Stack->Parameters.Read.ByteOffset.QuadPart = static_cast<LONGLONG>(Moved);
            PassDownToPartition(Device, Volume, Lower, IRP_MJ_READ, Irp);
        } else {
            SendToHostFileSystem(Device, Volume, Buffer, CONTAINER_READ_FLAGS, IRP_MJ_READ, Irp);
        }
        return;
    }

    auto *Data = static_cast<PUCHAR>(MmGetSystemAddressForMdlSafe(Irp->MdlAddress, NormalPagePriority));
    if (Data == nullptr) {
        FinishCaller(Device, Irp, Buffer, STATUS_INSUFFICIENT_RESOURCES);
        return;
    }
    RtlCopyMemory(Buffer, Data, Length);
    PCRYPTO_CONTEXT Context = Volume->CryptoContext;
    EncryptSectors(Buffer, Moved / VOLUME_SECTOR_SIZE, Length / VOLUME_SECTOR_SIZE, Context->KeySchedules,
                   Context->IvSeed, Context->ChainId);
    if (!Volume->Partition) {
        SendToHostFileSystem(Device, Volume, Buffer, CONTAINER_WRITE_FLAGS, IRP_MJ_WRITE, Irp);
        return;
    }
    LowerRequest *Lower = NewLowerRequest(Volume, Irp, Buffer, IRP_MJ_WRITE, Moved, Length);
    PMDL Bounce = Lower != nullptr ? IoAllocateMdl(Buffer, Length, FALSE, FALSE, nullptr) : nullptr;
    // One test covers both failures, as Bounce stays null when the record could not be made; only
    // the record needs telling apart.
    if (Bounce == nullptr) {
        if (Lower != nullptr)
            ExFreePoolWithTag(Lower, VOLDRV_POOL_TAG);
        FinishCaller(Device, Irp, Buffer, STATUS_INSUFFICIENT_RESOURCES);
        return;
    }
    // Pool memory that cannot be paged out needs no locking, so the completion routine simply
    // frees this descriptor.
    MmBuildMdlForNonPagedPool(Bounce);
    // Saved before the swap below; the completion routine has no other way to find the caller's
    // descriptor.
    Lower->CallerMdl = Irp->MdlAddress;
    Lower->BounceMdl = Bounce;
    Irp->MdlAddress = Bounce;
    Stack->Parameters.Write.ByteOffset.QuadPart = static_cast<LONGLONG>(Moved);
    PassDownToPartition(Device, Volume, Lower, IRP_MJ_WRITE, Irp);
}

// Sends a control request without input to the lower device and waits for it. All calls share the
// volume's one event, so two must not run at once for the same volume.
NTSTATUS SendLowerIoctl(PVOLUME_EXTENSION Volume, ULONG Code, PVOID Output, ULONG OutputLength)
{
    // The event is the record's, reused by every request; a stale signal would end a wait early.
    KeClearEvent(&Volume->IoEvent);
    IO_STATUS_BLOCK Io;
    PIRP Irp = IoBuildDeviceIoControlRequest(Code, Volume->LowerDevice, nullptr, 0, Output, OutputLength, FALSE,
                                             &Volume->IoEvent, &Io);
    if (Irp == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    // The builder leaves the file object empty, so the lower device's own is put into the location
    // it will read.
    IoGetNextIrpStackLocation(Irp)->FileObject = Volume->FileObject;
    NTSTATUS Status = IoCallDriver(Volume->LowerDevice, Irp);
    if (Status == STATUS_PENDING) {
        // Waits without a timeout, because the status block on this stack must outlive the
        // request.
        KeWaitForSingleObject(&Volume->IoEvent, Executive, KernelMode, FALSE, nullptr);
        Status = Io.Status;
    }
    return Status;
}
