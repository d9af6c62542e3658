// The machine's device tree as the configuration manager shows it: the root, the buses, the
// disks plugged into the machine and their volumes. It is read from the kernel whenever it is
// asked for, so it is never out of step with plug and unplug; a node is known by its device
// instance id, which stays the same for as long as its disk is plugged in.
#pragma once

#include "host/kernel/KernelServices.h"

#include <guiddef.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

// DN_* status bits of a node.
namespace device_status {
constexpr ULONG driver_loaded = 0x00000002;
constexpr ULONG started = 0x00000008;
constexpr ULONG removable = 0x00004000;
constexpr ULONG root_enumerated = 0x00000001;
} // namespace device_status

// A device interface of a node: `link` is its name in \?? ("usbstor#disk&...#{53f5...}"), which a
// program opens as "\\?\" + link; `target` the kernel device it names.
struct DeviceInterface {
    GUID class_guid{};
    std::u16string link;
    std::u16string target;
};

struct DeviceNode {
    std::string instance_id;
    int parent = -1;
    std::vector<int> children;
    ULONG status = device_status::driver_loaded | device_status::started;
    ULONG problem = 0;
    std::string device_desc;
    std::string friendly_name; // empty: the device has none
    std::vector<DeviceInterface> interfaces;
    // The disk a disk or volume node stands for.
    std::optional<AttachedDisk> disk;
    // The drive letter ("X:") and kernel device of a volume node, and of a floppy drive's node,
    // which is its own volume.
    std::u16string drive;
    std::u16string volume_device;
    std::vector<std::byte> unique_id; // what the volume answers IOCTL_MOUNTDEV_QUERY_UNIQUE_ID with
    bool keeps_registry_key = false; // Windows keeps an Enum key for it while it is present
};

struct DeviceTree {
    std::vector<DeviceNode> nodes; // the root first; parents before children
    std::optional<int> find(std::string_view instance_id) const;
};

DeviceTree read_device_tree(KernelServices &kernel);

// "\\?\" + link: the path a program opens an interface by.
std::string interface_path(const DeviceInterface &interface);
// What SYSTEM\MountedDevices keeps for a volume's drive letter, in the form Windows writes it.
std::vector<std::byte> mounted_device_id(const DeviceNode &volume);

} // namespace host
