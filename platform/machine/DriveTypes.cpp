/*
 * Sorts a drive into one of the host's drive types, either by its device object or by a configured
 * word, and has a fallback for both: unknown for a device, fixed for a word.
 */
#include "machine/DriveTypes.h"

#include <string_view>
#include <utility>

namespace machine {

host::DriveType drive_type_of(const DEVICE_OBJECT &device)
{
    if (device.DeviceType == FILE_DEVICE_CD_ROM || device.DeviceType == FILE_DEVICE_CD_ROM_FILE_SYSTEM)
        return host::DriveType::cdrom;
    if (device.Characteristics & FILE_REMOTE_DEVICE)
        return host::DriveType::remote;
    // Must come before the disk test: a stick is FILE_DEVICE_DISK with FILE_REMOVABLE_MEDIA set,
    // and would otherwise be called fixed.
    if (device.Characteristics & (FILE_REMOVABLE_MEDIA | FILE_FLOPPY_DISKETTE))
        return host::DriveType::removable;
    if (device.DeviceType == FILE_DEVICE_DISK || device.DeviceType == FILE_DEVICE_DISK_FILE_SYSTEM ||
        device.DeviceType == FILE_DEVICE_VIRTUAL_DISK)
        return host::DriveType::fixed;
    return host::DriveType::unknown;
}

host::DriveType drive_type_named(const std::string &name)
{
    constexpr std::pair<std::string_view, host::DriveType> names[] = {
        {"fixed", host::DriveType::fixed},   {"removable", host::DriveType::removable},
        {"cdrom", host::DriveType::cdrom},   {"remote", host::DriveType::remote},
        {"ramdisk", host::DriveType::ramdisk},
    };
    // The match is exact, case included: "cdrom" gives cdrom, but "CDROM" falls through to fixed.
    for (const auto &[text, type] : names)
        if (name == text)
            return type;
    return host::DriveType::fixed;
}

} // namespace machine
