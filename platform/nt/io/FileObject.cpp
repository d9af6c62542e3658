/*
 * Opens files on devices and volumes and takes the file objects down again. An open resolves the
 * device, mounts its volume when one is needed, builds a file object and sends a create request,
 * waiting for the answer. Only a successful create marks the object as opened and raises the open
 * counts; that mark later decides whether cleanup and close requests are sent and the counts
 * lowered. The object type at the end ties the two teardown callbacks to the object manager.
 */
#include "nt/Kernel.h"
#include "nt/io/IoManager.h"
#include "nt/io/IrpAllocation.h"
#include "nt/mm/Pool.h"
#include "nt/ps/Thread.h"

#include <new>

namespace nt::io {
namespace {

constexpr ULONG file_tag = mm::pool_tag("File");
constexpr ULONG file_name_tag = mm::pool_tag("FNam");

// Opening a volume device for no more than these rights reaches the device itself: a query of
// its geometry must not need a file system.
constexpr ACCESS_MASK direct_open_rights = SYNCHRONIZE | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_OWNER | WRITE_DAC;

// Replaces generic rights by the file rights they stand for, then clears the generic bits. The
// direct-open test in open_file relies on this: GENERIC_READ turns into a set containing
// FILE_READ_DATA, which lies outside direct_open_rights.
ACCESS_MASK map_generic(ACCESS_MASK access)
{
    if (access & GENERIC_READ)
        access |= FILE_GENERIC_READ;
    if (access & GENERIC_WRITE)
        access |= FILE_GENERIC_WRITE;
    if (access & GENERIC_EXECUTE)
        access |= FILE_GENERIC_EXECUTE;
    if (access & GENERIC_ALL)
        access |= FILE_ALL_ACCESS;
    return access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

// Cleanup and close are sent with a request that cannot fail to be allocated: a file object is
// always released, whatever the pool or the driver says.
void send_closing_request(PFILE_OBJECT file, UCHAR major)
{
    PDEVICE_OBJECT device = IoGetRelatedDeviceObject(file);
    PIRP irp = allocate_irp(device->StackSize, true);
    irp->Flags = IRP_SYNCHRONOUS_API | (major == IRP_MJ_CLOSE ? IRP_CLOSE_OPERATION : 0);
    irp->RequestorMode = KernelMode;
    irp->Tail.Overlay.Thread = PsGetCurrentThread();
    irp->Tail.Overlay.OriginalFileObject = file;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = major;
    stack->FileObject = file;
    (void)call_and_wait(device, irp);
}

// An object whose create failed gets no cleanup request, since no driver accepted it, but it is
// still flagged as cleaned up.
void file_last_handle(void *body)
{
    auto *file = static_cast<FileBody *>(body);
    if (file->opened)
        send_closing_request(&file->object, IRP_MJ_CLEANUP);
    file->object.Flags |= FO_CLEANUP_COMPLETE;
}

// Also runs for objects abandoned halfway through an open, hence the null checks. The close
// request must go first: it finds its target through the device and volume references released
// below.
void delete_file(void *body)
{
    auto *file = static_cast<FileBody *>(body);
    PFILE_OBJECT object = &file->object;
    if (file->opened) {
        send_closing_request(object, IRP_MJ_CLOSE);
        // These counts track successful opens and are separate from the object references dropped
        // at the end. open_file raises them only after a successful create, so they are lowered
        // only for opened files.
        __atomic_sub_fetch(&object->DeviceObject->ReferenceCount, 1, __ATOMIC_ACQ_REL);
        if (object->Vpb)
            __atomic_sub_fetch(&object->Vpb->ReferenceCount, 1, __ATOMIC_ACQ_REL);
    }
    if (object->FileName.Buffer)
        ExFreePool(object->FileName.Buffer);
    if (object->RelatedFileObject)
        ObDereferenceObject(object->RelatedFileObject);
    if (object->Vpb)
        ob::dereference(object->Vpb);
    if (object->DeviceObject)
        ob::dereference(object->DeviceObject);
}

// Translates create options into file object flags; options without a counterpart here are
// ignored. FILE_SYNCHRONOUS_IO_ALERT yields both FO_SYNCHRONOUS_IO and FO_ALERTABLE_IO, the
// NONALERT form just the first.
ULONG file_flags_for(ULONG options)
{
    ULONG flags = 0;
    if (options & (FILE_SYNCHRONOUS_IO_ALERT | FILE_SYNCHRONOUS_IO_NONALERT))
        flags |= FO_SYNCHRONOUS_IO;
    if (options & FILE_SYNCHRONOUS_IO_ALERT)
        flags |= FO_ALERTABLE_IO;
    if (options & FILE_NO_INTERMEDIATE_BUFFERING)
        flags |= FO_NO_INTERMEDIATE_BUFFERING;
    if (options & FILE_WRITE_THROUGH)
        flags |= FO_WRITE_THROUGH;
    if (options & FILE_SEQUENTIAL_ONLY)
        flags |= FO_SEQUENTIAL_ONLY;
    if (options & FILE_RANDOM_ACCESS)
        flags |= FO_RANDOM_ACCESS;
    if (options & FILE_DELETE_ON_CLOSE)
        flags |= FO_DELETE_ON_CLOSE;
    return flags;
}

Result<ob::ObjectRef> new_file_object(PDEVICE_OBJECT device, std::u16string_view name)
{
    void *body = ob::create(&ob::file_type, sizeof(FileBody), file_tag);
    if (!body)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    // From here the reference owns the body, so a failed name allocation below releases it through
    // delete_file, with opened still unset.
    ob::ObjectRef file = ob::ObjectRef::adopt(body);
    PFILE_OBJECT object = &static_cast<FileBody *>(body)->object;
    object->Type = IO_TYPE_FILE;
    object->Size = sizeof(FILE_OBJECT);
    object->DeviceObject = device;
    ob::reference(device);
    KeInitializeEvent(&object->Lock, SynchronizationEvent, FALSE);
    KeInitializeEvent(&object->Event, NotificationEvent, FALSE);
    if (!name.empty()) {
        std::size_t bytes = name.size() * sizeof(WCHAR);
        auto *buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, bytes + sizeof(WCHAR), file_name_tag));
        if (!buffer)
            return fail(STATUS_INSUFFICIENT_RESOURCES);
        std::memcpy(buffer, name.data(), bytes);
        buffer[name.size()] = 0;
        // Length leaves out the terminator and MaximumLength includes it: a three-character name
        // gives 6 and 8.
        object->FileName = UNICODE_STRING{static_cast<USHORT>(bytes), static_cast<USHORT>(bytes + sizeof(WCHAR)), buffer};
    }
    return file;
}

} // namespace

// The volume the file was opened on wins over whatever the device has mounted now. Without one,
// the device's mounted volume is used, unless the file was opened directly; what remains goes to
// the device itself.
PDEVICE_OBJECT volume_device_of(PFILE_OBJECT file)
{
    if (file->Vpb && file->Vpb->DeviceObject)
        return file->Vpb->DeviceObject;
    PVPB vpb = file->DeviceObject->Vpb;
    if (!(file->Flags & FO_DIRECT_DEVICE_OPEN) && vpb && vpb->DeviceObject && (vpb->Flags & VPB_MOUNTED))
        return vpb->DeviceObject;
    return file->DeviceObject;
}

NTSTATUS call_and_wait(PDEVICE_OBJECT device, PIRP irp)
{
    IO_STATUS_BLOCK status_block{};
    return call_and_wait(device, irp, status_block);
}

// The event and the caller's status block must outlive the request, so this returns only once it
// has completed. The wait is non-alertable and has no timeout for that reason. A driver that
// finishes at once gives its status as the return value; after STATUS_PENDING it is taken from the
// status block.
NTSTATUS call_and_wait(PDEVICE_OBJECT device, PIRP irp, IO_STATUS_BLOCK &status_block)
{
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    status_block = IO_STATUS_BLOCK{};
    irp->UserEvent = &done;
    irp->UserIosb = &status_block;
    NTSTATUS status = IoCallDriver(device, irp);
    if (status == STATUS_PENDING) {
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
        status = status_block.Status;
    }
    return status;
}

// Each early return drops the references gathered so far through their ObjectRef holders, so a
// failed open needs no explicit undoing.
Result<Opened> open_file(const OpenParameters &parameters)
{
    Kernel &kernel = Kernel::current();
    PDEVICE_OBJECT device = nullptr;
    std::u16string remaining;
    ob::ObjectRef device_ref;
    if (parameters.related) {
        // A name relative to an open file: the same device, the name below the related file's.
        device = parameters.related->DeviceObject;
        device_ref = ob::ObjectRef::share(device);
        remaining = parameters.path;
    } else {
        auto found = kernel.names().lookup(parameters.path);
        if (!found)
            return fail(found.error());
        if (found->object.type() != &ob::device_type)
            return fail(STATUS_OBJECT_TYPE_MISMATCH);
        device_ref = std::move(found->object);
        device = device_ref.as<DEVICE_OBJECT>();
        remaining = std::move(found->remaining);
    }
    if (device->DeviceObjectExtension->ExtensionFlags & DOE_DELETE_PENDING)
        return fail(STATUS_DELETE_PENDING);
    if ((device->Flags & DO_EXCLUSIVE) && __atomic_load_n(&device->ReferenceCount, __ATOMIC_ACQUIRE) > 0)
        return fail(STATUS_ACCESS_DENIED);

    ACCESS_MASK access = map_generic(parameters.access);
    // Asking for FILE_READ_ATTRIBUTES and SYNCHRONIZE on a bare device name is direct and mounts
    // nothing; adding FILE_READ_DATA makes it a volume open. A relative open is not direct, even
    // with an empty name.
    bool direct = remaining.empty() && !parameters.related && (access & ~direct_open_rights) == 0;
    ob::ObjectRef vpb;
    // A relative open shares the related file's volume instead of mounting, so both stay on the
    // same one.
    if (parameters.related) {
        if (parameters.related->Vpb)
            vpb = ob::ObjectRef::share(parameters.related->Vpb);
    } else if (device->Vpb && !direct) {
        auto mounted = mount_volume(device);
        if (!mounted)
            return fail(mounted.error());
        vpb = std::move(*mounted);
    }

    auto created = new_file_object(device, remaining);
    if (!created)
        return fail(created.error());
    ob::ObjectRef file = std::move(*created);
    PFILE_OBJECT object = &file.as<FileBody>()->object;
    // The volume reference passes to the file object here, and delete_file drops it.
    object->Vpb = static_cast<PVPB>(vpb.release());
    object->Flags = file_flags_for(parameters.options) | (direct && device->Vpb ? FO_DIRECT_DEVICE_OPEN : 0) |
                    (remaining.empty() && object->Vpb ? FO_VOLUME_OPEN : 0);
    if (parameters.related) {
        // The related file must stay alive as long as this one; delete_file releases it.
        ObReferenceObject(parameters.related);
        object->RelatedFileObject = parameters.related;
    }

    PDEVICE_OBJECT target = IoGetRelatedDeviceObject(object);
    PIRP irp = IoAllocateIrp(target->StackSize, FALSE);
    if (!irp)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    // Lives on this stack frame, which is sound because call_and_wait does not return before the
    // create is finished.
    IO_SECURITY_CONTEXT security{nullptr, nullptr, access, parameters.options};
    irp->Flags = IRP_CREATE_OPERATION | IRP_SYNCHRONOUS_API;
    irp->RequestorMode = KernelMode;
    irp->Tail.Overlay.Thread = PsGetCurrentThread();
    irp->Tail.Overlay.OriginalFileObject = object;
    irp->Overlay.AllocationSize.QuadPart = parameters.allocation_size;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_CREATE;
    stack->Flags = parameters.case_sensitive ? SL_CASE_SENSITIVE : 0;
    stack->FileObject = object;
    stack->Parameters.Create.SecurityContext = &security;
    // The disposition takes the top 8 bits and the options the lower 24: FILE_OPEN (1) with
    // FILE_DIRECTORY_FILE (1) gives 0x01000001.
    stack->Parameters.Create.Options = (parameters.disposition << 24) | (parameters.options & FILE_VALID_OPTION_FLAGS);
    stack->Parameters.Create.FileAttributes = static_cast<USHORT>(parameters.attributes);
    stack->Parameters.Create.ShareAccess = static_cast<USHORT>(parameters.share);

    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = call_and_wait(target, irp, status_block);
    if (!NT_SUCCESS(status))
        return fail(status); // the file object goes without cleanup or close: it never opened
    auto *body = file.as<FileBody>();
    // Set only now, so that teardown sends cleanup and close just for files a driver has accepted.
    body->opened = TRUE;
    object->Flags |= FO_HANDLE_CREATED;
    __atomic_add_fetch(&device->ReferenceCount, 1, __ATOMIC_ACQ_REL);
    if (object->Vpb)
        __atomic_add_fetch(&object->Vpb->ReferenceCount, 1, __ATOMIC_ACQ_REL);
    // Information carries the driver's account of the create, such as FILE_OPENED or FILE_CREATED.
    return Opened{std::move(file), status_block.Information};
}

} // namespace nt::io

namespace nt::ob {
_OBJECT_TYPE file_type{"File", nt::io::file_last_handle, nt::io::delete_file};
}

// IoFileObjectType is a pointer to a pointer, as drivers dereference it to get the type, so the
// inner pointer needs storage of its own.
static POBJECT_TYPE file_type_pointer = &nt::ob::file_type;
POBJECT_TYPE *IoFileObjectType = &file_type_pointer;
