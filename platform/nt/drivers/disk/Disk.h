#pragma once

#include "nt/drivers/disk/DiskClass.h"
#include "nt/drivers/disk/DiskImage.h"
#include "nt/ob/Object.h"

#include <ntdddisk.h>

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nt::drivers::disk {

// The revision every disk reports in its storage descriptor.
constexpr std::string_view product_revision = "1.0";

struct Disk;

// One device of a disk: the whole disk (partition 0), a partition, or a floppy.
struct Unit {
    Disk *disk = nullptr;
    ULONG partition_number = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    UCHAR type = PARTITION_ENTRY_UNUSED;
    bool boot = false;
    ULONG hidden_sectors = 0;
    bool announced = false;       // told to the mount manager, which gives it a letter
    std::u16string device_name;   // \Device\HarddiskVolumeK, \Device\HarddiskN\DRN, \Device\FloppyN
    std::u16string link_name;     // \Device\HarddiskN\PartitionM; empty for a floppy
    std::vector<unsigned char> unique_id;
    PDEVICE_OBJECT device = nullptr;
};

// A plugged image. It outlives its unplugging until the driver unloads, since devices of handles
// still open point to it. media_lock is shared by every transfer and held alone by the unplugging
// and the media changes; it is never held while another driver is called.
struct Disk {
    Disk(std::filesystem::path image_path, DiskImage opened) : path(std::move(image_path)), image(std::move(opened)) {}

    std::filesystem::path path;
    DiskImage image;
    ULONG number = 0;
    bool floppy = false;
    bool removable = false;
    DISK_GEOMETRY geometry{};
    ULONG signature = 0;
    bool partitioned = false;
    std::string vendor;
    std::string product;
    std::string serial;
    std::vector<std::unique_ptr<Unit>> units; // the whole disk first
    ob::ObjectRef directory;                  // \Device\HarddiskN

    std::shared_mutex media_lock;
    bool present = true;
    bool ejected = false;
    ULONG removal_preventions = 0;
    ULONG media_changes = 0;
};

// What a disk device's extension holds.
struct UnitExtension {
    Unit *unit;
};

inline Unit &unit_of(PDEVICE_OBJECT device)
{
    return *static_cast<UnitExtension *>(device->DeviceExtension)->unit;
}

NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0);
NTSTATUS transfer(Unit &unit, PIRP irp);
NTSTATUS device_control(Unit &unit, PIRP irp);

} // namespace nt::drivers::disk
