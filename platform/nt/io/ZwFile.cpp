/*
 * Carries out file calls made on handles by turning them into IRPs, sending them and waiting for
 * the result. The usual path references the file behind the handle, builds an IRP for its related
 * device, attaches buffers, fills the next stack location and ends in issue. Up to that point a
 * failing call must discard its IRP itself; from issue on the IRP belongs to completion and may be
 * gone. The position of a synchronous file and a volume's device information are answered on the
 * spot, and opens go through open_file.
 */
#include "nt/Kernel.h"
#include "nt/io/IoManager.h"
#include "nt/io/IrpAllocation.h"
#include "nt/io/RequestBuffers.h"
#include "nt/mm/Pool.h"
#include "nt/rtl/Upcase.h"

#include <algorithm>
#include <vector>

namespace nt::io {
namespace {

constexpr ULONG information_tag = mm::pool_tag("IoIn");
// The special low part means the current position only together with this high part; with a high
// part of 0 it is an ordinary offset.
constexpr LONG current_position_high_part = -1;

// A file call's target. The two pointers are bare and rely on the reference in file, which issue
// later hands over to the IRP.
struct FileRequest {
    ob::ObjectRef file;
    PFILE_OBJECT object = nullptr;
    PDEVICE_OBJECT device = nullptr;
};

Result<FileRequest> file_of(HANDLE handle)
{
    auto file = Kernel::current().handles().reference(handle, &ob::file_type);
    if (!file)
        return fail(file.error());
    FileRequest request;
    // Both pointers lead to the referenced objects and not into the ObjectRef, so moving the
    // reference below leaves them valid.
    request.object = &file->as<FileBody>()->object;
    // The related device is the top of the stack above the file's volume, so requests pass through
    // whatever is attached there.
    request.device = IoGetRelatedDeviceObject(request.object);
    request.file = std::move(*file);
    return request;
}

PIRP new_request(FileRequest &request, UCHAR major)
{
    PIRP irp = IoAllocateIrp(request.device->StackSize, FALSE);
    if (!irp)
        return nullptr;
    irp->RequestorMode = KernelMode;
    // Assigned and not ORed, so callers add their own flags after this.
    irp->Flags = IRP_SYNCHRONOUS_API;
    irp->Tail.Overlay.Thread = PsGetCurrentThread();
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = major;
    // No reference is taken for this pointer; until issue runs, the one in the FileRequest keeps
    // the file alive.
    stack->FileObject = request.object;
    return irp;
}

// A request the file system answers into the caller's `data`; null when there is no IRP or no
// buffer to be had.
PIRP new_answer_request(FileRequest &request, UCHAR major, PVOID data, ULONG length)
{
    PIRP irp = new_request(request, major);
    // A length of 0 succeeds without a system buffer, and the driver then sees only the caller's
    // pointer.
    if (irp && !attach_answer_buffer(irp, data, length)) {
        discard_unsent(irp);
        return nullptr;
    }
    return irp;
}

// A request whose record travels in a zeroed system buffer of its own, freed with the request, as
// the I/O manager buffers information records; null when there is no IRP or no pool to be had.
PIRP new_buffered_request(FileRequest &request, UCHAR major, ULONG length)
{
    PIRP irp = new_request(request, major);
    if (!irp)
        return nullptr;
    void *system = ExAllocatePoolWithTag(NonPagedPool, length, information_tag);
    if (!system) {
        // Nothing is attached to the IRP yet, so freeing it is enough.
        IoFreeIrp(irp);
        return nullptr;
    }
    std::memset(system, 0, length);
    irp->AssociatedIrp.SystemBuffer = system;
    // With neither the read nor the write flag set, the buffer is wiped when the request ends.
    irp->Flags |= IRP_BUFFERED_IO | IRP_DEALLOCATE_BUFFER;
    return irp;
}

// Kernel callers of this machine always wait for their request; the request keeps the file object
// referenced until it ends.
NTSTATUS issue(FileRequest &request, PIRP irp, PIO_STATUS_BLOCK status_block)
{
    // The completion stage takes the file from this field when the prefix flag is set, and drops
    // its reference after the event is signalled.
    irp->Tail.Overlay.OriginalFileObject = request.object;
    prefix_of(irp).holds_file_reference = true;
    // Gives up the reference without dropping it, as the IRP owns it now; dropping it here would
    // count it twice.
    request.file.release();
    ObReferenceObject(request.object); // ours, for the position update below
    // The IRP may be freed before this returns, so the result is taken from the status block and
    // never from the IRP.
    NTSTATUS status = call_and_wait(request.device, irp, *status_block);
    ObDereferenceObject(request.object);
    return status;
}

Result<LONGLONG> offset_for(PFILE_OBJECT file, PLARGE_INTEGER byte_offset)
{
    // A null offset and the special value both ask for the current position.
    bool use_position = !byte_offset || (byte_offset->HighPart == current_position_high_part &&
                                         byte_offset->LowPart == FILE_USE_FILE_POINTER_POSITION);
    if (!use_position)
        return byte_offset->QuadPart;
    // Only a file opened for synchronous I/O has a current position; for others the caller must
    // name an offset.
    if (!(file->Flags & FO_SYNCHRONOUS_IO))
        return fail(STATUS_INVALID_PARAMETER);
    return file->CurrentByteOffset.QuadPart;
}

NTSTATUS transfer(HANDLE handle, PIO_STATUS_BLOCK status_block, PVOID buffer, ULONG length,
                  PLARGE_INTEGER byte_offset, PULONG key, bool read)
{
    auto request = file_of(handle);
    if (!request)
        return request.error();
    // Worked out before there is an IRP, so a bad offset needs no clean-up.
    auto offset = offset_for(request->object, byte_offset);
    if (!offset)
        return offset.error();
    UCHAR major = read ? IRP_MJ_READ : IRP_MJ_WRITE;
    PIRP irp = new_request(*request, major);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Set before the buffer is attached, because free_system_buffer looks at this flag to choose
    // between a plain and a wiping free, also when the request is discarded.
    irp->Flags |= read ? IRP_READ_OPERATION : IRP_WRITE_OPERATION;
    if (request->object->Flags & FO_NO_INTERMEDIATE_BUFFERING)
        irp->Flags |= IRP_NOCACHE;
    // The flags of the related device decide whether the data is copied, locked or passed as it
    // is.
    if (!attach_transfer_buffer(irp, request->device, buffer, length, read)) {
        discard_unsent(irp);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    // The Read view serves writes as well, since the two parameter layouts agree in length, key
    // and offset.
    stack->Parameters.Read.Length = length;
    stack->Parameters.Read.Key = key ? *key : 0;
    stack->Parameters.Read.ByteOffset.QuadPart = *offset;
    if (request->object->Flags & FO_WRITE_THROUGH)
        stack->Flags |= SL_WRITE_THROUGH;
    PFILE_OBJECT file = request->object;
    NTSTATUS status = issue(*request, irp, status_block);
    // The position is set from the offset used, not from its old value: a read at 4096 that gives
    // 100 bytes leaves it at 4196, even when the caller named the offset. A failed transfer, a
    // read at the end of the file included, does not move it.
    if (NT_SUCCESS(status) && (file->Flags & FO_SYNCHRONOUS_IO))
        file->CurrentByteOffset.QuadPart = *offset + static_cast<LONGLONG>(status_block->Information);
    return status;
}

// The smallest buffer accepted for a class. For a class not listed the answer is 0, which lets
// every length pass and leaves the judgement to the file system.
ULONG minimum_length(FILE_INFORMATION_CLASS type)
{
    switch (type) {
    case FileBasicInformation:
        return sizeof(FILE_BASIC_INFORMATION);
    case FileStandardInformation:
        return sizeof(FILE_STANDARD_INFORMATION);
    case FilePositionInformation:
        return sizeof(FILE_POSITION_INFORMATION);
    case FileEndOfFileInformation:
        return sizeof(FILE_END_OF_FILE_INFORMATION);
    case FileDispositionInformation:
        return sizeof(FILE_DISPOSITION_INFORMATION);
    case FileRenameInformation:
        // Only the fixed part is asked for here; rename_target checks the name against the length.
        return offsetof(FILE_RENAME_INFORMATION, FileName);
    default:
        return 0;
    }
}

// The new name of a rename as the file system takes it: a path below the file's own device, or a
// bare name for the file's directory. A full path or one relative to RootDirectory is resolved
// here, and one on another device refused.
Result<std::vector<unsigned char>> rename_target(PFILE_OBJECT file, const void *data, ULONG length)
{
    const auto *info = static_cast<const FILE_RENAME_INFORMATION *>(data);
    // Refuses an empty name, an odd number of bytes and a name that runs past the record. The sum
    // is made in size_t, so that on a 64-bit build a huge FileNameLength cannot wrap it.
    if (info->FileNameLength == 0 || info->FileNameLength % sizeof(WCHAR) ||
        offsetof(FILE_RENAME_INFORMATION, FileName) + static_cast<std::size_t>(info->FileNameLength) > length)
        return fail(STATUS_INVALID_PARAMETER);
    // The name in the record has no terminator and counts in bytes: a FileNameLength of 10 makes 5
    // characters.
    std::u16string name(info->FileNameLength / sizeof(WCHAR), u'\0');
    std::memcpy(name.data(), info->FileName, info->FileNameLength);
    std::u16string below;
    if (info->RootDirectory) {
        auto root = Kernel::current().handles().reference(info->RootDirectory, &ob::file_type);
        if (!root)
            return fail(root.error());
        PFILE_OBJECT directory = &root->as<FileBody>()->object;
        // Device objects are compared by address, so the directory must have been opened on the
        // very device the file was.
        if (directory->DeviceObject != file->DeviceObject)
            return fail(STATUS_NOT_SAME_DEVICE);
        // A directory \docs and the name a.txt give \docs\a.txt.
        below = std::u16string(rtl::view_of(directory->FileName)) + u"\\" + name;
    } else if (name.front() == u'\\') {
        // Splits a full path into the object it leads to and the rest below it; only the rest goes
        // to the file system.
        auto found = Kernel::current().names().lookup(name);
        // The name fails here before a file system has seen it, so an unknown name is reported as
        // a missing path and not as a missing file.
        if (!found)
            return fail(found.error() == STATUS_OBJECT_NAME_NOT_FOUND ? STATUS_OBJECT_PATH_NOT_FOUND : found.error());
        if (found->object.get() != file->DeviceObject)
            return fail(STATUS_NOT_SAME_DEVICE);
        below = std::move(found->remaining);
    } else {
        below = std::move(name);
    }
    std::size_t bytes = below.size() * sizeof(WCHAR);
    // Never smaller than the whole structure, padding included. On a 64-bit build the name starts
    // at byte 20 and the structure is 24 long, so a 2-byte name gives 24 and not 22.
    std::vector<unsigned char> rewritten(std::max(offsetof(FILE_RENAME_INFORMATION, FileName) + bytes,
                                                  sizeof(FILE_RENAME_INFORMATION)));
    auto *out = reinterpret_cast<PFILE_RENAME_INFORMATION>(rewritten.data());
    out->ReplaceIfExists = info->ReplaceIfExists;
    // The root is already part of the name, so the file system gets no handle to resolve.
    out->RootDirectory = nullptr;
    out->FileNameLength = static_cast<ULONG>(bytes);
    std::memcpy(out->FileName, below.data(), bytes);
    return rewritten;
}

// Queries and sets share the checks, the position shortcut and the request, and differ in the
// direction in which the record is copied.
NTSTATUS information(HANDLE handle, PIO_STATUS_BLOCK status_block, PVOID data, ULONG length,
                     FILE_INFORMATION_CLASS type, bool query)
{
    // The class is checked before the length, as minimum_length has no answer for a class out of
    // range.
    if (type <= 0 || type >= FileMaximumInformation)
        return STATUS_INVALID_INFO_CLASS;
    if (length < minimum_length(type))
        return STATUS_INFO_LENGTH_MISMATCH;
    auto request = file_of(handle);
    if (!request)
        return request.error();
    PFILE_OBJECT file = request->object;
    // The position of a synchronous file belongs to the I/O manager, not to the file system.
    if (type == FilePositionInformation && (file->Flags & FO_SYNCHRONOUS_IO)) {
        auto *position = static_cast<PFILE_POSITION_INFORMATION>(data);
        if (query) {
            // Answered from the file object alone; no IRP is built and the file system is not
            // asked.
            position->CurrentByteOffset = file->CurrentByteOffset;
        } else {
            // Refused before anything is stored, so the old position stays in force.
            if (position->CurrentByteOffset.QuadPart < 0)
                return STATUS_INVALID_PARAMETER;
            file->CurrentByteOffset = position->CurrentByteOffset;
        }
        *status_block = IO_STATUS_BLOCK{{STATUS_SUCCESS}, query ? sizeof(FILE_POSITION_INFORMATION) : 0u};
        return STATUS_SUCCESS;
    }
    // Owns the record that data points to after a rename is rewritten, so it must live until the
    // copy into the system buffer below.
    std::vector<unsigned char> rewritten;
    if (!query && type == FileRenameInformation) {
        // Runs before the IRP is allocated, so its errors can return directly. Both data and
        // length are then replaced, since the new record may be longer or shorter than the
        // caller's.
        auto target = rename_target(file, data, length);
        if (!target)
            return target.error();
        rewritten = std::move(*target);
        data = rewritten.data();
        length = static_cast<ULONG>(rewritten.size());
    }
    PIRP irp = new_buffered_request(*request, query ? IRP_MJ_QUERY_INFORMATION : IRP_MJ_SET_INFORMATION, length);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    if (query) {
        // A query needs the copy back to the caller. A set leaves this flag off, so its record
        // travels only towards the file system.
        irp->Flags |= IRP_INPUT_OPERATION;
        irp->UserBuffer = data;
        // Completion copies what the file system reports, but no more than this.
        prefix_of(irp).user_buffer_length = length;
        stack->Parameters.QueryFile.Length = length;
        stack->Parameters.QueryFile.FileInformationClass = type;
    } else {
        std::memcpy(irp->AssociatedIrp.SystemBuffer, data, length);
        stack->Parameters.SetFile.Length = length;
        stack->Parameters.SetFile.FileInformationClass = type;
    }
    return issue(*request, irp, status_block);
}

// Fetches directory entries into the caller's buffer. Where the scan stands is not kept here; the
// flags only ask for a restart or for a single entry.
NTSTATUS query_directory(HANDLE handle, PIO_STATUS_BLOCK status_block, PVOID data, ULONG length,
                         FILE_INFORMATION_CLASS type, bool single_entry, PUNICODE_STRING pattern, bool restart)
{
    // Four record layouts are accepted; another class is refused before the handle is looked up.
    if (type != FileDirectoryInformation && type != FileFullDirectoryInformation &&
        type != FileBothDirectoryInformation && type != FileNamesInformation)
        return STATUS_INVALID_INFO_CLASS;
    // With a length of 0 the request would be built without a system buffer, so it stops here.
    if (length == 0)
        return STATUS_INFO_LENGTH_MISMATCH;
    auto request = file_of(handle);
    if (!request)
        return request.error();
    PIRP irp = new_answer_request(*request, IRP_MJ_DIRECTORY_CONTROL, data, length);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MinorFunction = IRP_MN_QUERY_DIRECTORY;
    stack->Flags = (restart ? SL_RESTART_SCAN : 0) | (single_entry ? SL_RETURN_SINGLE_ENTRY : 0);
    stack->Parameters.QueryDirectory.Length = length;
    // The pattern is passed by pointer and not copied; it must stay valid until the request ends,
    // which holds because issue waits.
    stack->Parameters.QueryDirectory.FileName = pattern;
    stack->Parameters.QueryDirectory.FileInformationClass = type;
    return issue(*request, irp, status_block);
}

// A file system that is its own device, as the host folder is, stands for a disk.
DEVICE_TYPE media_type_of(DEVICE_TYPE type)
{
    // The reverse of the choice made when mounting: a CD-ROM file system is reported as a CD-ROM,
    // and a type not listed stays as it is.
    switch (type) {
    case FILE_DEVICE_DISK_FILE_SYSTEM:
        return FILE_DEVICE_DISK;
    case FILE_DEVICE_CD_ROM_FILE_SYSTEM:
        return FILE_DEVICE_CD_ROM;
    case FILE_DEVICE_TAPE_FILE_SYSTEM:
        return FILE_DEVICE_TAPE;
    default:
        return type;
    }
}

NTSTATUS query_volume(HANDLE handle, PIO_STATUS_BLOCK status_block, PVOID data, ULONG length,
                      FS_INFORMATION_CLASS type)
{
    // The valid classes lie strictly between 0 and the maximum.
    if (type <= 0 || type >= FileFsMaximumInformation)
        return STATUS_INVALID_INFO_CLASS;
    auto request = file_of(handle);
    if (!request)
        return request.error();
    // The device information is the I/O manager's own answer: what the file was opened on.
    if (type == FileFsDeviceInformation) {
        if (length < sizeof(FILE_FS_DEVICE_INFORMATION))
            return STATUS_INFO_LENGTH_MISMATCH;
        // The device the file was opened on, not request->device, which may be a file system or
        // something attached above it.
        PDEVICE_OBJECT device = request->object->DeviceObject;
        FILE_FS_DEVICE_INFORMATION answer{media_type_of(device->DeviceType), device->Characteristics};
        std::memcpy(data, &answer, sizeof answer);
        *status_block = IO_STATUS_BLOCK{{STATUS_SUCCESS}, sizeof answer};
        return STATUS_SUCCESS;
    }
    // Other classes go to the file system with the caller's length unchecked, so it is the one to
    // refuse a short buffer.
    PIRP irp = new_answer_request(*request, IRP_MJ_QUERY_VOLUME_INFORMATION, data, length);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->Parameters.QueryVolume.Length = length;
    stack->Parameters.QueryVolume.FsInformationClass = type;
    return issue(*request, irp, status_block);
}

// The record goes to the file system in a system buffer of its own, as a set of file information does.
NTSTATUS set_volume(HANDLE handle, PIO_STATUS_BLOCK status_block, PVOID data, ULONG length, FS_INFORMATION_CLASS type)
{
    if (type <= 0 || type >= FileFsMaximumInformation)
        return STATUS_INVALID_INFO_CLASS;
    // A set without a record has nothing to copy, and is refused before the handle is referenced.
    if (length == 0 || !data)
        return STATUS_INVALID_PARAMETER;
    auto request = file_of(handle);
    if (!request)
        return request.error();
    PIRP irp = new_buffered_request(*request, IRP_MJ_SET_VOLUME_INFORMATION, length);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Copied before the request is sent, so the file system works on its own record and not on the
    // caller's memory.
    std::memcpy(irp->AssociatedIrp.SystemBuffer, data, length);
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->Parameters.SetVolume.Length = length;
    stack->Parameters.SetVolume.FsInformationClass = type;
    return issue(*request, irp, status_block);
}

// Device and file-system controls differ only in the major function and the parameter view;
// buffers and sending are shared.
NTSTATUS control(HANDLE handle, PIO_STATUS_BLOCK status_block, ULONG code, PVOID input, ULONG input_length,
                 PVOID output, ULONG output_length, bool file_system)
{
    auto request = file_of(handle);
    if (!request)
        return request.error();
    PIRP irp = new_request(*request, file_system ? IRP_MJ_FILE_SYSTEM_CONTROL : IRP_MJ_DEVICE_CONTROL);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    if (file_system) {
        // Marks the control as a caller's request, in contrast to the mount request, which uses
        // the same major function.
        stack->MinorFunction = IRP_MN_USER_FS_REQUEST;
        stack->Parameters.FileSystemControl.FsControlCode = code;
        stack->Parameters.FileSystemControl.InputBufferLength = input_length;
        stack->Parameters.FileSystemControl.OutputBufferLength = output_length;
    } else {
        stack->Parameters.DeviceIoControl.IoControlCode = code;
        stack->Parameters.DeviceIoControl.InputBufferLength = input_length;
        stack->Parameters.DeviceIoControl.OutputBufferLength = output_length;
    }
    // The low two bits of the code select the transfer method. With METHOD_NEITHER this also
    // stores the input pointer in the stack location, in a field the branches above leave alone.
    if (!attach_control_buffers(irp, code, input, input_length, output, output_length)) {
        // The input copy may be attached already when the output's MDL cannot be had, and this
        // frees both.
        discard_unsent(irp);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    return issue(*request, irp, status_block);
}

} // namespace
} // namespace nt::io

using namespace nt;
using namespace nt::io;

NTSTATUS ZwCreateFile(PHANDLE FileHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                      PIO_STATUS_BLOCK IoStatusBlock, PLARGE_INTEGER AllocationSize, ULONG FileAttributes,
                      ULONG ShareAccess, ULONG CreateDisposition, ULONG CreateOptions, PVOID, ULONG)
{
    // These arguments are refused before anything is opened, and the status block is left as it
    // was.
    if (!ObjectAttributes || !ObjectAttributes->ObjectName || CreateDisposition > FILE_MAXIMUM_DISPOSITION ||
        (ShareAccess & ~FILE_SHARE_VALID_FLAGS))
        return STATUS_INVALID_PARAMETER;
    OpenParameters parameters;
    parameters.path = rtl::view_of(*ObjectAttributes->ObjectName);
    parameters.access = DesiredAccess;
    parameters.attributes = FileAttributes;
    parameters.share = ShareAccess;
    parameters.disposition = CreateDisposition;
    parameters.options = CreateOptions;
    // Without an allocation size the open asks for 0.
    parameters.allocation_size = AllocationSize ? AllocationSize->QuadPart : 0;
    // Names are matched by case unless the caller sets OBJ_CASE_INSENSITIVE.
    parameters.case_sensitive = !(ObjectAttributes->Attributes & OBJ_CASE_INSENSITIVE);
    Kernel &kernel = Kernel::current();
    // Declared outside the block below because parameters.related is a bare pointer into this
    // object, which must live until open_file returns.
    ob::ObjectRef related;
    if (ObjectAttributes->RootDirectory) {
        auto root = kernel.handles().reference(ObjectAttributes->RootDirectory, &ob::file_type);
        if (!root)
            return root.error();
        related = std::move(*root);
        parameters.related = &related.as<FileBody>()->object;
    }
    auto opened = open_file(parameters);
    if (!opened) {
        // A failed open reports its status in both places, and *FileHandle is not written.
        IoStatusBlock->Status = opened.error();
        IoStatusBlock->Information = 0;
        return opened.error();
    }
    IoStatusBlock->Status = STATUS_SUCCESS;
    IoStatusBlock->Information = opened->information;
    // The generic bits stay and the specific rights are added: GENERIC_READ brings in the rights
    // of FILE_GENERIC_READ, so the handle's mask also names what may be done to a file.
    ACCESS_MASK granted = DesiredAccess;
    if (granted & GENERIC_READ)
        granted |= FILE_GENERIC_READ;
    if (granted & GENERIC_WRITE)
        granted |= FILE_GENERIC_WRITE;
    *FileHandle = kernel.handles().insert(std::move(opened->file), granted);
    return STATUS_SUCCESS;
}

NTSTATUS ZwOpenFile(PHANDLE FileHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                    PIO_STATUS_BLOCK IoStatusBlock, ULONG ShareAccess, ULONG OpenOptions)
{
    // FILE_OPEN fails on a missing file instead of creating one, which is why attributes and
    // allocation size can be left empty.
    return ZwCreateFile(FileHandle, DesiredAccess, ObjectAttributes, IoStatusBlock, nullptr, 0, ShareAccess, FILE_OPEN,
                        OpenOptions, nullptr, 0);
}

NTSTATUS ZwReadFile(HANDLE FileHandle, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK IoStatusBlock, PVOID Buffer,
                    ULONG Length, PLARGE_INTEGER ByteOffset, PULONG Key)
{
    // The event and APC arguments are ignored, as the call returns only after the request has
    // ended.
    return transfer(FileHandle, IoStatusBlock, Buffer, Length, ByteOffset, Key, true);
}

NTSTATUS ZwWriteFile(HANDLE FileHandle, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK IoStatusBlock, PVOID Buffer,
                     ULONG Length, PLARGE_INTEGER ByteOffset, PULONG Key)
{
    return transfer(FileHandle, IoStatusBlock, Buffer, Length, ByteOffset, Key, false);
}

NTSTATUS ZwFlushBuffersFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock)
{
    auto request = file_of(FileHandle);
    if (!request)
        return request.error();
    // A flush carries no buffer, so once the IRP exists nothing can fail before it is sent.
    PIRP irp = new_request(*request, IRP_MJ_FLUSH_BUFFERS);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    return issue(*request, irp, IoStatusBlock);
}

NTSTATUS ZwQueryInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation, ULONG Length,
                                FILE_INFORMATION_CLASS FileInformationClass)
{
    return information(FileHandle, IoStatusBlock, FileInformation, Length, FileInformationClass, true);
}

NTSTATUS ZwSetInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation, ULONG Length,
                              FILE_INFORMATION_CLASS FileInformationClass)
{
    // For a rename the file system sees a rewritten record; the caller's own is left unchanged.
    return information(FileHandle, IoStatusBlock, FileInformation, Length, FileInformationClass, false);
}

NTSTATUS ZwQueryDirectoryFile(HANDLE FileHandle, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK IoStatusBlock,
                              PVOID FileInformation, ULONG Length, FILE_INFORMATION_CLASS FileInformationClass,
                              BOOLEAN ReturnSingleEntry, PUNICODE_STRING FileName, BOOLEAN RestartScan)
{
    return query_directory(FileHandle, IoStatusBlock, FileInformation, Length, FileInformationClass,
                           ReturnSingleEntry, FileName, RestartScan);
}

NTSTATUS ZwQueryVolumeInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FsInformation,
                                      ULONG Length, FS_INFORMATION_CLASS FsInformationClass)
{
    return query_volume(FileHandle, IoStatusBlock, FsInformation, Length, FsInformationClass);
}

NTSTATUS ZwSetVolumeInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FsInformation,
                                    ULONG Length, FS_INFORMATION_CLASS FsInformationClass)
{
    return set_volume(FileHandle, IoStatusBlock, FsInformation, Length, FsInformationClass);
}

NTSTATUS ZwDeviceIoControlFile(HANDLE FileHandle, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK IoStatusBlock,
                               ULONG IoControlCode, PVOID InputBuffer, ULONG InputBufferLength, PVOID OutputBuffer,
                               ULONG OutputBufferLength)
{
    // The final false selects IRP_MJ_DEVICE_CONTROL; ZwFsControlFile passes true to reach the file
    // system's control entry.
    return control(FileHandle, IoStatusBlock, IoControlCode, InputBuffer, InputBufferLength, OutputBuffer,
                   OutputBufferLength, false);
}

NTSTATUS ZwFsControlFile(HANDLE FileHandle, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK IoStatusBlock,
                         ULONG FsControlCode, PVOID InputBuffer, ULONG InputBufferLength, PVOID OutputBuffer,
                         ULONG OutputBufferLength)
{
    return control(FileHandle, IoStatusBlock, FsControlCode, InputBuffer, InputBufferLength, OutputBuffer,
                   OutputBufferLength, true);
}

NTSTATUS IoGetDeviceObjectPointer(PUNICODE_STRING ObjectName, ACCESS_MASK DesiredAccess, PFILE_OBJECT *FileObject,
                                  PDEVICE_OBJECT *DeviceObject)
{
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, ObjectName, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK status_block;
    HANDLE handle = nullptr;
    // The open goes through a handle that lives only within this function. Sharing covers reads
    // and writes but not deletion.
    NTSTATUS status = ZwOpenFile(&handle, DesiredAccess, &attributes, &status_block,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
    // On failure neither output is written.
    if (!NT_SUCCESS(status))
        return status;
    PVOID object = nullptr;
    // Takes a reference that outlasts the handle. The caller owns it and ends it with
    // ObDereferenceObject on the file object; the device pointer has no reference of its own and
    // relies on the file's.
    status = ObReferenceObjectByHandle(handle, 0, *IoFileObjectType, KernelMode, &object, nullptr);
    if (NT_SUCCESS(status)) {
        *FileObject = static_cast<PFILE_OBJECT>(object);
        *DeviceObject = IoGetRelatedDeviceObject(*FileObject);
    }
    // Closed whether or not the reference was obtained, so the handle does not leak.
    ZwClose(handle);
    return status;
}

// The file system answers a query of security with STATUS_BUFFER_TOO_SMALL and the length it
// needs in the request's information when the caller's buffer is short.
NTSTATUS ZwQuerySecurityObject(HANDLE Handle, SECURITY_INFORMATION SecurityInformation,
                               PSECURITY_DESCRIPTOR SecurityDescriptor, ULONG Length, PULONG LengthNeeded)
{
    auto request = file_of(Handle);
    if (!request)
        return request.error();
    // A Length of 0 attaches no buffer but is still sent, which lets a caller ask for the needed
    // length first.
    PIRP irp = new_answer_request(*request, IRP_MJ_QUERY_SECURITY, SecurityDescriptor, Length);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->Parameters.QuerySecurity.SecurityInformation = SecurityInformation;
    stack->Parameters.QuerySecurity.Length = Length;
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = issue(*request, irp, &status_block);
    // Written whatever the status: a 100-byte descriptor asked for with 64 bytes gives
    // STATUS_BUFFER_TOO_SMALL and 100 here. As that status is an error, completion copies nothing
    // to the caller's buffer.
    if (LengthNeeded)
        *LengthNeeded = static_cast<ULONG>(status_block.Information);
    return status;
}

NTSTATUS ZwSetSecurityObject(HANDLE Handle, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR SecurityDescriptor)
{
    // Checked first, so a null descriptor gives this status even when the handle is bad too.
    if (!SecurityDescriptor)
        return STATUS_INVALID_SECURITY_DESCR;
    auto request = file_of(Handle);
    if (!request)
        return request.error();
    PIRP irp = new_request(*request, IRP_MJ_SET_SECURITY);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->Parameters.SetSecurity.SecurityInformation = SecurityInformation;
    // The descriptor goes down as the caller's own pointer, without a system buffer, and must stay
    // valid until the wait in issue is over.
    stack->Parameters.SetSecurity.SecurityDescriptor = SecurityDescriptor;
    // The call has no status block to fill for its caller, so a local one takes the result and
    // only the status is returned.
    IO_STATUS_BLOCK status_block{};
    return issue(*request, irp, &status_block);
}
