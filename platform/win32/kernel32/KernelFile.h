// A handle to a kernel object: a file, a folder, a volume or a device, opened through the
// process's kernel port. It keeps the file position the calls without an offset use, and closes
// the kernel's handle when the last reference goes.
#pragma once

#include "win32/HandleTable.h"
#include "win32/KernelPort.h"

#include <winnt.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace win32 {

class KernelFile final : public HandleObject {
public:
    KernelFile(std::shared_ptr<KernelPort> port, host::KernelHandle handle);
    ~KernelFile() override;

    Result<DWORD> write(const void *data, DWORD length) override;
    Result<DWORD> read(void *data, DWORD length) override;

    host::KernelServices &kernel() { return port_->kernel(); }
    host::KernelHandle handle() const { return handle_; }
    std::int64_t position() const;
    void set_position(std::int64_t position);

private:
    std::shared_ptr<KernelPort> port_;
    host::KernelHandle handle_;
    mutable std::mutex lock_;
    std::int64_t position_ = 0;
};

// Opens through the process's port; the NTSTATUS of a failure is left in `status`.
Result<std::shared_ptr<KernelFile>> open_kernel_file(const host::CreateFileRequest &request,
                                                     ULONG *information = nullptr, NTSTATUS *status = nullptr);
std::shared_ptr<KernelFile> find_kernel_file(HANDLE handle);

// Answers whether a status is a success, setting the thread's last error when it is not.
bool report_status(NTSTATUS status);

} // namespace win32
