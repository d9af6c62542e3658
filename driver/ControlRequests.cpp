// The requests of the control device, answered in the caller's thread.
#include "driver/Korvdrv.h"

#include "crypto/Wipe.h"

namespace {

// Does no checks of its own. HandleControlRequest has already made sure that the buffer exists and
// that the output length covers the record named in the request's rule.
template <typename Record> Record *RecordOf(PIRP Irp)
{
    return static_cast<Record *>(Irp->AssociatedIrp.SystemBuffer);
}

// Looks at no more than Chars characters, so text without a NUL cannot lead it past the array.
// Length is the count before the NUL and is set only when TRUE is returned; "abc" gives 3.
BOOLEAN HasNul(const WCHAR *Text, ULONG Chars, ULONG *Length)
{
    for (ULONG i = 0; i < Chars; i++)
        if (Text[i] == 0) {
            *Length = i;
            return TRUE;
        }
    return FALSE;
}

// Records whose names lack their NUL, or whose container path leaves no room for "\??\", are
// refused before anything is opened or created.
BOOLEAN MountPathIsSound(const MountRequest *Request)
{
    ULONG Length = 0;
    if (!HasNul(reinterpret_cast<const WCHAR *>(Request->VolumePath), VOLDRV_PATH_CHARS, &Length))
        return FALSE;
    // "\Device" is 7 characters, and the length test comes first so that the comparison covers
    // only text before the NUL. Such a path is accepted up to the full array, while other paths
    // must also fit the shorter container limit.
    BOOLEAN Partition = Length >= 7 && RtlEqualMemory(Request->VolumePath, u"\\Device", 7 * sizeof(WCHAR));
    return Partition || Length <= VOLDRV_CONTAINER_PATH_CHARS;
}

// Clears the whole array, not just the text up to a NUL. Mount calls it on the refused path as
// well as after a mount attempt.
void WipePassword(MountRequest *Request)
{
    WipeMemory(Request->Password, sizeof(Request->Password));
}

NTSTATUS Mount(PDEVICE_OBJECT Device, PIRP Irp)
{
    MountRequest *Request = RecordOf<MountRequest>(Irp);
    if (!MountPathIsSound(Request)) {
        WipePassword(Request);
        return CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
    }
    // Held for the entire mount, so the other handlers here that take this mutex cannot walk the
    // device list while a volume is being added. With no timeout given, the wait lasts until the
    // mutex is free.
    KeWaitForSingleObject(&DeviceListMutex, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS Status = MountVolume(Device, Request);
    KeReleaseMutex(&DeviceListMutex, FALSE);
    // The caller's copy of the password is the caller's business; the one in kernel memory ends here.
    WipePassword(Request);
    // Completion comes after the wipe because the I/O manager may free the buffer once the request
    // is complete. The record goes back only on success; a failure reports 0 bytes.
    return CompleteRequest(Device, Irp, Status, NT_SUCCESS(Status) ? sizeof(MountRequest) : 0);
}

NTSTATUS Dismount(PDEVICE_OBJECT Device, PIRP Irp)
{
    DismountRequest *Request = RecordOf<DismountRequest>(Irp);
    // Set before the lookup, so it stands when no volume has this drive number. The request itself
    // still succeeds: the caller has to read Result, not the status, to learn how the dismount
    // went.
    Request->Result = VOLDRV_ERR_NOT_MOUNTED;
    KeWaitForSingleObject(&DeviceListMutex, Executive, KernelMode, FALSE, nullptr);
    PDEVICE_OBJECT Volume = FindVolumeDevice(Device->DriverObject, Request->DriveNumber);
    if (Volume != nullptr)
        Request->Result = DismountVolume(Volume, Request->Force != 0);
    KeReleaseMutex(&DeviceListMutex, FALSE);
    return CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(DismountRequest));
}

NTSTATUS ProbePath(PDEVICE_OBJECT Device, PIRP Irp)
{
    ProbeRequest *Request = RecordOf<ProbeRequest>(Irp);
    ULONG Length = 0;
    // The limit is the size of the whole record in characters, so the search for the NUL stays
    // inside the length that was checked on dispatch. RtlInitUnicodeString below has no limit and
    // relies on this.
    if (!HasNul(reinterpret_cast<const WCHAR *>(Request->Path), sizeof(ProbeRequest) / sizeof(WCHAR), &Length))
        return CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
    UNICODE_STRING Path;
    RtlInitUnicodeString(&Path, reinterpret_cast<PCWSTR>(Request->Path));
    OBJECT_ATTRIBUTES Attributes;
    // A kernel handle stays out of the handle table of the calling process, in whose thread this
    // runs.
    InitializeObjectAttributes(&Attributes, &Path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    HANDLE Handle = nullptr;
    IO_STATUS_BLOCK Io;
    // FILE_OPEN succeeds only for something that exists, so a probe never creates a file. The
    // handle is closed at once, and the status of the open is the entire answer.
    NTSTATUS Status = ZwCreateFile(&Handle, GENERIC_READ, &Attributes, &Io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                                   FILE_SYNCHRONOUS_IO_NONALERT | FILE_NO_INTERMEDIATE_BUFFERING |
                                       FILE_RANDOM_ACCESS,
                                   nullptr, 0);
    if (NT_SUCCESS(Status))
        ZwClose(Handle);
    return CompleteRequest(Device, Irp, Status, 0);
}

// Runs with DeviceListMutex held by ListMountedVolumes, as does NoteVolume. DriveNumber is used
// directly as the array index.
void NoteActivity(ActivityList *List, PVOLUME_EXTENSION Volume)
{
    List->LastActivity[Volume->DriveNumber] = Volume->LastActivity;
}

void NoteVolume(VolumeList *List, PVOLUME_EXTENSION Volume)
{
    List->VolumeSize[Volume->DriveNumber] = Volume->VolumeSize;
    List->ChainId[Volume->DriveNumber] = Volume->CryptoContext->ChainId;
    List->Reserved[Volume->DriveNumber] = Volume->CryptoContext->Reserved;
}

// A list with a bit of MountedDrives and an entry for each mounted drive. Every byte goes back to
// user mode, the entries of unmounted drives included.
template <typename List, void (*Note)(List *, PVOLUME_EXTENSION)>
NTSTATUS ListMountedVolumes(PDEVICE_OBJECT Device, PIRP Irp)
{
    List *Record = RecordOf<List>(Irp);
    // Gives unmounted drives entries of 0, clears whatever the shared buffer held on arrival, and
    // starts MountedDrives at 0 for the bits added below.
    RtlZeroMemory(Record, sizeof(*Record));
    KeWaitForSingleObject(&DeviceListMutex, Executive, KernelMode, FALSE, nullptr);
    for (PDEVICE_OBJECT Each = Device->DriverObject->DeviceObject; Each != nullptr; Each = Each->NextDevice) {
        // The driver's list can hold devices that are not mounted volumes; these give null and are
        // skipped.
        PVOLUME_EXTENSION Volume = MountedVolumeOf(Each);
        if (Volume == nullptr)
            continue;
        // One bit for each drive number: drives 0 and 2 together give 1 + 4 = 5.
        Record->MountedDrives |= 1u << Volume->DriveNumber;
        Note(Record, Volume);
    }
    KeReleaseMutex(&DeviceListMutex, FALSE);
    return CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(List));
}

NTSTATUS GetVolumeInfo(PDEVICE_OBJECT Device, PIRP Irp)
{
    VolumeDetails *Details = RecordOf<VolumeDetails>(Irp);
    KeWaitForSingleObject(&DeviceListMutex, Executive, KernelMode, FALSE, nullptr);
    // The drive number is read from the same buffer that the answer is written to, so the lookup
    // comes before any field is filled in.
    PDEVICE_OBJECT Found = FindVolumeDevice(Device->DriverObject, Details->DriveNumber);
    if (Found == nullptr) {
        KeReleaseMutex(&DeviceListMutex, FALSE);
        return CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
    }
    // Volume and its context are used only while the mutex is held, since a dismount could
    // otherwise remove them during the copy. Both ways out release it before completing the
    // request.
    PVOLUME_EXTENSION Volume = VolumeOf(Found);
    Details->VolumeSize = Volume->VolumeSize;
    Details->ChainId = Volume->CryptoContext->ChainId;
    RtlCopyMemory(Details->VolumePath, Volume->VolumePath, sizeof(Details->VolumePath));
    KeReleaseMutex(&DeviceListMutex, FALSE);
    return CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(VolumeDetails));
}

NTSTATUS ResolveLink(PDEVICE_OBJECT Device, PIRP Irp)
{
    LinkQuery *Query = RecordOf<LinkQuery>(Irp);
    ULONG Length = 0;
    if (!HasNul(reinterpret_cast<const WCHAR *>(Query->LinkName), VOLDRV_PATH_CHARS, &Length))
        return CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
    // The target array goes back to the caller whole, so the part after the link's text must be
    // zero. This also ends the text with a NUL whenever it is shorter than the array.
    RtlZeroMemory(Query->Target, sizeof(Query->Target));
    UNICODE_STRING Name;
    RtlInitUnicodeString(&Name, reinterpret_cast<PCWSTR>(Query->LinkName));
    OBJECT_ATTRIBUTES Attributes;
    InitializeObjectAttributes(&Attributes, &Name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    HANDLE Link = nullptr;
    NTSTATUS Status = ZwOpenSymbolicLinkObject(&Link, GENERIC_READ, &Attributes);
    if (!NT_SUCCESS(Status))
        return CompleteRequest(Device, Irp, Status, 0);
    UNICODE_STRING Target;
    // The string points straight into the record, so the query writes its result there and no copy
    // is needed. MaximumLength is in bytes and keeps the result inside the array.
    Target.Buffer = reinterpret_cast<PWSTR>(Query->Target);
    Target.Length = 0;
    Target.MaximumLength = sizeof(Query->Target);
    Status = ZwQuerySymbolicLinkObject(Link, &Target, nullptr);
    ZwClose(Link);
    return CompleteRequest(Device, Irp, Status, NT_SUCCESS(Status) ? sizeof(LinkQuery) : 0);
}

// Ties a control code to the smallest output length it accepts and the handler that completes it.
struct RequestRule {
    ULONG Code;
    ULONG RecordSize;
    NTSTATUS (*Handler)(PDEVICE_OBJECT Device, PIRP Irp);
};

NTSTATUS GetVersion(PDEVICE_OBJECT Device, PIRP Irp)
{
    *RecordOf<ULONG>(Irp) = VOLDRV_VERSION;
    return CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(ULONG));
}

// Reports the reference count of the control device, on which this request arrived, not that of a
// volume.
NTSTATUS GetOpenCount(PDEVICE_OBJECT Device, PIRP Irp)
{
    *RecordOf<ULONG>(Irp) = static_cast<ULONG>(Device->ReferenceCount);
    return CompleteRequest(Device, Irp, STATUS_SUCCESS, sizeof(ULONG));
}

// RecordSize must be the size of the record the handler casts to, because that is the only length
// check made before the handler reads and writes the buffer. The two list requests share one
// template and differ in record type and note function.
const RequestRule RequestRules[] = {
    {IOCTL_VOLDRV_GET_VERSION, sizeof(ULONG), GetVersion},
    {IOCTL_VOLDRV_MOUNT, sizeof(MountRequest), Mount},
    {IOCTL_VOLDRV_DISMOUNT, sizeof(DismountRequest), Dismount},
    {IOCTL_VOLDRV_PROBE_PATH, sizeof(ProbeRequest), ProbePath},
    {IOCTL_VOLDRV_GET_ACTIVITY, sizeof(ActivityList), ListMountedVolumes<ActivityList, NoteActivity>},
    {IOCTL_VOLDRV_LIST_VOLUMES, sizeof(VolumeList), ListMountedVolumes<VolumeList, NoteVolume>},
    {IOCTL_VOLDRV_GET_VOLUME_INFO, sizeof(VolumeDetails), GetVolumeInfo},
    {IOCTL_VOLDRV_RESOLVE_LINK, sizeof(LinkQuery), ResolveLink},
    {IOCTL_VOLDRV_GET_OPEN_COUNT, sizeof(ULONG), GetOpenCount},
};

} // namespace

// Finds the rule for the code and passes the request on. Each path completes the request once: a
// bad buffer and an unknown code here, everything else in the handler.
NTSTATUS HandleControlRequest(PDEVICE_OBJECT Device, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    ULONG Code = Stack->Parameters.DeviceIoControl.IoControlCode;
    for (const RequestRule &Rule : RequestRules) {
        if (Rule.Code != Code)
            continue;
        // One buffer travels both ways, so the output length alone decides.
        if (Stack->Parameters.DeviceIoControl.OutputBufferLength < Rule.RecordSize ||
            Irp->AssociatedIrp.SystemBuffer == nullptr)
            return CompleteRequest(Device, Irp, STATUS_INVALID_PARAMETER, 0);
        // The handler has completed the request by the time it returns, so Irp must not be touched
        // afterwards.
        return Rule.Handler(Device, Irp);
    }
    return CompleteRequest(Device, Irp, STATUS_DRIVER_INTERNAL_ERROR, 0);
}
