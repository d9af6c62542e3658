/*
 * Starts the machine, keeps the table of its open files and shuts it down. create_file has the
 * kernel open a file and stores the kernel's handle in handles_ under a number of its own. The
 * file calls turn that number back into the handle through kernel_handle, until close or shutdown
 * takes it out of the table. handles_lock_ guards the table, and is not held while create_file
 * opens or close closes a file.
 */
#include "machine/MachineKernel.h"

#include "base/PrivateFiles.h"
#include "host/common/Utf16.h"
#include "host/server/MachineKernel.h"
#include "machine/NtName.h"
#include "nt/drivers/mountmgr/MountManager.h"
#include "nt/fs/hostfs/HostFolder.h"

#include <cstdio>

namespace machine {
namespace {

namespace fs = std::filesystem;
namespace hostfs = nt::fs::hostfs;

// Programs open files for synchronous I/O unless they ask for overlapped I/O, which this
// machine's kernel calls never need: every request names its offset and is waited for.
constexpr ULONG synchronous_options = FILE_SYNCHRONOUS_IO_NONALERT;

} // namespace

MachineKernel::MachineKernel(host::MachineLayout layout, host::MachineConfig config,
                             const std::vector<host::RememberedLetter> &letters)
    : layout_(std::move(layout)), config_(std::move(config))
{
    attach_folder_drives();
    // The mount manager is told the old letters before the configured disks are plugged in, so
    // that it knows them when the disks arrive.
    remember_letters(letters);
    plug_configured_disks();
}

void MachineKernel::remember_letters(const std::vector<host::RememberedLetter> &letters)
{
    std::vector<nt::drivers::mountmgr::RememberedLetter> remembered;
    for (const host::RememberedLetter &letter : letters) {
        auto *bytes = reinterpret_cast<const unsigned char *>(letter.unique_id.data());
        // The id is copied as bytes with its length, so zeros inside it are kept.
        remembered.push_back({static_cast<char16_t>(letter.letter), {bytes, bytes + letter.unique_id.size()}});
    }
    nt::drivers::mountmgr::remember_letters(remembered);
}

MachineKernel::~MachineKernel()
{
    // The handles go before the kernel they belong to.
    std::lock_guard guard(handles_lock_);
    handles_.clear();
}

void MachineKernel::attach_folder_drives()
{
    platform::make_private_folders(layout_.system_drive());
    for (const host::DriveConfig &drive : config_.drives) {
        // C: is always the layout's system drive, whatever folder its entry names. load_driver
        // makes the same choice, and the two must agree or images would be sought in the wrong
        // folder.
        fs::path folder = drive.letter == 'C' ? layout_.system_drive() : layout_.root / drive.folder;
        auto attached = hostfs::attach_folder(static_cast<char16_t>(drive.letter), folder, hostfs::AttributeStore::probe,
                                              host::utf16_of(drive.label));
        // A drive whose folder is missing is no drive; the machine still boots without it.
        if (!attached)
            std::fprintf(stderr, "machine kernel: no drive %c: for %s (status 0x%08X)\n", drive.letter,
                         folder.c_str(), static_cast<unsigned>(attached.error()));
    }
}

HANDLE MachineKernel::kernel_handle(host::KernelHandle handle)
{
    std::lock_guard guard(handles_lock_);
    auto found = handles_.find(handle);
    // The table still owns the handle that is returned; callers must not close it, and must check
    // for null.
    return found == handles_.end() ? nullptr : found->second.get();
}

host::NtResult<host::OpenedFile> MachineKernel::create_file(const host::CreateFileRequest &request)
{
    if (request.path.empty() || !NtName::fits(request.path))
        return platform::fail(STATUS_OBJECT_NAME_INVALID);
    NtName name(request.path);
    nt::ob::UniqueHandle opened;
    IO_STATUS_BLOCK status_block{};
    // SYNCHRONIZE is added because NT refuses a synchronous open without it.
    NTSTATUS status = ZwCreateFile(opened.put(), request.desired_access | SYNCHRONIZE, name.attributes(), &status_block,
                                   nullptr, request.file_attributes, request.share_access, request.disposition,
                                   request.create_options | synchronous_options, nullptr, 0);
    if (!NT_SUCCESS(status))
        return platform::fail(status);
    std::lock_guard guard(handles_lock_);
    // Numbers count up from 1 and are not handed back: after 1 is closed the next open gets 2, so
    // a stale 1 finds nothing.
    host::KernelHandle handle = next_handle_++;
    handles_.emplace(handle, std::move(opened));
    // Information tells what the open did, for example FILE_OPENED (1) or FILE_CREATED (2).
    return host::OpenedFile{handle, static_cast<ULONG>(status_block.Information)};
}

NTSTATUS MachineKernel::close(host::KernelHandle handle)
{
    nt::ob::UniqueHandle closing;
    {
        std::lock_guard guard(handles_lock_);
        auto found = handles_.find(handle);
        if (found == handles_.end())
            return STATUS_INVALID_HANDLE;
        // Moved out and erased under one lock, so of two closes of the same number only one finds
        // it and the other gets STATUS_INVALID_HANDLE.
        closing = std::move(found->second);
        handles_.erase(found);
    }
    // Closed outside the lock: the last close may run a file system's cleanup, and a deletion.
    closing.reset();
    return STATUS_SUCCESS;
}

void MachineKernel::shutdown()
{
    kernel_.shutdown();
    {
        std::lock_guard guard(handles_lock_);
        // Handles go before the drivers, because closing a file can still call into the driver
        // that serves it.
        handles_.clear();
    }
    drivers_.unload_all(kernel_);
}

} // namespace machine

namespace host {

std::unique_ptr<KernelServices> make_machine_kernel(const MachineLayout &layout, const MachineConfig &config,
                                                    const std::vector<RememberedLetter> &letters)
{
    // The constructor takes layout and config by value, so the machine keeps copies and the
    // caller's own need not outlive this call.
    return std::make_unique<machine::MachineKernel>(layout, config, letters);
}

} // namespace host
