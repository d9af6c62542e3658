/*
 * Keeps the kernel's device links, the registry's device keys and the remembered drive letters in
 * step with the attached disks. Attaching or detaching goes to the kernel first; on success
 * follow_devices reads the tree afresh, reduces it to a snapshot and applies the differences from
 * the last one, present_. The constructor runs the same step against an empty snapshot and then
 * clears device keys left from an earlier run. lock_ is held from the kernel call to the end of
 * the update, so two changes cannot mix.
 */
#include "host/pnp/PlugAndPlay.h"

#include "host/common/Utf16.h"
#include "host/registry/MountedDevices.h"

#include <winerror.h>
#include <winreg.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace host {
namespace {

constexpr std::string_view enum_key = "SYSTEM\\CurrentControlSet\\Enum\\";
// The enumerators whose devices are the machine's disks and volumes; the buses are always there.
constexpr std::array<std::string_view, 4> disk_enumerators{"USBSTOR", "IDE", "STORAGE", "FDC"};
constexpr std::string_view usb_enumerator = "USB";
constexpr std::string_view usb_device_prefix = "VID_";

// Closes a key of the registry when it goes out of scope.
class OpenKey {
public:
    // Handle 0 stands for a key that could not be opened; it tests false and is not closed.
    // Copying is ruled out because two owners would close the same handle twice.
    OpenKey(RegistryControl &registry, RegistryHandle handle) : registry_(registry), handle_(handle) {}
    ~OpenKey()
    {
        if (handle_)
            registry_.close_key(handle_);
    }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;
    RegistryHandle get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

private:
    RegistryControl &registry_;
    RegistryHandle handle_;
};

RegistryHandle opened(WinResult<RegistryHandle> result)
{
    return result ? result.value() : 0;
}

RegistryHandle created(WinResult<CreatedKey> result)
{
    return result ? result.value().handle : 0;
}

// Collects all names before returning, so that callers can delete subkeys while they walk the
// list; deleting during the enumeration would shift the indexes and skip some.
std::vector<std::string> subkeys(RegistryControl &registry, RegistryHandle key)
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        auto entry = registry.enum_key(key, index);
        if (!entry)
            return names;
        names.push_back(entry.value().name);
    }
}

// Deletes from the leaves up, because a key that still has subkeys cannot be deleted. The inner
// block closes the key before it is deleted. A key that cannot be opened is left as it is.
void delete_tree(RegistryControl &registry, const std::string &path)
{
    {
        OpenKey key(registry, opened(registry.open_key(registry_root::local_machine, path, KEY_ALL_ACCESS)));
        if (!key)
            return;
        for (const std::string &name : subkeys(registry, key.get()))
            delete_tree(registry, path + "\\" + name);
    }
    registry.delete_key(registry_root::local_machine, path);
}

// Removes an instance key and the device and enumerator keys it leaves empty.
void delete_instance_key(RegistryControl &registry, const std::string &instance_id)
{
    delete_tree(registry, std::string(enum_key) + instance_id);
    std::string above = instance_id;
    // For USBSTOR\Disk&X\1 this tries USBSTOR\Disk&X and then USBSTOR, stopping at the first key
    // that still has a subkey. With no backslash left the loop ends, so the Enum key itself stays.
    for (std::size_t cut = above.rfind('\\'); cut != std::string::npos; cut = above.rfind('\\')) {
        above.resize(cut);
        std::string path = std::string(enum_key) + above;
        {
            OpenKey key(registry, opened(registry.open_key(registry_root::local_machine, path, KEY_READ)));
            if (!key || !subkeys(registry, key.get()).empty())
                return;
        }
        registry.delete_key(registry_root::local_machine, path);
    }
}

void set_text(RegistryControl &registry, RegistryHandle key, std::string_view name, const std::string &text)
{
    // The closing null is part of a REG_SZ value, hence the extra byte: "Disk drive" is stored as
    // 11 bytes.
    auto bytes = std::as_bytes(std::span(text.c_str(), text.size() + 1));
    registry.set_value(key, name, REG_SZ, bytes);
}

} // namespace

PlugAndPlay::PlugAndPlay(KernelServices &kernel, RegistryControl &registry) : kernel_(kernel), registry_(registry)
{
    std::lock_guard guard(lock_);
    // This must come before the pruning, which deletes each disk key not in present_; with
    // present_ still empty, the keys of attached disks would go too.
    follow_devices();
    prune_stale_values();
}

NtResult<ULONG> PlugAndPlay::attach_disk(const std::string &image_path, const DiskOptions &options)
{
    std::lock_guard guard(lock_);
    auto attached = kernel_.attach_disk(image_path, options);
    if (attached)
        follow_devices();
    return attached;
}

NTSTATUS PlugAndPlay::detach_disk(ULONG number, bool floppy)
{
    std::lock_guard guard(lock_);
    NTSTATUS status = kernel_.detach_disk(number, floppy);
    if (NT_SUCCESS(status))
        follow_devices();
    return status;
}

// The caller holds lock_. The update steps compare the new snapshot with present_, so present_ is
// replaced only after all of them have run.
void PlugAndPlay::follow_devices()
{
    DeviceTree tree = read_device_tree(kernel_);
    Present now;
    for (const DeviceNode &node : tree.nodes) {
        for (const DeviceInterface &interface : node.interfaces)
            now.links.emplace(interface.link, interface.target);
        if (node.keeps_registry_key)
            now.enum_keys.insert(node.instance_id);
        if (!node.drive.empty())
            now.mounted.emplace(std::string(drive_value_prefix) + utf8_of(node.drive), mounted_device_id(node));
    }
    update_links(now);
    update_enum_keys(now, tree);
    update_mounted_devices(now);
    present_ = std::move(now);
}

void PlugAndPlay::update_links(const Present &now)
{
    // The target recorded with the old link is handed over too, since the device is already gone
    // from the new tree.
    for (const auto &[link, target] : present_.links)
        if (now.links.count(link) == 0)
            kernel_.remove_dos_device(link, &target);
    for (const auto &[link, target] : now.links)
        if (present_.links.count(link) == 0)
            kernel_.define_dos_device(link, target);
}

void PlugAndPlay::update_enum_keys(const Present &now, const DeviceTree &tree)
{
    for (const std::string &id : present_.enum_keys)
        if (now.enum_keys.count(id) == 0)
            delete_instance_key(registry_, id);
    for (const DeviceNode &node : tree.nodes) {
        // A device that was there before keeps its key untouched, so values written to it while it
        // is plugged in survive other disks coming and going.
        if (!node.keeps_registry_key || present_.enum_keys.count(node.instance_id))
            continue;
        OpenKey key(registry_, created(registry_.create_key(registry_root::local_machine,
                                                            std::string(enum_key) + node.instance_id, 0,
                                                            KEY_ALL_ACCESS)));
        if (!key)
            continue;
        set_text(registry_, key.get(), "DeviceDesc", node.device_desc);
        if (!node.friendly_name.empty())
            set_text(registry_, key.get(), "FriendlyName", node.friendly_name);
    }
}

void PlugAndPlay::update_mounted_devices(const Present &now)
{
    // With no lettered volume before or now there is nothing to compare, and the key is not
    // created for nothing.
    if (now.mounted.empty() && present_.mounted.empty())
        return;
    OpenKey key(registry_, created(registry_.create_key(registry_root::local_machine, mounted_devices_key, 0,
                                                        KEY_ALL_ACCESS)));
    if (!key)
        return;
    // A letter whose volume went away stays its own for its return; one taken from a volume that
    // is still here is forgotten.
    auto still_present = [&](const std::vector<std::byte> &id) {
        // Looks for the volume by its id, whatever its letter. If a volume moves from E: to F:,
        // its id is still found and the E: value is deleted; if it is unplugged, the id is missing
        // and E: stays.
        return std::any_of(now.mounted.begin(), now.mounted.end(), [&](const auto &entry) { return entry.second == id; });
    };
    for (const auto &[name, id] : present_.mounted)
        if (now.mounted.count(name) == 0 && still_present(id))
            registry_.delete_value(key.get(), name);
    for (const auto &[name, id] : now.mounted) {
        auto known = present_.mounted.find(name);
        // Written only for a new letter or one that now names another volume.
        if (known == present_.mounted.end() || known->second != id)
            registry_.set_value(key.get(), name, REG_BINARY, id);
    }
}

// What a machine stopped with disks plugged in left behind: device keys of disks that are not
// there now. Their letters stay remembered.
void PlugAndPlay::prune_stale_values()
{
    // Walks the two levels below an enumerator, device and instance, and deletes the instances
    // that are not in the current snapshot. An enumerator without a key is passed over.
    auto prune_below = [&](std::string_view enumerator, std::string_view device_prefix) {
        std::string path = std::string(enum_key) + std::string(enumerator);
        OpenKey devices(registry_, opened(registry_.open_key(registry_root::local_machine, path, KEY_READ)));
        if (!devices)
            return;
        for (const std::string &device : subkeys(registry_, devices.get())) {
            if (!device.starts_with(device_prefix))
                continue;
            OpenKey instances(registry_,
                              opened(registry_.open_key(registry_root::local_machine, path + "\\" + device, KEY_READ)));
            if (!instances)
                continue;
            for (const std::string &instance : subkeys(registry_, instances.get())) {
                std::string id = std::string(enumerator) + "\\" + device + "\\" + instance;
                if (present_.enum_keys.count(id) == 0)
                    delete_instance_key(registry_, id);
            }
        }
    };
    // The empty prefix matches every device of these enumerators.
    for (std::string_view enumerator : disk_enumerators)
        prune_below(enumerator, "");
    // USB also holds the root hub, which belongs to the machine and is not in enum_keys; the
    // prefix keeps its key from being taken for a leftover.
    prune_below(usb_enumerator, usb_device_prefix);
}

} // namespace host
