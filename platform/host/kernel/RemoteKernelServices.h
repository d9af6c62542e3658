// The machine's kernel as a program sees it through the host: KernelServices over the kernel's
// proxy. Reads and writes larger than one request carries are split here.
#pragma once

#include "host/kernel/KernelProxy.h"

namespace host {

class RemoteKernelServices : public KernelServices {
public:
    explicit RemoteKernelServices(client::Connection &connection) : connection_(connection), proxy_(connection) {}

    NtResult<OpenedFile> create_file(const CreateFileRequest &request) override;
    NTSTATUS close(KernelHandle handle) override;
    NtResult<ULONG> read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into) override;
    NtResult<ULONG> write(KernelHandle handle, LONGLONG offset, std::span<const std::byte> from) override;
    NTSTATUS flush(KernelHandle handle) override;
    ControlResult query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                           ULONG output_length) override;
    NTSTATUS set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                    std::span<const std::byte> record) override;
    ControlResult device_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                 ULONG output_length) override;
    ControlResult file_system_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                      ULONG output_length) override;
    NtResult<BasicInformation> query_basic_information(KernelHandle handle) override;
    NTSTATUS set_basic_information(KernelHandle handle, const BasicInformation &information) override;
    NtResult<StandardInformation> query_standard_information(KernelHandle handle) override;
    NTSTATUS set_end_of_file(KernelHandle handle, LONGLONG end_of_file) override;
    NTSTATUS set_delete_on_close(KernelHandle handle, bool delete_file) override;
    NTSTATUS rename(KernelHandle handle, std::u16string_view new_path, bool replace_existing) override;
    NtResult<std::vector<DirectoryEntry>> query_directory(KernelHandle handle, std::u16string_view pattern,
                                                          bool restart_scan) override;
    NTSTATUS define_dos_device(std::u16string_view name, std::u16string_view target) override;
    NTSTATUS remove_dos_device(std::u16string_view name, const std::u16string *exact_target) override;
    NtResult<std::vector<std::u16string>> query_dos_device(std::u16string_view name) override;
    NtResult<std::vector<std::u16string>> list_dos_devices() override;
    std::vector<DriveLetter> list_drives() override;
    NTSTATUS load_driver(std::u16string_view driver_name, std::u16string_view image_path) override;
    NTSTATUS unload_driver(std::u16string_view driver_name) override;
    NtResult<ULONG> attach_disk(const std::string &image_path, const DiskOptions &options) override;
    NTSTATUS detach_disk(ULONG number, bool floppy) override;
    std::vector<AttachedDisk> list_disks() override;
    // Drive changes come on a socket of their own, read by a thread of the watch.
    NtResult<std::unique_ptr<DriveWatch>> watch_drives(DriveChangeListener listener) override;
    void shutdown() override;
    ControlResult query_information(KernelHandle handle, FILE_INFORMATION_CLASS type, ULONG output_length) override;
    NtResult<std::vector<std::byte>> query_security(KernelHandle handle, SECURITY_INFORMATION information) override;
    NTSTATUS set_security(KernelHandle handle, SECURITY_INFORMATION information,
                          std::span<const std::byte> descriptor) override;

private:
    client::Connection &connection_;
    kernel::Proxy proxy_;
};

} // namespace host
