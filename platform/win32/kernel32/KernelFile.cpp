/*
 * Ties Win32 handles to objects behind the process's kernel port. open_kernel_file creates a
 * KernelFile from a request, find_kernel_file gets it back from the handle table, and its reads
 * and writes pass the stored position to the kernel and advance it. NTSTATUS failures become Win32
 * errors on the way out.
 */
#include "win32/kernel32/KernelFile.h"

#include "host/common/StatusMapping.h"

#include <windows.h>

namespace win32 {

KernelFile::KernelFile(std::shared_ptr<KernelPort> port, host::KernelHandle handle)
    : port_(std::move(port)), handle_(handle)
{
}

KernelFile::~KernelFile()
{
    // The shared port_ keeps the port alive until this close has been made.
    port_->kernel().close(handle_);
}

std::int64_t KernelFile::position() const
{
    std::lock_guard guard(lock_);
    return position_;
}

void KernelFile::set_position(std::int64_t position)
{
    std::lock_guard guard(lock_);
    position_ = position;
}

// A synchronous read at the end of a file succeeds with nothing read, as Windows does.
Result<DWORD> KernelFile::read(void *data, DWORD length)
{
    // Held across the kernel call, so two threads on one handle cannot transfer at the same
    // offset.
    std::lock_guard guard(lock_);
    auto result = port_->kernel().read(handle_, position_, {static_cast<std::byte *>(data), length});
    if (!result) {
        if (result.error() == STATUS_END_OF_FILE)
            return DWORD{0};
        return platform::fail(host::win32_error_of(result.error()));
    }
    // Advances by what was really read: 100 of 512 bytes at 4096 leaves 4196.
    position_ += result.value();
    return result.value();
}

Result<DWORD> KernelFile::write(const void *data, DWORD length)
{
    std::lock_guard guard(lock_);
    auto result = port_->kernel().write(handle_, position_, {static_cast<const std::byte *>(data), length});
    if (!result)
        return platform::fail(host::win32_error_of(result.error()));
    position_ += result.value();
    return result.value();
}

Result<std::shared_ptr<KernelFile>> open_kernel_file(const host::CreateFileRequest &request, ULONG *information,
                                                     NTSTATUS *status)
{
    // Without a port there is no kernel to ask, so both kinds of error are filled in here.
    auto port = kernel_port();
    if (!port) {
        if (status)
            *status = STATUS_DEVICE_NOT_CONNECTED;
        return platform::fail<DWORD>(ERROR_NOT_READY);
    }
    auto opened = port->kernel().create_file(request);
    if (!opened) {
        if (status)
            *status = opened.error();
        return platform::fail(host::win32_error_of(opened.error()));
    }
    if (information)
        *information = opened.value().information;
    if (status)
        *status = STATUS_SUCCESS;
    return std::make_shared<KernelFile>(std::move(port), opened.value().handle);
}

std::shared_ptr<KernelFile> find_kernel_file(HANDLE handle)
{
    // Null for an unknown handle and for an object of another kind.
    return std::dynamic_pointer_cast<KernelFile>(find_handle(handle));
}

bool report_status(NTSTATUS status)
{
    // Warnings are not successes: 0x80000005 sets the last error and gives false.
    if (NT_SUCCESS(status))
        return true;
    SetLastError(host::win32_error_of(status));
    return false;
}

} // namespace win32
