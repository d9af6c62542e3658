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

#include <map>
#include <memory>
#include <mutex>

namespace machine {

class MachineKernel final : public host::KernelServices {
public:
    MachineKernel(host::MachineLayout layout, host::MachineConfig config,
                  const std::vector<host::RememberedLetter> &letters);
    ~MachineKernel() override;

    host::NtResult<host::OpenedFile> create_file(const host::CreateFileRequest &request) override;
    NTSTATUS close(host::KernelHandle handle) override;
    host::NtResult<ULONG> read(host::KernelHandle handle, LONGLONG offset, std::span<std::byte> into) override;
    host::NtResult<ULONG> write(host::KernelHandle handle, LONGLONG offset, std::span<const std::byte> from) override;
    NTSTATUS flush(host::KernelHandle handle) override;
    host::ControlResult device_control(host::KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                       ULONG output_length) override;
    host::ControlResult file_system_control(host::KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                            ULONG output_length) override;
    host::NtResult<host::BasicInformation> query_basic_information(host::KernelHandle handle) override;
    NTSTATUS set_basic_information(host::KernelHandle handle, const host::BasicInformation &information) override;
    host::NtResult<host::StandardInformation> query_standard_information(host::KernelHandle handle) override;
    NTSTATUS set_end_of_file(host::KernelHandle handle, LONGLONG end_of_file) override;
    NTSTATUS set_delete_on_close(host::KernelHandle handle, bool delete_file) override;
    NTSTATUS rename(host::KernelHandle handle, std::u16string_view new_path, bool replace_existing) override;
    host::NtResult<std::vector<host::DirectoryEntry>> query_directory(host::KernelHandle handle,
                                                                      std::u16string_view pattern,
                                                                      bool restart_scan) override;
    host::ControlResult query_volume_information(host::KernelHandle handle, FS_INFORMATION_CLASS type,
                                                 ULONG output_length) override;
    NTSTATUS set_volume_information(host::KernelHandle handle, FS_INFORMATION_CLASS type,
                                    std::span<const std::byte> record) override;
    NTSTATUS define_dos_device(std::u16string_view name, std::u16string_view target) override;
    NTSTATUS remove_dos_device(std::u16string_view name, const std::u16string *exact_target) override;
    host::NtResult<std::vector<std::u16string>> query_dos_device(std::u16string_view name) override;
    host::NtResult<std::vector<std::u16string>> list_dos_devices() override;
    std::vector<host::DriveLetter> list_drives() override;
    NTSTATUS load_driver(std::u16string_view driver_name, std::u16string_view image_path) override;
    NTSTATUS unload_driver(std::u16string_view driver_name) override;
    host::NtResult<ULONG> attach_disk(const std::string &image_path, const host::DiskOptions &options) override;
    NTSTATUS detach_disk(ULONG number, bool floppy) override;
    std::vector<host::AttachedDisk> list_disks() override;
    host::NtResult<std::unique_ptr<host::DriveWatch>> watch_drives(host::DriveChangeListener listener) override;
    void shutdown() override;
    host::ControlResult query_information(host::KernelHandle handle, FILE_INFORMATION_CLASS type,
                                          ULONG output_length) override;
    host::NtResult<std::vector<std::byte>> query_security(host::KernelHandle handle,
                                                          SECURITY_INFORMATION information) override;
    NTSTATUS set_security(host::KernelHandle handle, SECURITY_INFORMATION information,
                          std::span<const std::byte> descriptor) override;

private:
    // The kernel's handle behind one of ours; 0 when the handle is not one this kernel gave out.
    HANDLE kernel_handle(host::KernelHandle handle);
    host::ControlResult control(host::KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                ULONG output_length, bool file_system);
    NTSTATUS set_information(host::KernelHandle handle, void *data, ULONG length, FILE_INFORMATION_CLASS type);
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
