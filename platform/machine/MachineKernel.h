// The machine's own kernel behind the host: the user-mode layer's operations as Zw calls on an
// nt::Kernel, with C: (and every folder drive of machine.conf) served by the host-folder file
// system, the disks of machine.conf plugged in at boot, and drivers loaded from .sys images on C:.
#pragma once

#include "host/common/MachineConfig.h"
#include "host/kernel/KernelServices.h"
#include "host/registry/MountedDevices.h"
#include "machine/DosDeviceLinks.h"
#include "machine/DriverImages.h"
#include "nt/Kernel.h"
#include "nt/ob/HandleTable.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace machine {

class MachineKernel final : public host::KernelServices {
public:
    MachineKernel(host::MachineLayout layout, host::MachineConfig config,
                  const std::vector<host::RememberedLetter> &letters);
    ~MachineKernel() override;

    KORV_KERNEL_SERVICES_OVERRIDES

private:
    // The kernel's handle behind one of ours; 0 when the handle is not one this kernel gave out.
    HANDLE kernel_handle(host::KernelHandle handle);
    host::NtResult<ULONG> transfer(host::KernelHandle handle, LONGLONG offset, void *buffer, ULONG length, bool read);
    host::ControlResult control(host::KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                ULONG output_length, bool file_system);
    NTSTATUS set_information(host::KernelHandle handle, void *data, ULONG length, FILE_INFORMATION_CLASS type);
    // A record of variable length that `query` has the kernel write, as far as `output_length`.
    using RecordQuery = std::function<NTSTATUS(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG)>;
    host::ControlResult variable_record(host::KernelHandle handle, ULONG output_length, const RecordQuery &query);
    void remember_letters(const std::vector<host::RememberedLetter> &letters);
    void plug_configured_disks();
    void attach_folder_drives();
    NTSTATUS load_driver_from_volume(std::u16string_view driver_name, std::u16string_view image_path);

    host::MachineLayout layout_;
    host::MachineConfig config_;
    // The images outlive the kernel: a driver that cannot be unloaded is torn down with the
    // kernel, and its code must still be there for that.
    DriverImages drivers_;
    nt::Kernel kernel_;
    DosDeviceLinks links_;
    std::mutex handles_lock_;
    std::map<host::KernelHandle, nt::ob::UniqueHandle> handles_;
    host::KernelHandle next_handle_ = 1;
};

} // namespace machine
