// The client end of the kernel host's protocol: the kernel and the service manager of a machine
// as a program sees them through the host's socket. Calls from several threads take turns on the
// one connection; once it breaks, every call fails with connection_lost_status. Reads and writes
// go through the connection's shared-memory lane when the host offers one.
#pragma once

#include "base/Wipe.h"
#include "host/Broadcasts.h"
#include "host/Channel.h"
#include "host/KernelServices.h"
#include "host/Protocol.h"
#include "host/RegistryControl.h"
#include "host/ServiceControl.h"
#include "host/UniqueFd.h"

#include <mutex>

namespace host {

// What a call answers once the host has gone away.
constexpr NTSTATUS connection_lost_status = STATUS_DEVICE_NOT_CONNECTED;

class RemoteKernel final : public KernelServices,
                           public ServiceControl,
                           public RegistryControl,
                           public BroadcastControl {
public:
    explicit RemoteKernel(UniqueFd connection);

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
    DWORD send_device_broadcast(const DeviceBroadcast &broadcast) override;
    DWORD notify_shell_change(const ShellChange &change) override;
    NtResult<std::unique_ptr<DriveWatch>> watch_broadcasts(BroadcastListener listener) override;
    void shutdown() override;

    WinResult<ServiceHandle> open_manager(DWORD desired_access) override;
    WinResult<ServiceHandle> create_service(ServiceHandle manager, const ServiceConfig &config,
                                            DWORD desired_access) override;
    WinResult<ServiceHandle> open_service(ServiceHandle manager, std::string_view name,
                                          DWORD desired_access) override;
    WinResult<ServiceState> start_service(ServiceHandle service) override;
    WinResult<ServiceState> control_service(ServiceHandle service, DWORD control) override;
    WinResult<ServiceState> query_status(ServiceHandle service) override;
    DWORD delete_service(ServiceHandle service) override;
    DWORD close_handle(ServiceHandle handle) override;

    WinResult<RegistryHandle> open_key(RegistryHandle parent, std::string_view path, DWORD access) override;
    WinResult<CreatedKey> create_key(RegistryHandle parent, std::string_view path, DWORD options,
                                     DWORD access) override;
    WinResult<RegistryValue> query_value(RegistryHandle key, std::string_view name) override;
    DWORD set_value(RegistryHandle key, std::string_view name, DWORD type, std::span<const std::byte> data) override;
    DWORD delete_value(RegistryHandle key, std::string_view name) override;
    DWORD delete_key(RegistryHandle parent, std::string_view path) override;
    WinResult<SubkeyEntry> enum_key(RegistryHandle key, DWORD index) override;
    WinResult<NamedValue> enum_value(RegistryHandle key, DWORD index) override;
    DWORD close_key(RegistryHandle key) override;

    // Waits until the host closes the connection: after shutdown(), the host is gone when it returns.
    void wait_for_disconnect();

private:
    struct Reply {
        // The record is packed; aligned here its fields can be used as plain integers.
        alignas(std::uint32_t) wire::ReplyHead head{};
        bool received = false;
        base::WipedBytes payload; // the answer may be a secret, such as a registry value
    };

    void open_channel();
    Reply call(wire::Request request);
    // A request whose reply is a status and a value with a descriptor passed along.
    Reply call_for_descriptor(const wire::Request &request, UniqueFd &descriptor);
    // Both run with lock_ held.
    Reply call_on_socket(const wire::Request &request, std::span<std::byte> data);
    Reply call_on_channel(const wire::Request &request, std::span<std::byte> data);
    // A read lands in the caller's buffer without an intermediate copy.
    Reply call_into(const wire::Request &request, std::span<std::byte> data);
    ControlResult control(wire::Op op, KernelHandle handle, ULONG code, std::span<const std::byte> input,
                          ULONG output_length);
    NtResult<std::vector<std::u16string>> text_list(wire::Request request);
    WinResult<ServiceState> service_state(wire::Request request);
    WinResult<ServiceHandle> service_handle(wire::Request request);
    // A registry reply whose status is a Win32 error; the error of a lost host otherwise.
    WinResult<Reply> registry_call(wire::Request request);
    DWORD registry_error(wire::Request request);

    std::mutex lock_;
    UniqueFd connection_;
    Channel channel_;
    std::uint32_t sequence_ = 0;
    std::uint32_t lane_sequence_ = 0;
};

} // namespace host
