// A test double of the machine's kernel: drives are Linux folders, disks are image files, devices
// are functions a test registers, and drivers are only opened, never entered. It stands in for the
// real kernel behind the host until that is plugged in.
#pragma once

#include "host/kernel/KernelServices.h"
#include "host/common/MachineConfig.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace host::testing {

class FakeKernel final : public KernelServices {
public:
    using ControlHandler =
        std::function<ControlResult(ULONG code, std::span<const std::byte> input, ULONG output_length)>;

    FakeKernel(MachineLayout layout, MachineConfig config);
    ~FakeKernel() override;

    // A device at `nt_name` ("\Device\Echo") answering device controls with `handler`.
    void add_device(const std::u16string &nt_name, ControlHandler handler);
    std::size_t open_count() const;
    std::vector<std::u16string> loaded_drivers() const;
    bool is_shut_down() const;
    // The NT path of the latest create, whether it succeeded or not.
    std::u16string last_create_path() const;
    // Tells the drive watchers of a letter arriving or going, as the mount manager would.
    void announce_drive(const DriveChange &change);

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
    NtResult<std::unique_ptr<DriveWatch>> watch_drives(DriveChangeListener listener) override;
    void shutdown() override;
    ControlResult query_information(KernelHandle handle, FILE_INFORMATION_CLASS type, ULONG output_length) override;
    NtResult<std::vector<std::byte>> query_security(KernelHandle handle, SECURITY_INFORMATION information) override;
    NTSTATUS set_security(KernelHandle handle, SECURITY_INFORMATION information,
                          std::span<const std::byte> descriptor) override;

private:
    struct Target;
    struct Open;
    struct Loaded;
    class Watch;

    NtResult<Target> resolve(std::u16string path, int depth) const;
    NtResult<std::shared_ptr<Open>> find(KernelHandle handle) const;
    bool shares_with(const std::string &key, ACCESS_MASK access, ULONG share) const;

    MachineLayout layout_;
    MachineConfig config_;
    mutable std::mutex lock_;
    std::map<std::u16string, std::vector<std::u16string>> links_; // upper-cased name -> targets, newest last
    std::map<std::u16string, ControlHandler> devices_;             // upper-cased NT name
    std::map<KernelHandle, std::shared_ptr<Open>> opens_;
    // The attribute bits a Linux file cannot keep (hidden, system, archive), by Linux path.
    std::map<std::string, ULONG> kept_attributes_;
    std::map<std::u16string, std::unique_ptr<Loaded>> drivers_;
    std::vector<AttachedDisk> disks_;
    // The watchers' forwarders, kept apart from lock_ so that a listener may call the kernel.
    std::mutex watchers_lock_;
    std::map<unsigned, DriveChangeListener> watchers_;
    unsigned next_watcher_ = 1;
    std::u16string last_create_path_;
    KernelHandle next_handle_ = 1;
    ULONG next_disk_ = 1;
    ULONG next_floppy_ = 0;
    bool shut_down_ = false;
};

} // namespace host::testing
