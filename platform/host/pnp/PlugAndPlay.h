// The machine's plug and play: a kernel whose disks, as they are plugged in and pulled out, get
// the device interfaces programs open them by and the registry values Windows keeps for present
// devices (their SYSTEM\CurrentControlSet\Enum keys, SYSTEM\MountedDevices for their letters).
// Every other request goes to the kernel below unchanged. Enum keys of devices no longer present,
// left by a machine that was stopped with them plugged in, go at the start; the letters of
// volumes that went stay remembered.
#pragma once

#include "host/pnp/DeviceTree.h"
#include "host/kernel/KernelServices.h"
#include "host/registry/RegistryControl.h"

#include <map>
#include <mutex>
#include <set>

namespace host {

class PlugAndPlay final : public KernelServices {
public:
    PlugAndPlay(KernelServices &kernel, RegistryControl &registry);

    NtResult<OpenedFile> create_file(const CreateFileRequest &request) override { return kernel_.create_file(request); }
    NTSTATUS close(KernelHandle handle) override { return kernel_.close(handle); }
    NtResult<ULONG> read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into) override
    {
        return kernel_.read(handle, offset, into);
    }
    NtResult<ULONG> write(KernelHandle handle, LONGLONG offset, std::span<const std::byte> from) override
    {
        return kernel_.write(handle, offset, from);
    }
    NTSTATUS flush(KernelHandle handle) override { return kernel_.flush(handle); }
    ControlResult device_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                 ULONG output_length) override
    {
        return kernel_.device_control(handle, code, input, output_length);
    }
    ControlResult file_system_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                      ULONG output_length) override
    {
        return kernel_.file_system_control(handle, code, input, output_length);
    }
    NtResult<BasicInformation> query_basic_information(KernelHandle handle) override
    {
        return kernel_.query_basic_information(handle);
    }
    NTSTATUS set_basic_information(KernelHandle handle, const BasicInformation &information) override
    {
        return kernel_.set_basic_information(handle, information);
    }
    NtResult<StandardInformation> query_standard_information(KernelHandle handle) override
    {
        return kernel_.query_standard_information(handle);
    }
    NTSTATUS set_end_of_file(KernelHandle handle, LONGLONG end_of_file) override
    {
        return kernel_.set_end_of_file(handle, end_of_file);
    }
    NTSTATUS set_delete_on_close(KernelHandle handle, bool delete_file) override
    {
        return kernel_.set_delete_on_close(handle, delete_file);
    }
    NTSTATUS rename(KernelHandle handle, std::u16string_view new_path, bool replace_existing) override
    {
        return kernel_.rename(handle, new_path, replace_existing);
    }
    NtResult<std::vector<DirectoryEntry>> query_directory(KernelHandle handle, std::u16string_view pattern,
                                                          bool restart_scan) override
    {
        return kernel_.query_directory(handle, pattern, restart_scan);
    }
    ControlResult query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type, ULONG output_length) override
    {
        return kernel_.query_volume_information(handle, type, output_length);
    }
    NTSTATUS set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                    std::span<const std::byte> record) override
    {
        return kernel_.set_volume_information(handle, type, record);
    }
    ControlResult query_information(KernelHandle handle, FILE_INFORMATION_CLASS type, ULONG output_length) override
    {
        return kernel_.query_information(handle, type, output_length);
    }
    NtResult<std::vector<std::byte>> query_security(KernelHandle handle, SECURITY_INFORMATION information) override
    {
        return kernel_.query_security(handle, information);
    }
    NTSTATUS set_security(KernelHandle handle, SECURITY_INFORMATION information,
                          std::span<const std::byte> descriptor) override
    {
        return kernel_.set_security(handle, information, descriptor);
    }
    NTSTATUS define_dos_device(std::u16string_view name, std::u16string_view target) override
    {
        return kernel_.define_dos_device(name, target);
    }
    NTSTATUS remove_dos_device(std::u16string_view name, const std::u16string *exact_target) override
    {
        return kernel_.remove_dos_device(name, exact_target);
    }
    NtResult<std::vector<std::u16string>> query_dos_device(std::u16string_view name) override
    {
        return kernel_.query_dos_device(name);
    }
    NtResult<std::vector<std::u16string>> list_dos_devices() override { return kernel_.list_dos_devices(); }
    std::vector<DriveLetter> list_drives() override { return kernel_.list_drives(); }
    NTSTATUS load_driver(std::u16string_view driver_name, std::u16string_view image_path) override
    {
        return kernel_.load_driver(driver_name, image_path);
    }
    NTSTATUS unload_driver(std::u16string_view driver_name) override { return kernel_.unload_driver(driver_name); }
    NtResult<ULONG> attach_disk(const std::string &image_path, const DiskOptions &options) override;
    NTSTATUS detach_disk(ULONG number, bool floppy) override;
    std::vector<AttachedDisk> list_disks() override { return kernel_.list_disks(); }
    NtResult<std::unique_ptr<DriveWatch>> watch_drives(DriveChangeListener listener) override
    {
        return kernel_.watch_drives(std::move(listener));
    }
    void shutdown() override { kernel_.shutdown(); }

private:
    struct Present {
        std::map<std::u16string, std::u16string> links; // interface link -> kernel device
        std::set<std::string> enum_keys;                // instance ids
        std::map<std::string, std::vector<std::byte>> mounted; // "\DosDevices\X:" -> id
    };

    // Brings interfaces and registry in step with the devices present now. Called with lock_ held.
    void follow_devices();
    Present present_now();
    void update_links(const Present &now);
    void update_enum_keys(const Present &now, const DeviceTree &tree);
    void update_mounted_devices(const Present &now);
    void prune_stale_values();

    KernelServices &kernel_;
    RegistryControl &registry_;
    // Taken before any of the kernel's own locks; plug and unplug go one at a time.
    std::mutex lock_;
    Present present_;
};

} // namespace host
