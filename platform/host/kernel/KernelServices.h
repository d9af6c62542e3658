// What the kernel of a machine offers the user-mode layer: the operations behind the kernel32
// file, device and link calls, the service manager's driver loading, and the machine's disks.
// The kernel host serves it to other processes over its socket; a test process may hold one
// directly. Paths are NT paths ("\??\C:\dir\f.qvd", "\Device\Harddisk1\Partition0") in UTF-16;
// every result carries the kernel's own NTSTATUS, warnings included.
#pragma once

#include "base/Result.h"
#include "host/broadcasts/DriveChanges.h"

#include <ntddk.h>
#include <ntdef.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

template <typename T>
using NtResult = platform::Result<T, NTSTATUS>;

// A kernel handle to an open file, directory, volume or device. Zero never names an object.
using KernelHandle = std::uint64_t;

struct CreateFileRequest {
    std::u16string path;
    ACCESS_MASK desired_access = 0;
    ULONG file_attributes = 0;
    ULONG share_access = 0;  // FILE_SHARE_*
    ULONG disposition = 0;   // FILE_OPEN, FILE_CREATE, ...
    ULONG create_options = 0; // FILE_DIRECTORY_FILE, FILE_NON_DIRECTORY_FILE, ...
};

struct OpenedFile {
    KernelHandle handle = 0;
    ULONG information = 0; // FILE_OPENED, FILE_CREATED, FILE_OVERWRITTEN, ...
};

// The answer of a control request. A warning status (STATUS_BUFFER_OVERFLOW) still carries the
// bytes the driver returned; an error status carries none.
struct ControlResult {
    NTSTATUS status = STATUS_SUCCESS;
    std::vector<std::byte> output;
};

// The fields of FILE_BASIC_INFORMATION and FILE_STANDARD_INFORMATION; times are 100-ns ticks
// since 1601. A zero time in a set request leaves that time unchanged, as on Windows.
struct BasicInformation {
    LONGLONG creation_time = 0;
    LONGLONG last_access_time = 0;
    LONGLONG last_write_time = 0;
    LONGLONG change_time = 0;
    ULONG file_attributes = 0;
};

struct StandardInformation {
    LONGLONG allocation_size = 0;
    LONGLONG end_of_file = 0;
    ULONG number_of_links = 1;
    bool delete_pending = false;
    bool directory = false;
};

// One entry of FileBothDirectoryInformation.
struct DirectoryEntry {
    std::u16string name;
    std::u16string short_name;
    LONGLONG creation_time = 0;
    LONGLONG last_access_time = 0;
    LONGLONG last_write_time = 0;
    LONGLONG change_time = 0;
    LONGLONG end_of_file = 0;
    LONGLONG allocation_size = 0;
    ULONG file_attributes = 0;
};

// The next entries of a directory scan. `complete` says the scan reached its end with them, so
// that the caller need not ask again only to hear STATUS_NO_MORE_FILES.
struct DirectoryListing {
    std::vector<DirectoryEntry> entries;
    bool complete = false;
};

// Drive types are numbered as GetDriveType answers them.
enum class DriveType : ULONG {
    unknown = 0,
    no_root = 1,
    removable = 2,
    fixed = 3,
    remote = 4,
    cdrom = 5,
    ramdisk = 6,
};

struct DriveLetter {
    char16_t letter = u'C';
    DriveType type = DriveType::unknown;
};

// A floppy is always removable media; it is \Device\FloppyN and gets A: or B:. The disk's
// vendor, product and serial number (ANSI) are what its storage descriptor and device ids
// report; an empty one takes the disk class's own.
struct DiskOptions {
    bool removable = false;
    bool floppy = false;
    std::string vendor{};
    std::string product{};
    std::string serial{};
};

struct AttachedDisk {
    ULONG number = 0;       // \Device\HarddiskN, or \Device\FloppyN for a floppy
    std::string image_path; // the Linux file behind it
    bool removable = false;
    bool floppy = false;
};

class KernelServices {
public:
    virtual ~KernelServices() = default;

    // Files, directories, volumes and devices.
    virtual NtResult<OpenedFile> create_file(const CreateFileRequest &request) = 0;
    virtual NTSTATUS close(KernelHandle handle) = 0;
    // Reads at `offset`; fewer bytes at the end of a file, STATUS_END_OF_FILE at or past it.
    virtual NtResult<ULONG> read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into) = 0;
    virtual NtResult<ULONG> write(KernelHandle handle, LONGLONG offset, std::span<const std::byte> from) = 0;
    virtual NTSTATUS flush(KernelHandle handle) = 0;
    virtual ControlResult device_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                         ULONG output_length) = 0;
    virtual ControlResult file_system_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                              ULONG output_length) = 0;
    virtual NtResult<BasicInformation> query_basic_information(KernelHandle handle) = 0;
    virtual NTSTATUS set_basic_information(KernelHandle handle, const BasicInformation &information) = 0;
    virtual NtResult<StandardInformation> query_standard_information(KernelHandle handle) = 0;
    // FileEndOfFileInformation: the file ends at `end_of_file`; what it gains reads as zeros.
    virtual NTSTATUS set_end_of_file(KernelHandle handle, LONGLONG end_of_file) = 0;
    // FileDispositionInformation: the file goes when its last handle closes.
    virtual NTSTATUS set_delete_on_close(KernelHandle handle, bool delete_file) = 0;
    // FileRenameInformation with a full NT target path.
    virtual NTSTATUS rename(KernelHandle handle, std::u16string_view new_path, bool replace_existing) = 0;
    // The next entries of an open directory that match `pattern` (wildcards * and ?, case-insensitive).
    // STATUS_NO_SUCH_FILE when a fresh scan matches nothing, STATUS_NO_MORE_FILES once a scan is used up.
    virtual NtResult<DirectoryListing> query_directory(KernelHandle handle, std::u16string_view pattern,
                                                       bool restart_scan) = 0;
    // The FILE_FS_* record of one class for the volume the handle is open on, as the file system
    // writes it; at most `output_length` bytes.
    virtual ControlResult query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                                   ULONG output_length) = 0;
    // Sets what one FILE_FS_* record names (FileFsLabelInformation: the volume label).
    virtual NTSTATUS set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                            std::span<const std::byte> record) = 0;
    // A file's record of one class whose length varies (FileStreamInformation), as the file system
    // writes it; at most `output_length` bytes, STATUS_BUFFER_OVERFLOW with what fit.
    virtual ControlResult query_information(KernelHandle handle, FILE_INFORMATION_CLASS type,
                                            ULONG output_length) = 0;
    // The self-relative security descriptor of the parts `information` names
    // (OWNER_/GROUP_/DACL_/SACL_SECURITY_INFORMATION), whole however long it is.
    virtual NtResult<std::vector<std::byte>> query_security(KernelHandle handle, SECURITY_INFORMATION information) = 0;
    // Sets the parts `information` names from a self-relative descriptor; the others stay.
    virtual NTSTATUS set_security(KernelHandle handle, SECURITY_INFORMATION information,
                                  std::span<const std::byte> descriptor) = 0;

    // DOS device names: `name` is the bare name ("X:", "Korvdrv"), targets are raw NT paths.
    // A name keeps a stack of targets; the newest one is the one in use.
    virtual NTSTATUS define_dos_device(std::u16string_view name, std::u16string_view target) = 0;
    // Removes the newest definition, or with `exact_target` the newest one equal to it.
    virtual NTSTATUS remove_dos_device(std::u16string_view name, const std::u16string *exact_target) = 0;
    // The targets of one name, newest first.
    virtual NtResult<std::vector<std::u16string>> query_dos_device(std::u16string_view name) = 0;
    virtual NtResult<std::vector<std::u16string>> list_dos_devices() = 0;
    virtual std::vector<DriveLetter> list_drives() = 0;

    // Drivers: `driver_name` is the driver object's name ("\Driver\Korvdrv"), `image_path` the NT
    // path of the .sys, a shared object exporting DriverEntry.
    virtual NTSTATUS load_driver(std::u16string_view driver_name, std::u16string_view image_path) = 0;
    virtual NTSTATUS unload_driver(std::u16string_view driver_name) = 0;

    // Disks: an image file becomes \Device\HarddiskN, or \Device\FloppyN; the number is N.
    // Hard disks and floppies are numbered apart, so a number names a disk only with its kind.
    virtual NtResult<ULONG> attach_disk(const std::string &image_path, const DiskOptions &options) = 0;
    virtual NTSTATUS detach_disk(ULONG number, bool floppy) = 0;
    virtual std::vector<AttachedDisk> list_disks() = 0;

    // Tells `listener` of every drive letter the mount manager gives or takes from now on, for as
    // long as the watch lives.
    virtual NtResult<std::unique_ptr<DriveWatch>> watch_drives(DriveChangeListener listener) = 0;

    // Sends the shutdown notification and unloads the drivers; the host exits after it.
    virtual void shutdown() = 0;
};

} // namespace host

// Declares every call above as an override, for a class that serves them all itself (the remote
// kernel, the machine's kernel, the tests' fake); what each call does is said above.
#define KORV_KERNEL_SERVICES_OVERRIDES                                                                                \
    ::host::NtResult<::host::OpenedFile> create_file(const ::host::CreateFileRequest &request) override;              \
    NTSTATUS close(::host::KernelHandle handle) override;                                                             \
    ::host::NtResult<ULONG> read(::host::KernelHandle handle, LONGLONG offset, std::span<std::byte> into) override;   \
    ::host::NtResult<ULONG> write(::host::KernelHandle handle, LONGLONG offset,                                       \
                                  std::span<const std::byte> from) override;                                          \
    NTSTATUS flush(::host::KernelHandle handle) override;                                                             \
    ::host::ControlResult device_control(::host::KernelHandle handle, ULONG code, std::span<const std::byte> input,   \
                                         ULONG output_length) override;                                               \
    ::host::ControlResult file_system_control(::host::KernelHandle handle, ULONG code,                                \
                                              std::span<const std::byte> input, ULONG output_length) override;        \
    ::host::NtResult<::host::BasicInformation> query_basic_information(::host::KernelHandle handle) override;         \
    NTSTATUS set_basic_information(::host::KernelHandle handle,                                                       \
                                   const ::host::BasicInformation &information) override;                             \
    ::host::NtResult<::host::StandardInformation> query_standard_information(::host::KernelHandle handle) override;   \
    NTSTATUS set_end_of_file(::host::KernelHandle handle, LONGLONG end_of_file) override;                             \
    NTSTATUS set_delete_on_close(::host::KernelHandle handle, bool delete_file) override;                             \
    NTSTATUS rename(::host::KernelHandle handle, std::u16string_view new_path, bool replace_existing) override;       \
    ::host::NtResult<::host::DirectoryListing> query_directory(::host::KernelHandle handle,                           \
                                                               std::u16string_view pattern,                           \
                                                               bool restart_scan) override;                           \
    ::host::ControlResult query_volume_information(::host::KernelHandle handle, FS_INFORMATION_CLASS type,            \
                                                   ULONG output_length) override;                                     \
    NTSTATUS set_volume_information(::host::KernelHandle handle, FS_INFORMATION_CLASS type,                           \
                                    std::span<const std::byte> record) override;                                      \
    ::host::ControlResult query_information(::host::KernelHandle handle, FILE_INFORMATION_CLASS type,                 \
                                            ULONG output_length) override;                                            \
    ::host::NtResult<std::vector<std::byte>> query_security(::host::KernelHandle handle,                              \
                                                            SECURITY_INFORMATION information) override;               \
    NTSTATUS set_security(::host::KernelHandle handle, SECURITY_INFORMATION information,                              \
                          std::span<const std::byte> descriptor) override;                                            \
    NTSTATUS define_dos_device(std::u16string_view name, std::u16string_view target) override;                        \
    NTSTATUS remove_dos_device(std::u16string_view name, const std::u16string *exact_target) override;                \
    ::host::NtResult<std::vector<std::u16string>> query_dos_device(std::u16string_view name) override;                \
    ::host::NtResult<std::vector<std::u16string>> list_dos_devices() override;                                        \
    std::vector<::host::DriveLetter> list_drives() override;                                                          \
    NTSTATUS load_driver(std::u16string_view driver_name, std::u16string_view image_path) override;                   \
    NTSTATUS unload_driver(std::u16string_view driver_name) override;                                                 \
    ::host::NtResult<ULONG> attach_disk(const std::string &image_path, const ::host::DiskOptions &options) override;  \
    NTSTATUS detach_disk(ULONG number, bool floppy) override;                                                         \
    std::vector<::host::AttachedDisk> list_disks() override;                                                          \
    ::host::NtResult<std::unique_ptr<::host::DriveWatch>> watch_drives(                                               \
        ::host::DriveChangeListener listener) override;                                                               \
    void shutdown() override;
