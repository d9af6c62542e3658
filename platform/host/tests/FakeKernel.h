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

    KORV_KERNEL_SERVICES_OVERRIDES

private:
    struct Target;
    struct Open;
    struct Loaded;
    class Watch;

    NtResult<Target> resolve(std::u16string path, int depth) const;
    NtResult<std::shared_ptr<Open>> find(KernelHandle handle) const;
    // The open file a read or write goes to, if it has `rights`; the transfer runs outside lock_.
    NtResult<std::shared_ptr<Open>> transfer_target(KernelHandle handle, ACCESS_MASK rights) const;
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
