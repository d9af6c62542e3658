// Reads, writes, controls and file information: each a Zw call on the kernel handle behind ours.
#include "machine/MachineKernel.h"

#include "machine/NtName.h"

#include "base/Wipe.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace machine {
namespace {

// A FILE_RENAME_INFORMATION with its name, in storage aligned as the record needs.
class RenameRecord {
public:
    // Rounds the size up to whole LONGLONGs, adding a full one first so that at least one spare
    // byte follows the name. With FileName at offset 20, as in a 64-bit layout, a name of 10
    // characters gives (20 + 20 + 8) / 8 = 6 LONGLONGs, or 48 bytes.
    RenameRecord(std::u16string_view target, bool replace_existing)
        : storage_((offsetof(FILE_RENAME_INFORMATION, FileName) + target.size() * sizeof(WCHAR) + sizeof(LONGLONG)) /
                   sizeof(LONGLONG))
    {
        auto *record = reinterpret_cast<PFILE_RENAME_INFORMATION>(storage_.data());
        record->ReplaceIfExists = replace_existing;
        // With no root directory the name has to be a full path, not one relative to an open
        // folder.
        record->RootDirectory = nullptr;
        // Counted in bytes and without a terminator: 10 characters make 20. This, not the length
        // of the storage, tells where the name ends.
        record->FileNameLength = static_cast<ULONG>(target.size() * sizeof(WCHAR));
        std::memcpy(record->FileName, target.data(), record->FileNameLength);
    }

    void *data() { return storage_.data(); }
    // The rounded size of the whole storage, so it can be a few bytes more than the header and
    // name take up.
    ULONG length() const { return static_cast<ULONG>(storage_.size() * sizeof(LONGLONG)); }

private:
    std::vector<LONGLONG> storage_;
};

// The file information record of a fixed size that `type` names.
template <typename Record>
host::NtResult<Record> query_record(HANDLE file, FILE_INFORMATION_CLASS type)
{
    // Callers pass the result of kernel_handle straight in, so a null here means the host's handle
    // was unknown.
    if (!file)
        return platform::fail(STATUS_INVALID_HANDLE);
    Record record{};
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = ZwQueryInformationFile(file, &status_block, &record, sizeof record, type);
    // Stricter than control and variable_record: a warning fails here too, since a record of fixed
    // size is of use only when it is complete.
    if (!NT_SUCCESS(status))
        return platform::fail(status);
    return record;
}

} // namespace

host::NtResult<ULONG> MachineKernel::read(host::KernelHandle handle, LONGLONG offset, std::span<std::byte> into)
{
    return transfer(handle, offset, into.data(), static_cast<ULONG>(into.size()), true);
}

host::NtResult<ULONG> MachineKernel::write(host::KernelHandle handle, LONGLONG offset, std::span<const std::byte> from)
{
    // The kernel's write takes a mutable buffer, as Windows declares it; it is only read from.
    return transfer(handle, offset, const_cast<std::byte *>(from.data()), static_cast<ULONG>(from.size()), false);
}

// The shared path of read and write. The handle is checked before the offset, so an unknown handle
// with a negative offset reports STATUS_INVALID_HANDLE.
host::NtResult<ULONG> MachineKernel::transfer(host::KernelHandle handle, LONGLONG offset, void *buffer, ULONG length,
                                              bool read)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return platform::fail(STATUS_INVALID_HANDLE);
    // NT gives some negative offsets a meaning of their own, such as -1 for writing at the end of
    // the file. Refusing them all keeps every transfer at the place its caller named.
    if (offset < 0)
        return platform::fail(STATUS_INVALID_PARAMETER);
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER where{};
    where.QuadPart = offset;
    auto call = read ? ZwReadFile : ZwWriteFile;
    // No event or completion routine is passed: create_file opens its files for synchronous I/O,
    // so the outcome is in status_block when the call returns.
    NTSTATUS status = call(file, nullptr, nullptr, nullptr, &status_block, buffer, length, &where, nullptr);
    if (!NT_SUCCESS(status))
        return platform::fail(status);
    // The count actually moved, which may be less than length. A read that the kernel ends with
    // STATUS_END_OF_FILE has already returned as a failure, not as a count of 0.
    return static_cast<ULONG>(status_block.Information);
}

NTSTATUS MachineKernel::flush(host::KernelHandle handle)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    IO_STATUS_BLOCK status_block{};
    return ZwFlushBuffersFile(file, &status_block);
}

// The shared path of device_control and file_system_control, which differ only in the Zw call that
// file_system picks. The status is returned beside the data, not in place of it, so that a warning
// can come with output.
host::ControlResult MachineKernel::control(host::KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                           ULONG output_length, bool file_system)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return {STATUS_INVALID_HANDLE, {}};
    // The driver gets a buffer of its own to write into; the input may carry a secret.
    base::WipedBytes in(input.begin(), input.end());
    // Starts out zeroed, so bytes the driver counts but does not write reach the caller as zeros.
    std::vector<std::byte> out(output_length);
    IO_STATUS_BLOCK status_block{};
    auto in_length = static_cast<ULONG>(in.size());
    // An empty buffer goes down as null with length 0, whatever data() would return for an empty
    // vector.
    void *in_buffer = in.empty() ? nullptr : in.data();
    void *out_buffer = out.empty() ? nullptr : out.data();
    NTSTATUS status =
        file_system ? ZwFsControlFile(file, nullptr, nullptr, nullptr, &status_block, code, in_buffer, in_length,
                                      out_buffer, output_length)
                    : ZwDeviceIoControlFile(file, nullptr, nullptr, nullptr, &status_block, code, in_buffer, in_length,
                                            out_buffer, output_length);
    // A warning still carries what the driver wrote; an error carries nothing.
    if (NT_ERROR(status))
        out.clear();
    else
        out.resize(std::min<ULONG_PTR>(status_block.Information, output_length));
    return {status, std::move(out)};
}

host::ControlResult MachineKernel::device_control(host::KernelHandle handle, ULONG code,
                                                  std::span<const std::byte> input, ULONG output_length)
{
    return control(handle, code, input, output_length, false);
}

host::ControlResult MachineKernel::file_system_control(host::KernelHandle handle, ULONG code,
                                                       std::span<const std::byte> input, ULONG output_length)
{
    return control(handle, code, input, output_length, true);
}

host::NtResult<host::BasicInformation> MachineKernel::query_basic_information(host::KernelHandle handle)
{
    // The times stay in NT's own unit, 100 nanoseconds since 1601, here and in
    // set_basic_information.
    auto basic = query_record<FILE_BASIC_INFORMATION>(kernel_handle(handle), FileBasicInformation);
    if (!basic)
        return platform::fail(basic.error());
    return host::BasicInformation{basic->CreationTime.QuadPart, basic->LastAccessTime.QuadPart,
                                  basic->LastWriteTime.QuadPart, basic->ChangeTime.QuadPart, basic->FileAttributes};
}

// The setters below build their record on the stack or in a local object and pass it through here.
// The record has to last only for the length of the call.
NTSTATUS MachineKernel::set_information(host::KernelHandle handle, void *data, ULONG length,
                                        FILE_INFORMATION_CLASS type)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    IO_STATUS_BLOCK status_block{};
    return ZwSetInformationFile(file, &status_block, data, length, type);
}

NTSTATUS MachineKernel::set_basic_information(host::KernelHandle handle, const host::BasicInformation &information)
{
    // Fields are handed on without a check. By NT convention a time or attribute value of 0 leaves
    // that property as it was, so a caller can change one and send 0 for the rest.
    FILE_BASIC_INFORMATION basic{};
    basic.CreationTime.QuadPart = information.creation_time;
    basic.LastAccessTime.QuadPart = information.last_access_time;
    basic.LastWriteTime.QuadPart = information.last_write_time;
    basic.ChangeTime.QuadPart = information.change_time;
    basic.FileAttributes = information.file_attributes;
    return set_information(handle, &basic, sizeof basic, FileBasicInformation);
}

host::NtResult<host::StandardInformation> MachineKernel::query_standard_information(host::KernelHandle handle)
{
    auto standard = query_record<FILE_STANDARD_INFORMATION>(kernel_handle(handle), FileStandardInformation);
    if (!standard)
        return platform::fail(standard.error());
    // BOOLEAN is a byte in which any value but 0 is true, hence the comparison with FALSE.
    return host::StandardInformation{standard->AllocationSize.QuadPart, standard->EndOfFile.QuadPart,
                                     standard->NumberOfLinks, standard->DeletePending != FALSE,
                                     standard->Directory != FALSE};
}

NTSTATUS MachineKernel::set_end_of_file(host::KernelHandle handle, LONGLONG end_of_file)
{
    FILE_END_OF_FILE_INFORMATION end{};
    end.EndOfFile.QuadPart = end_of_file;
    return set_information(handle, &end, sizeof end, FileEndOfFileInformation);
}

// Only marks the file or takes the mark off again; the deletion itself comes with the last close,
// which is why close may do real work.
NTSTATUS MachineKernel::set_delete_on_close(host::KernelHandle handle, bool delete_file)
{
    FILE_DISPOSITION_INFORMATION disposition{};
    disposition.DeleteFile = delete_file;
    return set_information(handle, &disposition, sizeof disposition, FileDispositionInformation);
}

NTSTATUS MachineKernel::rename(host::KernelHandle handle, std::u16string_view new_path, bool replace_existing)
{
    // Checked before the record is built and before the handle is looked up, so a bad name is
    // reported even for an unknown handle.
    if (new_path.empty() || !NtName::fits(new_path))
        return STATUS_OBJECT_NAME_INVALID;
    RenameRecord record(new_path, replace_existing);
    return set_information(handle, record.data(), record.length(), FileRenameInformation);
}

host::ControlResult MachineKernel::query_volume_information(host::KernelHandle handle, FS_INFORMATION_CLASS type,
                                                             ULONG output_length)
{
    // Only the class is captured; variable_record supplies the handle, status block and buffer
    // when it calls back.
    return variable_record(handle, output_length,
                           [type](HANDLE file, PIO_STATUS_BLOCK status_block, PVOID into, ULONG length) {
                               return ZwQueryVolumeInformationFile(file, status_block, into, length, type);
                           });
}

// Runs a query into aligned storage and copies out the bytes it gave. For an output_length of 13
// the storage is (13 + 7) / 8 = 2 LONGLONGs, or 16 bytes, but the kernel is still told 13.
host::ControlResult MachineKernel::variable_record(host::KernelHandle handle, ULONG output_length,
                                                   const RecordQuery &query)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return {STATUS_INVALID_HANDLE, {}};
    // Records of variable length end in text; storage of LONGLONGs keeps their alignment.
    std::vector<LONGLONG> storage((output_length + sizeof(LONGLONG) - 1) / sizeof(LONGLONG));
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = query(file, &status_block, storage.data(), output_length);
    // Lets warnings through, so a record cut short with STATUS_BUFFER_OVERFLOW reaches the caller
    // with the part that fitted.
    if (NT_ERROR(status))
        return {status, {}};
    auto bytes = std::as_bytes(std::span(storage));
    // Information may exceed the buffer when it tells the size needed: 40 reported for an
    // output_length of 24 copies 24 bytes, never reading past the storage.
    std::size_t given = std::min<ULONG_PTR>(status_block.Information, output_length);
    return {status, std::vector<std::byte>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(given))};
}

NTSTATUS MachineKernel::set_volume_information(host::KernelHandle handle, FS_INFORMATION_CLASS type,
                                               std::span<const std::byte> record)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    // The caller's bytes may lie at any address, so they are copied to storage aligned for the
    // record.
    std::vector<LONGLONG> storage((record.size() + sizeof(LONGLONG) - 1) / sizeof(LONGLONG));
    std::memcpy(storage.data(), record.data(), record.size());
    IO_STATUS_BLOCK status_block{};
    // Passes the record's own size, not the rounded one, so the padding is not taken for part of
    // it.
    return ZwSetVolumeInformationFile(file, &status_block, storage.data(), static_cast<ULONG>(record.size()), type);
}

} // namespace machine
