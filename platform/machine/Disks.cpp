// The machine's disks: image files plugged into the disk class driver.
#include "machine/MachineKernel.h"

#include "nt/drivers/disk/DiskClass.h"

#include <cstdio>
#include <filesystem>

namespace machine {
namespace {

namespace fs = std::filesystem;
namespace disk = nt::drivers::disk;

} // namespace

// Each configured disk is tried on its own, and a failure is printed to stderr rather than
// returned to the caller.
void MachineKernel::plug_configured_disks()
{
    for (const host::DiskConfig &configured : config_.disks) {
        // A relative image path is taken from the machine's root directory, not from the process's
        // working directory.
        fs::path image = fs::path(configured.image).is_absolute() ? fs::path(configured.image)
                                                                  : layout_.root / configured.image;
        auto plugged = disk::plug(image, disk::PlugOptions{.removable = configured.removable,
                                                                    .vendor = configured.vendor,
                                                                    .product = configured.product,
                                                                    .serial = configured.serial});
        // A missing image leaves its disk out; the rest of the machine still boots.
        std::error_code error;
        // The file is looked for only after plugging failed, to choose between the plain message
        // and the one with the status.
        if (!plugged && !fs::exists(image, error))
            std::fprintf(stderr, "machine kernel: disk %s not plugged: no such file\n", image.c_str());
        else if (!plugged)
            std::fprintf(stderr, "machine kernel: disk %s not plugged (status 0x%08X)\n", image.c_str(),
                         static_cast<unsigned>(plugged.error()));
    }
}

// Gives back the number the disk class driver assigned. To detach the disk again, a caller needs
// this number together with the floppy flag.
host::NtResult<ULONG> MachineKernel::attach_disk(const std::string &image_path, const host::DiskOptions &options)
{
    std::error_code error;
    // A missing path and a directory get the same status, and the error_code overload reports
    // failures without throwing.
    if (!fs::is_regular_file(image_path, error))
        return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
    // The canonical path is absolute and has its symbolic links resolved, so the driver's record
    // of the image does not depend on the working directory.
    auto plugged = PLATFORM_TRY(disk::plug(fs::canonical(image_path, error), disk::PlugOptions{.removable = options.removable, .floppy = options.floppy, .vendor = options.vendor,
                                                                         .product = options.product, .serial = options.serial}));
    return plugged.number;
}

// The number is matched together with the kind, so asking for floppy 0 leaves disk 0 alone. The
// driver unplugs by image path, which the search supplies.
NTSTATUS MachineKernel::detach_disk(ULONG number, bool floppy)
{
    for (const disk::PluggedDisk &plugged : disk::plugged())
        if (plugged.floppy == floppy && plugged.number == number)
            return disk::unplug(plugged.image).error();
    return STATUS_NO_SUCH_DEVICE;
}

std::vector<host::AttachedDisk> MachineKernel::list_disks()
{
    std::vector<host::AttachedDisk> disks;
    // Built afresh from the driver's own list, so configured disks appear beside those attached
    // later.
    for (const disk::PluggedDisk &plugged : disk::plugged())
        disks.push_back({plugged.number, plugged.image.string(), plugged.removable, plugged.floppy});
    return disks;
}

} // namespace machine
