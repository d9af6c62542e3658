#pragma once

#include "nt/Result.h"

#include <ntddk.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nt::drivers::disk {

// The disk class driver (\Driver\Disk): image files of the machine as disks.
//
// A hard-disk image becomes \Device\HarddiskN (N from 1; 0 stands for the system disk, which on
// this machine is the host folder behind C: and has no disk device). Partition0 is the whole disk;
// Partition1.. are the MBR's primary partitions, then its logical ones. Each partition is a volume
// device \Device\HarddiskVolumeK that its PartitionM name links to, as on Windows; Partition0
// links to \Device\HarddiskN\DRN. An image without a partition table on removable media is one
// partition covering the whole disk, as Windows treats a superfloppy; on a fixed disk it has
// Partition0 only, as an uninitialised disk. A floppy image is \Device\FloppyN, one volume that
// holds no partitions. Partitions of a type a file system of the machine mounts (and every
// superfloppy and floppy) are announced to the mount manager, which gives them drive letters.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

struct PlugOptions {
    bool removable = false;
    bool floppy = false; // an image of a floppy format, as \Device\FloppyN
    // What the storage descriptor reports; empty ones take the class's defaults.
    std::string vendor{};
    std::string product{};
    std::string serial{};
};

struct PluggedDisk {
    std::filesystem::path image;
    std::u16string device; // \Device\HarddiskN\Partition0, or \Device\FloppyN
    ULONG number;
    bool floppy;
    bool removable;
    bool read_only;                      // the image file could not be opened for writing
    std::vector<std::u16string> partitions; // \Device\HarddiskN\PartitionM, M from 1
};

// Plugs an image in at run time, as a disk attached to a running PC: its devices are created and
// its volumes announced before this returns. An image plugged already is refused
// (STATUS_OBJECT_NAME_COLLISION), and so is a floppy image of no floppy size (STATUS_UNRECOGNIZED_MEDIA).
Result<PluggedDisk> plug(const std::filesystem::path &image, const PlugOptions &options);

// Pulls the disk out: its drive letters go, its names go, and requests of handles still open on
// it fail with STATUS_NO_SUCH_DEVICE.
Result<void> unplug(const std::filesystem::path &image);

std::vector<PluggedDisk> plugged();

} // namespace nt::drivers::disk
