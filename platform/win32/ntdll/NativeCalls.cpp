// ntdll's native calls over the process's kernel port: a file's records of any class and
// file-system controls, with the NTSTATUS of the kernel as it is, and that status's Win32 error.
#include "host/common/StatusMapping.h"
#include "win32/kernel32/KernelFile.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>

namespace {

// The status and the bytes the kernel gave, copied to the caller as far as they go.
NTSTATUS give(const host::ControlResult &result, PIO_STATUS_BLOCK status_block, PVOID into, ULONG room)
{
    std::size_t count = std::min<std::size_t>(result.output.size(), room);
    if (into && count)
        std::memcpy(into, result.output.data(), count);
    status_block->Status = result.status;
    status_block->Information = NT_ERROR(result.status) ? 0 : count;
    return result.status;
}

} // namespace

NTSTATUS NTAPI NtQueryInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation,
                                      ULONG Length, FILE_INFORMATION_CLASS FileInformationClass)
{
    if (!IoStatusBlock)
        return STATUS_ACCESS_VIOLATION;
    if (FileInformationClass <= 0 || FileInformationClass >= FileMaximumInformation)
        return STATUS_INVALID_INFO_CLASS;
    auto file = win32::find_kernel_file(FileHandle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    return give(file->kernel().query_information(file->handle(), FileInformationClass, Length), IoStatusBlock,
                FileInformation, Length);
}

NTSTATUS NTAPI NtFsControlFile(HANDLE FileHandle, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK IoStatusBlock,
                               ULONG FsControlCode, PVOID InputBuffer, ULONG InputBufferLength, PVOID OutputBuffer,
                               ULONG OutputBufferLength)
{
    if (!IoStatusBlock)
        return STATUS_ACCESS_VIOLATION;
    auto file = win32::find_kernel_file(FileHandle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    std::span<const std::byte> input(static_cast<const std::byte *>(InputBuffer), InputBuffer ? InputBufferLength : 0);
    return give(file->kernel().file_system_control(file->handle(), FsControlCode, input, OutputBufferLength),
                IoStatusBlock, OutputBuffer, OutputBufferLength);
}

ULONG NTAPI RtlNtStatusToDosError(NTSTATUS Status)
{
    return host::win32_error_of(Status);
}
