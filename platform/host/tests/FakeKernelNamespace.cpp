// The kernel double's namespace of DOS devices and drive letters, its drivers, its disks and the
// drive changes it announces.
#include "FakeKernel.h"
#include "FakeKernelShared.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace host::testing {

namespace fs = std::filesystem;

// Keeps the names, drivers and disks of the double in memory, and tells watchers about drive
// changes. DOS names resolve first through links_, where each name holds a stack of targets, and
// then through the configured drives. Drive listings join both sources and consult disks_ to see
// what is removable. These tables are guarded by lock_, while the watchers have a lock of their
// own and are called with neither held by announce_drive.
NTSTATUS FakeKernel::define_dos_device(std::u16string_view name, std::u16string_view target)
{
    std::lock_guard guard(lock_);
    links_[upper(name)].push_back(std::u16string(target));
    return STATUS_SUCCESS;
}

NTSTATUS FakeKernel::remove_dos_device(std::u16string_view name, const std::u16string *exact_target)
{
    std::lock_guard guard(lock_);
    auto it = links_.find(upper(name));
    if (it == links_.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    auto &targets = it->second;
    // The search runs from the newest target back, and a null exact_target takes the newest. Names
    // are folded to upper case, but the target must match exactly.
    auto victim = exact_target ? std::find(targets.rbegin(), targets.rend(), *exact_target) : targets.rbegin();
    if (victim == targets.rend())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    // A reverse iterator's base lies one past its element, so it is advanced first. With three
    // targets and the newest chosen, this yields begin + 2, the last one.
    targets.erase(std::next(victim).base());
    // A name with no targets left must go: list_drives calls back() on the list, and
    // query_dos_device would find the empty entry instead of the configured drive.
    if (targets.empty())
        links_.erase(it);
    return STATUS_SUCCESS;
}

NtResult<std::vector<std::u16string>> FakeKernel::query_dos_device(std::u16string_view name)
{
    std::lock_guard guard(lock_);
    // Newest first, so the target in force leads. A defined name hides a configured drive of the
    // same letter.
    if (auto it = links_.find(upper(name)); it != links_.end())
        return std::vector<std::u16string>(it->second.rbegin(), it->second.rend());
    std::u16string folded = upper(name);
    if (folded.size() == 2 && folded[1] == u':')
        for (const DriveConfig &drive : config_.drives)
            if (drive.letter == folded[0])
                return std::vector<std::u16string>{u"\\Device\\HostFolder\\" + utf16_of(drive.folder)};
    return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
}

NtResult<std::vector<std::u16string>> FakeKernel::list_dos_devices()
{
    std::lock_guard guard(lock_);
    std::vector<std::u16string> names;
    for (const DriveConfig &drive : config_.drives)
        names.push_back(std::u16string{static_cast<char16_t>(drive.letter), u':'});
    for (const auto &[name, targets] : links_)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

std::vector<DriveLetter> FakeKernel::list_drives()
{
    std::lock_guard guard(lock_);
    std::vector<DriveLetter> drives;
    for (const DriveConfig &drive : config_.drives) {
        // A type that matches none of these words counts as fixed.
        DriveType type = drive.type == "removable" ? DriveType::removable
                         : drive.type == "cdrom"   ? DriveType::cdrom
                         : drive.type == "remote"  ? DriveType::remote
                         : drive.type == "ramdisk" ? DriveType::ramdisk
                                                   : DriveType::fixed;
        drives.push_back({static_cast<char16_t>(drive.letter), type});
    }
    // A letter defined as a DOS device is a drive too; it is removable when its disk is.
    for (const auto &link : links_) {
        const std::u16string &name = link.first;
        const std::vector<std::u16string> &targets = link.second;
        if (name.size() != 2 || name[1] != u':' || name[0] < u'A' || name[0] > u'Z')
            continue;
        // Only the newest target decides. For hard disk 1 it has to be
        // \Device\Harddisk1\Partition0, compared without case.
        bool removable = std::any_of(disks_.begin(), disks_.end(), [&](const AttachedDisk &disk) {
            return upper(targets.back()) ==
                   upper(disk_device_name(disk)) &&
                   disk.removable;
        });
        drives.push_back({name[0], removable ? DriveType::removable : DriveType::fixed});
    }
    std::sort(drives.begin(), drives.end(), [](const DriveLetter &a, const DriveLetter &b) { return a.letter < b.letter; });
    return drives;
}

NTSTATUS FakeKernel::load_driver(std::u16string_view driver_name, std::u16string_view image_path)
{
    std::lock_guard guard(lock_);
    std::u16string key = upper(driver_name);
    if (drivers_.count(key))
        return STATUS_IMAGE_ALREADY_LOADED;
    auto target = resolve(std::u16string(image_path), 0);
    if (!target)
        return target.error();
    if (target.value().kind != Target::Kind::file || !fs::is_regular_file(target.value().linux_path))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    // Loaded owns the library handle, so the return for a missing DriverEntry closes the library
    // again.
    auto loaded = std::make_unique<Loaded>();
    // RTLD_NOW makes unresolved symbols fail here instead of at first use, and RTLD_LOCAL keeps
    // one driver's symbols from resolving another's.
    loaded->library = dlopen(target.value().linux_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded->library)
        return STATUS_INVALID_IMAGE_FORMAT;
    if (!dlsym(loaded->library, "DriverEntry"))
        return STATUS_PROCEDURE_NOT_FOUND;
    drivers_.emplace(key, std::move(loaded));
    return STATUS_SUCCESS;
}

NTSTATUS FakeKernel::unload_driver(std::u16string_view driver_name)
{
    std::lock_guard guard(lock_);
    // Erasing the entry destroys its Loaded, which calls dlclose.
    return drivers_.erase(upper(driver_name)) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

NtResult<ULONG> FakeKernel::attach_disk(const std::string &image_path, const DiskOptions &options)
{
    std::lock_guard guard(lock_);
    // Tested first because fs::canonical throws for a path that does not exist.
    if (!fs::is_regular_file(image_path))
        return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
    // The canonical path lets the same image be recognised when it is named through a link or a
    // relative path.
    std::string canonical = fs::canonical(image_path).string();
    for (const AttachedDisk &disk : disks_)
        if (disk.image_path == canonical)
            return platform::fail(STATUS_OBJECT_NAME_COLLISION);
    // Floppies are numbered from 0 apart from hard disks, as the disk class numbers them.
    ULONG number = options.floppy ? next_floppy_++ : next_disk_++;
    disks_.push_back({number, canonical, options.removable || options.floppy, options.floppy});
    return number;
}

NTSTATUS FakeKernel::detach_disk(ULONG number, bool floppy)
{
    std::lock_guard guard(lock_);
    // The number alone is ambiguous, since floppy 1 and hard disk 1 can be attached together.
    auto it = std::find_if(disks_.begin(), disks_.end(),
                           [&](const AttachedDisk &d) { return d.number == number && d.floppy == floppy; });
    if (it == disks_.end())
        return STATUS_NO_SUCH_DEVICE;
    disks_.erase(it);
    return STATUS_SUCCESS;
}

std::vector<AttachedDisk> FakeKernel::list_disks()
{
    std::lock_guard guard(lock_);
    return disks_;
}

// The handle a caller holds while it wants drive changes; destroying it ends the registration. It
// refers back to the kernel, which must therefore outlive it.
class FakeKernel::Watch final : public DriveWatch {
public:
    Watch(FakeKernel &kernel, unsigned id, GuardedDriveListener guard) : kernel_(kernel), id_(id), guard_(std::move(guard)) {}
    ~Watch() override
    {
        // Erasing alone is not enough, because announce_drive may already have copied the
        // forwarder out of the map. The guard is closed before watchers_lock_ is taken, so closing
        // does not run under that lock.
        guard_.close();
        std::lock_guard guard(kernel_.watchers_lock_);
        kernel_.watchers_.erase(id_);
    }

private:
    FakeKernel &kernel_;
    unsigned id_;
    GuardedDriveListener guard_;
};

NtResult<std::unique_ptr<DriveWatch>> FakeKernel::watch_drives(DriveChangeListener listener)
{
    GuardedDriveListener guard(std::move(listener));
    std::lock_guard lock(watchers_lock_);
    unsigned id = next_watcher_++;
    // The map gets a forwarder, while the guard itself moves into the Watch that can close it.
    watchers_.emplace(id, guard.forwarder());
    return std::unique_ptr<DriveWatch>(std::make_unique<Watch>(*this, id, std::move(guard)));
}

void FakeKernel::announce_drive(const DriveChange &change)
{
    // Listeners are copied under the lock and called after it is released. One that adds or drops
    // a watch would otherwise lock the same mutex twice.
    std::vector<DriveChangeListener> listeners;
    {
        std::lock_guard guard(watchers_lock_);
        for (const auto &[id, listener] : watchers_)
            listeners.push_back(listener);
    }
    for (const DriveChangeListener &listener : listeners)
        listener(change);
}

void FakeKernel::shutdown()
{
    std::lock_guard guard(lock_);
    // Closes the driver libraries; links and disks stay as they are.
    drivers_.clear();
    shut_down_ = true;
}

} // namespace host::testing
