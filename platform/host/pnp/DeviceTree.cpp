/*
 * Builds a picture of the machine's buses, disks and volumes by asking the storage devices about
 * themselves through the kernel. read_device_tree makes a TreeBuilder, whose constructor first
 * gathers the volumes that have drive letters; build then lays down the fixed buses and hangs the
 * attached disks below them, matching volumes to disks by device number. Nodes refer to each other
 * by index into one vector, so a parent has to be added before its children. A failed request
 * leaves names or facts empty, or drops one volume, without stopping the build.
 */
#include "host/pnp/DeviceTree.h"

#include "host/common/Utf16.h"

#include <mountdev.h>
#include <ntdddisk.h>
#include <ntddstor.h>
#include <storguids.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

constexpr std::uint32_t fnv_offset_basis = 2166136261u;
constexpr std::uint32_t fnv_prime = 16777619u;
constexpr ULONG descriptor_room = 512;
constexpr ULONG no_partitions = 0xFFFFFFFF;
constexpr ULONG unique_id_room = 512;
// A partition's unique id is a 4-byte disk signature followed by an 8-byte offset, 12 bytes in
// all; add_ide_disk takes it apart again.
constexpr std::size_t partition_id_size = sizeof(ULONG) + sizeof(std::uint64_t);

// The buses every machine has; a disk hangs below the one its kind of disk is attached to.
constexpr const char *root_id = "HTREE\\ROOT\\0";
constexpr const char *volume_manager_id = "ROOT\\FTDISK\\0000";
constexpr const char *pci_bus_id = "ACPI\\PNP0A03\\0";
constexpr const char *ide_controller_id = "PCI\\VEN_8086&DEV_7111&SUBSYS_00000000&REV_01\\3&267A616A&0&39";
constexpr const char *ide_channel_id = "PCIIDE\\IDECHANNEL\\4&1F7E0BD4&0&0";
constexpr const char *usb_controller_id = "PCI\\VEN_8086&DEV_7112&SUBSYS_00000000&REV_01\\3&267A616A&0&3A";
constexpr const char *usb_root_hub_id = "USB\\ROOT_HUB\\4&2D2E0C2E&0";
constexpr const char *floppy_controller_id = "ACPI\\PNP0700\\4&1&0";

// FNV-1a: each byte is mixed in before the multiplication, which wraps at 32 bits. The result
// depends on the bytes alone, so ids made from it are the same in every run. The text "a" gives
// E40C292C.
std::uint32_t fnv1a(std::string_view bytes)
{
    std::uint32_t hash = fnv_offset_basis;
    // The cast keeps bytes above 0x7F from being sign-extended and flipping the upper bits of the
    // hash.
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * fnv_prime;
    return hash;
}

std::string printed(const char *format, auto... values)
{
    // Longer text is cut at 255 characters. The callers here format only numbers and join device
    // names of unknown length outside this function.
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string guid_text(const GUID &g)
{
    // The first two bytes of Data4 form a group of their own. GUID_DEVINTERFACE_DISK comes out as
    // {53f56307-b6bf-11d0-94f2-00a0c91efb8b}.
    return printed("{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", static_cast<unsigned>(g.Data1), g.Data2, g.Data3,
                   g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

// Device ids carry names with their spaces turned into underscores.
std::string id_text(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

struct DiskNames {
    std::string vendor, product, revision, serial;
};

struct VolumeFacts {
    std::u16string drive;
    std::u16string device;
    std::vector<std::byte> unique_id;
    std::uint64_t length = 0;
};

// One control request to a device opened without access rights, as Windows lets a program ask
// a device about itself without mounting what is on it.
std::optional<std::vector<std::byte>> ask(KernelServices &kernel, const std::u16string &path, ULONG code,
                                          std::span<const std::byte> input, ULONG output_length)
{
    CreateFileRequest request{path, 0, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
    auto opened = kernel.create_file(request);
    if (!opened)
        return std::nullopt;
    ControlResult result = kernel.device_control(opened.value().handle, code, input, output_length);
    // Closed before the status is looked at, so that a refused request does not leave the handle
    // open. Warnings such as STATUS_BUFFER_OVERFLOW are not NT_SUCCESS either, so a partial answer
    // counts as none.
    kernel.close(opened.value().handle);
    if (!NT_SUCCESS(result.status))
        return std::nullopt;
    return std::move(result.output);
}

std::string descriptor_text(const std::vector<std::byte> &bytes, ULONG offset)
{
    // Offset 0 means the device gave no such text; an offset past the end of the answer is treated
    // the same way.
    if (offset == 0 || offset >= bytes.size())
        return {};
    const char *start = reinterpret_cast<const char *>(bytes.data()) + offset;
    // The text should end in a null, but strnlen stops at the end of the answer if it does not.
    return std::string(start, strnlen(start, bytes.size() - offset));
}

// Asks the drive for its standard descriptor and picks the four texts out of it. When the request
// fails or the answer is too short, all four stay empty and the disk still gets its nodes.
DiskNames names_of(KernelServices &kernel, const AttachedDisk &disk)
{
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::u16string device = utf16_of(disk.floppy ? printed("\\Device\\Floppy%lu", disk.number)
                                                 : printed("\\Device\\Harddisk%lu\\Partition0", disk.number));
    auto answer = ask(kernel, device, IOCTL_STORAGE_QUERY_PROPERTY, std::as_bytes(std::span(&query, 1)), descriptor_room);
    DiskNames names;
    if (!answer || answer->size() < offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties))
        return names;
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    // Only the fixed head is copied. The texts lie behind it and their offsets count from the
    // start of the answer, so they are read from the answer itself.
    std::memcpy(&descriptor, answer->data(), offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties));
    names.vendor = descriptor_text(*answer, descriptor.VendorIdOffset);
    names.product = descriptor_text(*answer, descriptor.ProductIdOffset);
    names.revision = descriptor_text(*answer, descriptor.ProductRevisionOffset);
    names.serial = descriptor_text(*answer, descriptor.SerialNumberOffset);
    return names;
}

template <class Record>
std::optional<Record> record_of(const std::optional<std::vector<std::byte>> &bytes)
{
    // A longer answer is accepted and its tail ignored; a shorter one would leave fields unfilled,
    // so it counts as no answer. Copying, unlike a cast, needs no alignment of the bytes.
    if (!bytes || bytes->size() < sizeof(Record))
        return std::nullopt;
    Record record{};
    std::memcpy(&record, bytes->data(), sizeof record);
    return record;
}

std::vector<std::byte> unique_id_of(KernelServices &kernel, const std::u16string &path)
{
    auto answer = ask(kernel, path, IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, {}, sizeof(MOUNTDEV_UNIQUE_ID) + unique_id_room);
    if (!answer || answer->size() < offsetof(MOUNTDEV_UNIQUE_ID, UniqueId))
        return {};
    // The id is what follows the length field, up to the end of the answer.
    return {answer->begin() + offsetof(MOUNTDEV_UNIQUE_ID, UniqueId), answer->end()};
}

// A volume is a disk's partition when the disk's partition of that number is the same volume;
// another driver's volume may answer with a device number too.
bool is_partition_of_disk(KernelServices &kernel, const std::vector<std::byte> &unique_id,
                          const STORAGE_DEVICE_NUMBER &number)
{
    // An empty id must be turned away here: a partition that does not answer also yields an empty
    // id, and the comparison below would call the two equal. Partition 0 is the whole disk, not a
    // volume on it.
    if (unique_id.empty() || number.PartitionNumber == 0 || number.PartitionNumber == no_partitions)
        return false;
    std::u16string partition =
        utf16_of(printed("\\Device\\Harddisk%lu\\Partition%lu", number.DeviceNumber, number.PartitionNumber));
    return unique_id_of(kernel, partition) == unique_id;
}

// The volumes with drive letters, by the disk they are on.
struct LetteredVolume {
    VolumeFacts facts;
    ULONG disk_number = 0;
    bool floppy = false;
};

// Takes each drive letter through a chain of questions: does it have a target, is it a disk
// device, and is it really a partition of the disk it names. A letter that fails one of them is
// left out of the tree.
std::vector<LetteredVolume> lettered_volumes(KernelServices &kernel)
{
    std::vector<LetteredVolume> volumes;
    for (const DriveLetter &drive : kernel.list_drives()) {
        std::u16string name{drive.letter, u':'};
        auto targets = kernel.query_dos_device(name);
        if (!targets || targets.value().empty())
            continue;
        std::u16string path = u"\\??\\" + name;
        auto number = record_of<STORAGE_DEVICE_NUMBER>(
            ask(kernel, path, IOCTL_STORAGE_GET_DEVICE_NUMBER, {}, sizeof(STORAGE_DEVICE_NUMBER)));
        if (!number || number->DeviceType != FILE_DEVICE_DISK)
            continue; // a folder drive, or a volume of some other driver
        LetteredVolume volume;
        volume.facts.drive = name;
        volume.facts.device = targets.value().front();
        // Floppies and hard disks are numbered separately, so disk number 0 can mean either; this
        // flag tells them apart wherever volumes are matched to disks.
        volume.floppy = volume.facts.device.starts_with(u"\\Device\\Floppy");
        volume.disk_number = number->DeviceNumber;
        volume.facts.unique_id = unique_id_of(kernel, path);
        // A floppy has no partitions to compare with, so it is exempt from the check.
        if (!volume.floppy && !is_partition_of_disk(kernel, volume.facts.unique_id, *number))
            continue;
        // A volume that does not tell its length is kept with length 0.
        if (auto length = record_of<GET_LENGTH_INFORMATION>(
                ask(kernel, path, IOCTL_DISK_GET_LENGTH_INFO, {}, sizeof(GET_LENGTH_INFORMATION))))
            volume.facts.length = static_cast<std::uint64_t>(length->Length.QuadPart);
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

// Builds one tree and is then spent, since build moves the tree out. The volumes are read once, up
// front, and shared by the disks.
class TreeBuilder {
public:
    explicit TreeBuilder(KernelServices &kernel) : kernel_(kernel), volumes_(lettered_volumes(kernel)) {}

    DeviceTree build()
    {
        // The root has no parent and takes index 0. The buses come before the loop over the disks
        // because add_disk hangs its nodes on the indexes saved here.
        int root = add(-1, root_id, {});
        tree_.nodes[root].status |= device_status::root_enumerated;
        volume_manager_ = add(root, volume_manager_id, "Volume Manager");
        tree_.nodes[volume_manager_].status |= device_status::root_enumerated;
        int pci = add(root, pci_bus_id, "PCI bus");
        int ide = add(pci, ide_controller_id, "Intel(R) 82371AB/EB PCI Bus Master IDE Controller");
        ide_channel_ = add(ide, ide_channel_id, "Primary IDE Channel");
        int usb = add(pci, usb_controller_id, "Intel(R) 82371AB/EB PCI to USB Universal Host Controller");
        usb_hub_ = add(usb, usb_root_hub_id, "USB Root Hub");
        floppy_controller_ = add(root, floppy_controller_id, "Standard floppy disk controller");
        for (const AttachedDisk &disk : kernel_.list_disks())
            add_disk(disk);
        return std::move(tree_);
    }

private:
    // Appends a node, links it to its parent and returns its index. Callers hold indexes and not
    // references, because a later push_back may move the nodes; an index stays valid, as nodes are
    // not removed.
    int add(int parent, std::string id, std::string description)
    {
        DeviceNode node;
        node.instance_id = std::move(id);
        node.parent = parent;
        node.device_desc = std::move(description);
        tree_.nodes.push_back(std::move(node));
        int index = static_cast<int>(tree_.nodes.size() - 1);
        if (parent >= 0)
            tree_.nodes[parent].children.push_back(index);
        return index;
    }

    void add_interface(int node, const GUID &guid, const std::string &link_stem, std::u16string target)
    {
        std::string link = link_stem + "#" + guid_text(guid);
        // A backslash separates directories in kernel object names, so the link must not contain
        // one: the id A\B\1 becomes A#B#1#{...}.
        std::replace(link.begin(), link.end(), '\\', '#');
        tree_.nodes[node].interfaces.push_back({guid, utf16_of(link), std::move(target)});
    }

    // For nodes that come and go with a disk. Buses go through add alone, so they carry no disk
    // and PlugAndPlay writes no registry key for them.
    int add_device_node(int parent, std::string id, std::string description, const AttachedDisk &disk)
    {
        int node = add(parent, std::move(id), std::move(description));
        tree_.nodes[node].disk = disk;
        tree_.nodes[node].keeps_registry_key = true;
        return node;
    }

    void add_disk(const AttachedDisk &disk)
    {
        DiskNames names = names_of(kernel_, disk);
        if (disk.floppy)
            add_floppy(disk);
        else if (disk.removable)
            add_usb_disk(disk, names);
        else
            add_ide_disk(disk, names);
    }

    std::u16string whole_disk(const AttachedDisk &disk) const
    {
        return utf16_of(printed("\\Device\\Harddisk%lu\\Partition0", disk.number));
    }

    // A USB disk makes two nodes, the USB device and the disk below it, and its volumes hang below
    // the disk. The ids use the disk's names and serial, not its number, so a disk plugged in
    // again under another number gets the same ids.
    void add_usb_disk(const AttachedDisk &disk, const DiskNames &names)
    {
        // The descriptor has no numeric vendor or product id, so the low 16 bits of a hash of each
        // name stand in; the mask keeps them to four digits. A vendor named "a" hashes to E40C292C
        // and gives VID_292C.
        std::string usb_id = printed("USB\\VID_%04X&PID_%04X\\", fnv1a(names.vendor) & 0xFFFF,
                                     fnv1a(names.product) & 0xFFFF) + names.serial;
        int usb = add_device_node(usb_hub_, usb_id, "USB Mass Storage Device", disk);
        tree_.nodes[usb].status |= device_status::removable;
        std::string id = "USBSTOR\\Disk&Ven_" + id_text(names.vendor) + "&Prod_" + id_text(names.product) + "&Rev_" +
                         id_text(names.revision) + "\\" + names.serial + "&0";
        int node = add_device_node(usb, id, "Disk drive", disk);
        tree_.nodes[node].friendly_name = names.vendor + " " + names.product + " USB Device";
        add_interface(node, GUID_DEVINTERFACE_DISK, id, whole_disk(disk));
        // The volume's id holds a hash of the disk's id, so it follows the disk and not the drive
        // letter.
        for (const LetteredVolume &volume : volumes_)
            if (!volume.floppy && volume.disk_number == disk.number)
                add_volume(node, printed("STORAGE\\RemovableMedia\\7&%X&0&RM", fnv1a(id)), volume, disk);
    }

    void add_ide_disk(const AttachedDisk &disk, const DiskNames &names)
    {
        std::string model = id_text(names.vendor + " " + names.product);
        // The model is filled up to 40 characters with underscores and the revision to 8. "ACME
        // DISK" has 9 and gets 31 more; taking the larger size keeps a longer name from being cut.
        model.resize(std::max<std::size_t>(model.size(), 40), '_');
        std::string revision = id_text(names.revision);
        revision.resize(std::max<std::size_t>(revision.size(), 8), '_');
        std::string id = "IDE\\Disk" + model + revision + printed("\\5&1&0&0.%lu.0", disk.number);
        int node = add_device_node(ide_channel_, id, "Disk drive", disk);
        tree_.nodes[node].friendly_name = names.vendor + " " + names.product;
        add_interface(node, GUID_DEVINTERFACE_DISK, id, whole_disk(disk));
        // Volumes of these disks hang below the volume manager and not below their disk. The
        // 12-byte id is required because the signature and offset are read from it.
        for (const LetteredVolume &volume : volumes_) {
            if (volume.floppy || volume.disk_number != disk.number || volume.facts.unique_id.size() != partition_id_size)
                continue;
            ULONG signature = 0;
            std::uint64_t offset = 0;
            std::memcpy(&signature, volume.facts.unique_id.data(), sizeof signature);
            std::memcpy(&offset, volume.facts.unique_id.data() + sizeof signature, sizeof offset);
            // A signature of 1234ABCD, an offset of 32256 bytes and a length of 1 MiB give
            // Signature1234ABCDOffset7E00Length100000.
            add_volume(volume_manager_,
                       printed("STORAGE\\Volume\\1&30A96598&0&Signature%XOffset%llXLength%llX", static_cast<unsigned>(signature),
                               static_cast<unsigned long long>(offset), static_cast<unsigned long long>(volume.facts.length)),
                       volume, disk);
        }
    }

    void add_floppy(const AttachedDisk &disk)
    {
        std::string id = printed("FDC\\GENERIC_FLOPPY_DRIVE\\5&1&0&%lu", disk.number);
        int node = add_device_node(floppy_controller_, id, "Floppy disk drive", disk);
        add_interface(node, GUID_DEVINTERFACE_FLOPPY, id, utf16_of(printed("\\Device\\Floppy%lu", disk.number)));
        // A floppy drive is its own volume, so the volume's facts go on the drive's node and no
        // volume node is added.
        for (const LetteredVolume &volume : volumes_)
            if (volume.floppy && volume.disk_number == disk.number) {
                tree_.nodes[node].drive = volume.facts.drive;
                tree_.nodes[node].volume_device = volume.facts.device;
                tree_.nodes[node].unique_id = volume.facts.unique_id;
            }
    }

    // The id is passed to add_device_node as a copy because the interface link below is built from
    // it as well.
    void add_volume(int parent, std::string id, const LetteredVolume &volume, const AttachedDisk &disk)
    {
        int node = add_device_node(parent, id, "Generic volume", disk);
        tree_.nodes[node].drive = volume.facts.drive;
        tree_.nodes[node].volume_device = volume.facts.device;
        tree_.nodes[node].unique_id = volume.facts.unique_id;
        add_interface(node, GUID_DEVINTERFACE_VOLUME, id, volume.facts.device);
    }

    KernelServices &kernel_;
    std::vector<LetteredVolume> volumes_;
    DeviceTree tree_;
    int volume_manager_ = 0, ide_channel_ = 0, usb_hub_ = 0, floppy_controller_ = 0;
};

// Instance ids are compared without regard to case. The sizes are checked first, since std::equal
// reads as many characters of b as a has.
bool same_id(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

// Returns an index into nodes, which holds for this tree only: a tree read later may number its
// nodes differently.
std::optional<int> DeviceTree::find(std::string_view instance_id) const
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (same_id(nodes[i].instance_id, instance_id))
            return static_cast<int>(i);
    return std::nullopt;
}

DeviceTree read_device_tree(KernelServices &kernel)
{
    return TreeBuilder(kernel).build();
}

std::string interface_path(const DeviceInterface &interface)
{
    std::string link = utf8_of(interface.link);
    // Only the returned path is lowered; the link in the tree keeps its case.
    std::transform(link.begin(), link.end(), link.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "\\\\?\\" + link;
}

std::vector<std::byte> mounted_device_id(const DeviceNode &volume)
{
    // A floppy is known by its own interface; a volume of any other disk by the id it gives (a
    // partition's signature and offset, removable media its disk's interface).
    if (!volume.disk || !volume.disk->floppy)
        return volume.unique_id;
    if (volume.interfaces.empty())
        return {};
    std::u16string text = u"\\??\\" + volume.interfaces.front().link;
    // These are the UTF-16 bytes without a closing null, two for each character.
    auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

} // namespace host
