/*
 * Turns host image files into disk and floppy devices and takes them away again. plug checks names
 * and size, lays out a unit for the whole disk and one for each partition, creates their devices
 * and links, then announces volumes to the mount manager. unplug tells the mount manager first,
 * closes the image, removes the devices and keeps the Disk object until the driver unloads. All of
 * this works on disk_class, which exists from DriverEntry to unload. Requests enter through
 * dispatch, which finds the unit in the device extension.
 */
#include "nt/drivers/disk/DiskClass.h"

#include "nt/BuiltInDrivers.h"
#include "nt/Kernel.h"
#include "nt/drivers/SendControl.h"
#include "nt/drivers/disk/Disk.h"
#include "nt/drivers/disk/DiskGeometry.h"
#include "nt/drivers/disk/PartitionTable.h"
#include "nt/drivers/mountmgr/MountManager.h"

#include <mountmgr.h>
#include <storguids.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace nt::drivers::disk {
namespace {

constexpr ULONG first_hard_disk = 1; // Harddisk0 is the system disk's number
constexpr ULONG floppy_drives = 2;   // A: and B:
constexpr UCHAR superfloppy_type = PARTITION_HUGE; // a FAT type, so that the volume gets a letter
constexpr std::uint32_t fnv_offset_basis = 2166136261u;
constexpr std::uint32_t fnv_prime = 16777619u;
constexpr std::string_view default_vendor = "KORVANA";
// SCSI inquiry field widths, and room for a USB serial number string.
constexpr std::size_t max_vendor = 8;
constexpr std::size_t max_product = 16;
constexpr std::size_t max_serial = 32;

// Plugged disks and the ones unplugged while handles kept their devices. The lock serialises
// plugging and unplugging and is held while the mount manager is told; no request of a disk
// device takes it.
struct DiskClass {
    PDRIVER_OBJECT driver = nullptr;
    std::mutex lock;
    std::vector<std::unique_ptr<Disk>> disks;
    std::vector<std::unique_ptr<Disk>> retired;
    ULONG next_volume = 1;
};

std::optional<DiskClass> disk_class;

std::u16string wide(const char *text)
{
    // Widens byte by byte, which is right for ASCII text only.
    return std::u16string(text, text + std::strlen(text));
}

std::u16string numbered(const char *format, ULONG first, ULONG second = 0)
{
    // The longest name built here, a partition link with two ten-digit numbers, takes 46
    // characters, so nothing is cut. Formats with one number ignore the second argument.
    char text[64];
    std::snprintf(text, sizeof text, format, first, second);
    return wide(text);
}

// The 32-bit FNV-1a hash: XOR in a byte, then multiply, with overflow wrapping as the algorithm
// expects. The cast keeps bytes above 0x7F from being sign-extended. "a" gives 0xE40C292C, and
// empty input gives the offset basis.
std::uint32_t fnv1a(std::string_view bytes)
{
    std::uint32_t hash = fnv_offset_basis;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * fnv_prime;
    return hash;
}

// A basic disk's volume is known by the disk's signature and where the partition starts.
std::vector<unsigned char> partition_id(ULONG signature, std::uint64_t offset)
{
    // Twelve bytes in memory order. On a little-endian machine, signature 0x12345678 and offset
    // 0x100000 give 78 56 34 12, then 00 00 10 00 00 00 00 00.
    std::vector<unsigned char> id(sizeof signature + sizeof offset);
    std::memcpy(id.data(), &signature, sizeof signature);
    std::memcpy(id.data() + sizeof signature, &offset, sizeof offset);
    return id;
}

std::vector<unsigned char> name_id(std::u16string_view name)
{
    std::vector<unsigned char> id(name.size() * sizeof(char16_t));
    std::memcpy(id.data(), name.data(), id.size());
    return id;
}

// Device ids carry names with their spaces turned into underscores.
std::string id_text(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// Removable media is known by the disk it is in, as the mount manager's database keeps it: the
// disk's interface path as USB mass storage enumerates it, "\??\" written "_??_". So a stick
// keeps its letter whatever its media holds.
std::vector<unsigned char> removable_media_id(const Disk &disk)
{
    const GUID &g = GUID_DEVINTERFACE_DISK;
    // A GUID with its braces prints as 38 characters, which leaves room for the terminator.
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", static_cast<unsigned>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    // Product "REMOVABLE IMAGE" with serial 0000BEEF gives
    // "&Prod_REMOVABLE_IMAGE&Rev_1.0#0000BEEF&0#" before the GUID. The serial needs no id_text,
    // since valid_names refuses spaces in it.
    std::string path = "_??_USBSTOR#Disk&Ven_" + id_text(disk.vendor) + "&Prod_" + id_text(disk.product) + "&Rev_" +
                       id_text(std::string(product_revision)) + "#" + disk.serial + "&0#" + guid;
    std::u16string wide(path.begin(), path.end());
    return name_id(wide);
}

// Adapts DiskImage::read to the callback read_partition_table takes; the context is the image, and
// the reason for a failed read is dropped.
bool read_sector(void *context, std::uint64_t offset, std::span<std::byte, sector_size> into)
{
    return static_cast<const DiskImage *>(context)->read(offset, into).ok();
}

// Gives the lowest number that no plugged disk of the same kind holds: with hard disks 1 and 3
// plugged, the next is 2. Retired disks are not counted, so a number comes back into use after
// unplugging. The caller holds the lock until the new disk is in the list, or two disks could get
// the same number.
ULONG free_number(bool floppy)
{
    for (ULONG n = floppy ? 0 : first_hard_disk;; ++n) {
        bool used = std::any_of(disk_class->disks.begin(), disk_class->disks.end(),
                                [&](const auto &disk) { return disk->floppy == floppy && disk->number == n; });
        if (!used)
            return n;
    }
}

// Units are held by pointer, so the returned reference, and the address later stored in a device
// extension, stay valid as the vector grows.
Unit &add_unit(Disk &disk)
{
    disk.units.push_back(std::make_unique<Unit>());
    disk.units.back()->disk = &disk;
    return *disk.units.back();
}

// The units of a disk and their names, from its image.
void lay_out(Disk &disk)
{
    std::uint64_t size = disk.image.size();
    Unit &whole = add_unit(disk);
    whole.length = size;
    if (disk.floppy) {
        whole.device_name = numbered("\\Device\\Floppy%lu", disk.number);
        whole.unique_id = name_id(whole.device_name);
        // A floppy is announced as a whole. On other disks the whole-disk unit keeps the default
        // false and only partitions are announced.
        whole.announced = true;
        return;
    }
    whole.device_name = numbered("\\Device\\Harddisk%lu\\DR%lu", disk.number, disk.number);
    whole.link_name = numbered("\\Device\\Harddisk%lu\\Partition0", disk.number);
    auto table = read_partition_table(size, read_sector, &disk.image);
    disk.partitioned = table.has_value();
    // Without a partition table there is no signature to read, so one is derived from the path and
    // stays the same each time that image is plugged.
    disk.signature = table ? table->signature : fnv1a(disk.path.string());
    std::vector<PartitionEntry> partitions;
    if (table)
        partitions = table->partitions;
    else if (disk.removable)
        partitions.push_back({1, 0, size, superfloppy_type, false, 0});
    for (const PartitionEntry &entry : partitions) {
        Unit &unit = add_unit(disk);
        unit.partition_number = entry.number;
        unit.offset = entry.offset;
        unit.length = entry.length;
        unit.type = entry.type;
        unit.boot = entry.boot;
        unit.hidden_sectors = entry.hidden_sectors;
        // Volume numbers only go up while the driver is loaded, unlike disk numbers, so a
        // replugged disk gets new volume names. A plug that fails after this point leaves a gap.
        unit.device_name = numbered("\\Device\\HarddiskVolume%lu", disk_class->next_volume++);
        unit.link_name = numbered("\\Device\\Harddisk%lu\\Partition%lu", disk.number, entry.number);
        unit.unique_id = disk.removable ? removable_media_id(disk) : partition_id(disk.signature, entry.offset);
        // A partition of another type still gets its device and link, but the mount manager is not
        // told of it.
        unit.announced = IsRecognizedPartition(entry.type);
    }
}

NTSTATUS create_unit_device(Disk &disk, Unit &unit)
{
    UNICODE_STRING name{static_cast<USHORT>(unit.device_name.size() * sizeof(WCHAR)),
                        static_cast<USHORT>(unit.device_name.size() * sizeof(WCHAR)), unit.device_name.data()};
    ULONG characteristics = 0;
    if (disk.removable)
        characteristics |= FILE_REMOVABLE_MEDIA;
    if (disk.floppy)
        characteristics |= FILE_FLOPPY_DISKETTE;
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(disk_class->driver, sizeof(UnitExtension), &name, FILE_DEVICE_DISK,
                                     characteristics, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    // The extension is filled in before DO_DEVICE_INITIALIZING is cleared below, since from then
    // on requests may arrive and unit_of follows this pointer.
    static_cast<UnitExtension *>(device->DeviceExtension)->unit = &unit;
    // Direct I/O makes reads and writes arrive with an MDL describing the requester's pages.
    device->Flags |= DO_DIRECT_IO;
    device->AlignmentRequirement = FILE_WORD_ALIGNMENT;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    // Recorded before the link is tried, so that remove_devices can delete the device if the link
    // fails.
    unit.device = device;
    if (unit.link_name.empty())
        return STATUS_SUCCESS;
    auto linked = Kernel::current().names().create_link(unit.link_name, unit.device_name);
    if (!linked)
        unit.link_name.clear(); // not made, so not to be removed
    return linked.error();
}

// Also undoes a half-finished create_devices: a missing device or directory is skipped, and
// deleting a link that was never made fails without effect. Link names stay set afterwards, so a
// later call for the same disk would delete by name again.
void remove_devices(Disk &disk)
{
    Kernel &kernel = Kernel::current();
    for (auto &unit : disk.units) {
        if (!unit->link_name.empty()) {
            UNICODE_STRING link{static_cast<USHORT>(unit->link_name.size() * sizeof(WCHAR)),
                                static_cast<USHORT>(unit->link_name.size() * sizeof(WCHAR)), unit->link_name.data()};
            (void)IoDeleteSymbolicLink(&link);
        }
        if (unit->device)
            IoDeleteDevice(std::exchange(unit->device, nullptr));
    }
    if (disk.directory) {
        kernel.names().remove(disk.directory.get());
        disk.directory.reset();
    }
}

Result<void> create_devices(Disk &disk)
{
    if (!disk.floppy) {
        // The directory comes first because the whole disk's device and the partition links are
        // named inside it. A floppy has neither and needs none.
        auto directory = Kernel::current().names().create_directory(numbered("\\Device\\Harddisk%lu", disk.number));
        if (!directory)
            return fail(directory.error());
        disk.directory = std::move(*directory);
    }
    for (auto &unit : disk.units) {
        NTSTATUS status = create_unit_device(disk, *unit);
        if (!NT_SUCCESS(status)) {
            remove_devices(disk);
            return fail(status);
        }
    }
    return {};
}

// A disk driver that cannot reach the mount manager still serves its disk; the volume just gets
// no letter, so the status is not looked at.
void announce(const Unit &unit)
{
    auto manager = OpenDevice::open(MOUNTMGR_DEVICE_NAME);
    if (!manager)
        return;
    auto bytes = static_cast<USHORT>(unit.device_name.size() * sizeof(WCHAR));
    // The request is a byte count followed by the name without a terminator.
    // "\Device\HarddiskVolume1" has 23 characters, so the count is 46 and the buffer 48 bytes.
    std::vector<unsigned char> input(offsetof(MOUNTMGR_TARGET_NAME, DeviceName) + bytes);
    std::memcpy(input.data(), &bytes, sizeof bytes);
    std::memcpy(input.data() + offsetof(MOUNTMGR_TARGET_NAME, DeviceName), unit.device_name.data(), bytes);
    (void)send_control(manager->device(), manager->file(), IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, input.data(),
                       static_cast<ULONG>(input.size()), nullptr, 0);
}

PluggedDisk description_of(const Disk &disk)
{
    PluggedDisk plugged{disk.path, {}, disk.number, disk.floppy, disk.removable, disk.image.read_only(), {}};
    // Hard disks are described by their Partition0 link; a floppy has no link, so its device name
    // stands in.
    plugged.device = disk.floppy ? disk.units.front()->device_name : disk.units.front()->link_name;
    for (const auto &unit : disk.units)
        if (unit->partition_number)
            plugged.partitions.push_back(unit->link_name);
    return plugged;
}

// Makes different spellings of a path compare equal, so "a/../disk.img" and "disk.img" are one
// image. It works on the text alone and does not resolve symbolic links.
std::filesystem::path key_of(const std::filesystem::path &image)
{
    return std::filesystem::absolute(image).lexically_normal();
}

NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp)
{
    switch (IoGetCurrentIrpStackLocation(irp)->MajorFunction) {
    case IRP_MJ_CREATE:
    case IRP_MJ_CLEANUP:
    case IRP_MJ_CLOSE:
    case IRP_MJ_FLUSH_BUFFERS: // every write has reached the image file when it completes
        return complete(irp, STATUS_SUCCESS);
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
        return transfer(unit_of(device), irp);
    case IRP_MJ_DEVICE_CONTROL:
        return device_control(unit_of(device), irp);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

void unload(PDRIVER_OBJECT)
{
    // Retired disks are left out: their devices went in unplug, and a disk plugged later under the
    // same number may now own the links their names would delete.
    for (auto &disk : disk_class->disks)
        remove_devices(*disk);
    disk_class.reset();
}

std::string_view default_product(const Disk &disk)
{
    if (disk.floppy)
        return "FLOPPY IMAGE";
    return disk.removable ? "REMOVABLE IMAGE" : "FIXED IMAGE";
}

// The names go into device instance ids and interface paths, where a backslash, '#' or '&'
// would split a name and a control character would end it.
bool fits_device_id(std::string_view text, std::size_t limit, bool spaces)
{
    if (text.size() > limit)
        return false;
    // Accepts printable ASCII other than the separators; bytes above 0x7F fail whether char is
    // signed or not. Empty text passes, because name_disk then fills in a default.
    return std::all_of(text.begin(), text.end(), [spaces](char c) {
        if (c == ' ')
            return spaces;
        return c > ' ' && c < 0x7F && c != '\\' && c != '#' && c != '&' && c != ',';
    });
}

bool valid_names(const PlugOptions &options)
{
    // "USB DISK" is a valid product but not a valid serial, as only vendor and product may hold
    // spaces.
    return fits_device_id(options.vendor, max_vendor, true) && fits_device_id(options.product, max_product, true) &&
           fits_device_id(options.serial, max_serial, false);
}

void name_disk(Disk &disk, const PlugOptions &options, const std::filesystem::path &key)
{
    disk.vendor = options.vendor.empty() ? std::string(default_vendor) : options.vendor;
    disk.product = options.product.empty() ? std::string(default_product(disk)) : options.product;
    if (!options.serial.empty()) {
        disk.serial = options.serial;
        return;
    }
    char serial[16];
    // Hashing the path gives an image the same eight-digit serial at each plugging, which keeps
    // the unique id of removable media stable as well.
    std::snprintf(serial, sizeof serial, "%08X", fnv1a(key.string()));
    disk.serial = serial;
}

} // namespace

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    for (UCHAR major :
         {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_FLUSH_BUFFERS, IRP_MJ_DEVICE_CONTROL})
        driver->MajorFunction[major] = dispatch;
    driver->DriverUnload = unload;
    // From here until unload resets it, plug and unplug can work; outside that span they fail with
    // STATUS_NO_SUCH_DEVICE.
    disk_class.emplace();
    disk_class->driver = driver;
    return STATUS_SUCCESS;
}

Result<PluggedDisk> plug(const std::filesystem::path &image, const PlugOptions &options)
{
    if (!disk_class)
        return fail(STATUS_NO_SUCH_DEVICE);
    if (!valid_names(options))
        return fail(STATUS_INVALID_PARAMETER);
    std::lock_guard guard(disk_class->lock);
    std::filesystem::path key = key_of(image);
    for (const auto &disk : disk_class->disks)
        if (disk->path == key)
            return fail(STATUS_OBJECT_NAME_COLLISION);
    auto opened = DiskImage::open(key);
    if (!opened)
        return fail(opened.error());
    // Until it joins the list the disk belongs to this function, so each early return below
    // destroys it and its image.
    auto disk = std::make_unique<Disk>(key, std::move(*opened));
    disk->floppy = options.floppy;
    disk->removable = options.removable || options.floppy;
    std::uint64_t size = disk->image.size();
    if (disk->floppy) {
        auto geometry = floppy_geometry(size);
        if (!geometry)
            return fail(STATUS_UNRECOGNIZED_MEDIA);
        disk->geometry = *geometry;
    } else {
        // The first test is needed for an empty image, whose size would pass the remainder test.
        if (size < sector_size || size % sector_size)
            return fail(STATUS_UNRECOGNIZED_MEDIA);
        disk->geometry = hard_disk_geometry(size, disk->removable);
    }
    disk->number = free_number(disk->floppy);
    // Floppies are numbered from 0, so with both drives taken free_number gives 2 and the third is
    // refused.
    if (disk->floppy && disk->number >= floppy_drives)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    // This order matters: default_product reads the floppy and removable flags set above, and
    // lay_out builds removable ids from the names set here.
    name_disk(*disk, options, key);
    lay_out(*disk);
    if (auto created = create_devices(*disk); !created)
        return fail(created.error());
    // Moving the owning pointer into the list leaves the Disk where it is, so this reference stays
    // good.
    Disk &plugged = *disk;
    disk_class->disks.push_back(std::move(disk));
    // Announced only once the devices exist and the disk is listed, so that the mount manager can
    // open a volume as soon as it hears of it.
    for (const auto &unit : plugged.units)
        if (unit->announced)
            announce(*unit);
    return description_of(plugged);
}

Result<void> unplug(const std::filesystem::path &image)
{
    if (!disk_class)
        return fail(STATUS_NO_SUCH_DEVICE);
    std::lock_guard guard(disk_class->lock);
    std::filesystem::path key = key_of(image);
    auto found = std::find_if(disk_class->disks.begin(), disk_class->disks.end(),
                              [&](const auto &disk) { return disk->path == key; });
    if (found == disk_class->disks.end())
        return fail(STATUS_NO_SUCH_DEVICE);
    Disk &disk = **found;
    // The mount manager is told while the devices and the image are still there.
    for (const auto &unit : disk.units)
        if (unit->announced)
            mountmgr::volume_removed(unit->device_name);
    {
        // The disk stays until the driver unloads, for devices that handles still hold; its host
        // file must not, or every unplugging costs the process a descriptor for good.
        std::unique_lock media(disk.media_lock);
        // Holding media_lock alone waits for transfers under way to end, so the image is not
        // closed beneath one.
        disk.present = false;
        disk.image.close();
    }
    remove_devices(disk);
    // Moved to retired before the emptied slot is erased; erasing first would destroy the units
    // that devices with open handles still point to.
    disk_class->retired.push_back(std::move(*found));
    disk_class->disks.erase(found);
    return {};
}

std::vector<PluggedDisk> plugged()
{
    std::vector<PluggedDisk> all;
    if (!disk_class)
        return all;
    std::lock_guard guard(disk_class->lock);
    for (const auto &disk : disk_class->disks)
        all.push_back(description_of(*disk));
    return all;
}

namespace {

// Constructing this object is what lists the driver; the stage has it start after the mount
// manager that announce looks for.
const BuiltInDriverRegistration registration{{u"\\Driver\\Disk", DriverEntry, StartStage::disk}};

} // namespace

} // namespace nt::drivers::disk
