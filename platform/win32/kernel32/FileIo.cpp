/*
 * Serves the handle-based file calls: opening, reading, writing, seeking, sizing, flushing, device
 * control and closing. CreateFileA turns a DOS path and Win32 flags into an NT create request,
 * opens it through open_kernel_file and puts the resulting object in the handle table. The later
 * calls look the object up again by its handle; reads and writes work on any HandleObject, while
 * the rest need a KernelFile or, for DeviceIoControl, a handle that vwin32_control answers for.
 * The file position lives in the KernelFile, so the seek calls, transfers and SetEndOfFile share
 * it. Failures reach the program as FALSE or an error value, with the reason in the thread's last
 * error.
 */
#include "base/Wipe.h"
#include "win32/HandleTable.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/DosPath.h"
#include "win32/kernel32/KernelFile.h"
#include "win32/kernel32/Vwin32Device.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>

using namespace win32;

namespace {

// The common body of ReadFile and WriteFile: `run` does the actual transfer on the object and
// returns the bytes moved or a Win32 error. The local reference keeps the object alive during the
// transfer, even if another thread closes the handle meanwhile.
template <typename Transfer>
BOOL transfer(HANDLE handle, LPDWORD done, Transfer &&run)
{
    // Cleared before anything can fail, so a failed call never leaves an old count behind.
    if (done)
        *done = 0;
    auto object = find_handle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto result = run(*object);
    if (!result) {
        SetLastError(result.error());
        return FALSE;
    }
    if (done)
        *done = result.value();
    return TRUE;
}

HANDLE handle_of(HFILE file)
{
    // HFILE is a signed int; going through INT_PTR extends the sign, so HFILE_ERROR (-1) becomes
    // INVALID_HANDLE_VALUE on 64-bit too.
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file));
}

} // namespace

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPVOID)
{
    return transfer(hFile, lpNumberOfBytesWritten,
                    [&](HandleObject &object) { return object.write(lpBuffer, nNumberOfBytesToWrite); });
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPVOID)
{
    return transfer(hFile, lpNumberOfBytesRead,
                    [&](HandleObject &object) { return object.read(lpBuffer, nNumberOfBytesToRead); });
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes)
{
    DWORD written = 0;
    // The reason for a failure is already in the last error, set by WriteFile; the caller sees
    // HFILE_ERROR as 0xFFFFFFFF.
    if (!WriteFile(handle_of(hFile), lpBuffer, uBytes, &written, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return written;
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes)
{
    DWORD read = 0;
    if (!ReadFile(handle_of(hFile), lpBuffer, uBytes, &read, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return read;
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    // This gives up the handle, not necessarily the object: a KernelFile closes the kernel's
    // handle in its destructor, once the last reference to it is gone.
    if (!remove_handle(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace {

constexpr DWORD valid_attribute_flags = 0x7fa7; // what CreateFileA passes on as file attributes
constexpr ULONG file_system_device = 0x00000009; // FILE_DEVICE_FILE_SYSTEM: the controls a file system answers

// Maps the Win32 creation modes to the NT ones. The "_IF" forms create a missing file, while
// FILE_OPEN and FILE_OVERWRITE fail without one. Values outside the five modes are refused.
Result<ULONG> nt_disposition(DWORD disposition, DWORD access)
{
    switch (disposition) {
    case CREATE_NEW:
        return ULONG{FILE_CREATE};
    case CREATE_ALWAYS:
        return ULONG{FILE_OVERWRITE_IF};
    case OPEN_EXISTING:
        return ULONG{FILE_OPEN};
    case OPEN_ALWAYS:
        return ULONG{FILE_OPEN_IF};
    case TRUNCATE_EXISTING:
        // Truncating needs a right to write data: GENERIC_READ alone with TRUNCATE_EXISTING ends
        // in ERROR_INVALID_PARAMETER before the kernel is asked.
        if (!(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
            return platform::fail<DWORD>(ERROR_INVALID_PARAMETER);
        return ULONG{FILE_OVERWRITE};
    default:
        return platform::fail<DWORD>(ERROR_INVALID_PARAMETER);
    }
}

ULONG nt_options(DWORD flags)
{
    ULONG options = 0;
    // Synchronous NT handles need SYNCHRONIZE access, which CreateFileA adds to each request.
    if (!(flags & FILE_FLAG_OVERLAPPED))
        options |= FILE_SYNCHRONOUS_IO_NONALERT;
    // Without backup semantics a folder cannot be opened: FILE_NON_DIRECTORY_FILE makes the open
    // fail on one.
    if (flags & FILE_FLAG_BACKUP_SEMANTICS)
        options |= FILE_OPEN_FOR_BACKUP_INTENT;
    else
        options |= FILE_NON_DIRECTORY_FILE;
    if (flags & FILE_FLAG_WRITE_THROUGH)
        options |= FILE_WRITE_THROUGH;
    if (flags & FILE_FLAG_NO_BUFFERING)
        options |= FILE_NO_INTERMEDIATE_BUFFERING;
    if (flags & FILE_FLAG_RANDOM_ACCESS)
        options |= FILE_RANDOM_ACCESS;
    if (flags & FILE_FLAG_SEQUENTIAL_SCAN)
        options |= FILE_SEQUENTIAL_ONLY;
    if (flags & FILE_FLAG_DELETE_ON_CLOSE)
        options |= FILE_DELETE_ON_CLOSE;
    return options;
}

} // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    if (lpFileName == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The programs of this machine run without a console, and the console's names open nothing,
    // as they do for a process that has none.
    if (names_console(lpFileName)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    // Tested before the path is converted, as this device is opened by open_vwin32 and not through
    // the kernel port.
    if (names_vwin32(lpFileName))
        return open_vwin32();
    auto path = nt_path_of(lpFileName, current_directory());
    auto disposition = nt_disposition(dwCreationDisposition, dwDesiredAccess);
    // When both the path and the disposition are bad, the path's error is the one reported.
    if (!path || !disposition) {
        SetLastError(!path ? path.error() : disposition.error());
        return INVALID_HANDLE_VALUE;
    }
    host::CreateFileRequest request;
    request.path = std::move(path.value());
    // Added to what the program asked for: SYNCHRONIZE for synchronous handles, the right to read
    // attributes, and DELETE when the file is to go on close, which NT refuses without that right.
    request.desired_access = dwDesiredAccess | SYNCHRONIZE | FILE_READ_ATTRIBUTES |
                             ((dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) ? DELETE : 0);
    // The same argument carries attributes and FILE_FLAG_ bits; the mask keeps the former.
    // FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL (0x40000080) becomes 0x80.
    request.file_attributes = dwFlagsAndAttributes & valid_attribute_flags;
    request.share_access = dwShareMode & FILE_SHARE_VALID_FLAGS;
    request.disposition = disposition.value();
    request.create_options = nt_options(dwFlagsAndAttributes);
    ULONG information = 0;
    NTSTATUS status = STATUS_SUCCESS;
    auto file = open_kernel_file(request, &information, &status);
    if (!file) {
        // Windows tells a CREATE_NEW that found a file by the name it gives "file exists".
        SetLastError(status == STATUS_OBJECT_NAME_COLLISION ? ERROR_FILE_EXISTS : file.error());
        return INVALID_HANDLE_VALUE;
    }
    // The kernel tells what the open did: OPEN_ALWAYS on an existing file gives FILE_OPENED,
    // CREATE_ALWAYS gives FILE_OVERWRITTEN.
    bool existed = information == FILE_OPENED || information == FILE_OVERWRITTEN;
    bool reports_existing = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    // The last error is set on success too, since programs read it to learn whether the file was
    // already there. OPEN_EXISTING leaves ERROR_SUCCESS, as finding the file is no news.
    SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return insert_handle(std::move(file.value()));
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod)
{
    // Handles of other kinds, such as a FindFirstFileA search, are refused like unknown ones.
    auto file = find_kernel_file(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::int64_t base = 0;
    switch (dwMoveMethod) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        base = file->position();
        break;
    case FILE_END: {
        // The size is asked for at each seek rather than remembered, so growth through another
        // handle counts.
        auto standard = file->kernel().query_standard_information(file->handle());
        if (!standard)
            return report_status(standard.error());
        base = standard.value().end_of_file;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With 100 bytes and FILE_END, a distance of -20 gives 80, and -120 gives -20, which is
    // refused with the position unmoved. A target beyond the end is allowed and does not lengthen
    // the file by itself.
    std::int64_t target = base + liDistanceToMove.QuadPart;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    file->set_position(target);
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = target;
    return TRUE;
}

// The file ends at the handle's position, longer or shorter than it was.
BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
    auto file = find_kernel_file(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return report_status(file->kernel().set_end_of_file(file->handle(), file->position()));
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = find_kernel_file(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto standard = file->kernel().query_standard_information(file->handle());
    if (!standard)
        return report_status(standard.error());
    if (lpFileSize)
        lpFileSize->QuadPart = standard.value().end_of_file;
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
    auto file = find_kernel_file(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return report_status(file->kernel().flush(file->handle()));
}

// A warning such as STATUS_BUFFER_OVERFLOW fails the call with ERROR_MORE_DATA, yet the bytes the
// driver returned are in the buffer and counted, as on Windows.
BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                            LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPVOID)
{
    if (lpBytesReturned)
        *lpBytesReturned = 0;
    // An empty answer means the request is not one for this device and goes on to the kernel;
    // otherwise the result is final, FALSE included.
    if (auto answered = vwin32_control(hDevice, dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer,
                                       nOutBufferSize, lpBytesReturned))
        return *answered;
    auto file = find_kernel_file(hDevice);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null buffer is accepted only with a length of zero, so the span and the copy below never
    // meet a null pointer with a length.
    if ((nInBufferSize && !lpInBuffer) || (nOutBufferSize && !lpOutBuffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::span<const std::byte> input{static_cast<const std::byte *>(lpInBuffer), lpInBuffer ? nInBufferSize : 0};
    // The upper 16 bits of a control code are its device type: 0x00090018 >> 16 is 9 and goes to
    // file_system_control, other types to device_control.
    bool file_system = (dwIoControlCode >> 16) == file_system_device;
    host::ControlResult result =
        file_system ? file->kernel().file_system_control(file->handle(), dwIoControlCode, input, nOutBufferSize)
                    : file->kernel().device_control(file->handle(), dwIoControlCode, input, nOutBufferSize);
    DWORD returned = 0;
    // NT_ERROR is true for error statuses alone, so warnings such as 0x80000005 still copy their
    // output.
    if (!NT_ERROR(result.status)) {
        // Bounded by the caller's buffer, whatever length the answer has; with nothing to copy,
        // memcpy is skipped because the pointers may be null.
        returned = static_cast<DWORD>(std::min<std::size_t>(result.output.size(), nOutBufferSize));
        if (returned)
            std::memcpy(lpOutBuffer, result.output.data(), returned);
    }
    // The answer is the caller's now; the copy it came in may hold a secret.
    base::wipe(std::span(result.output));
    if (lpBytesReturned)
        *lpBytesReturned = returned;
    return report_status(result.status);
}
