#pragma once

#include <ntddk.h>

#include <string_view>
#include <vector>

namespace nt::drivers::mountmgr {

// \Device\MountPointManager: drive letters for the volumes that arrive, the points drivers create
// and delete, and the arrival and removal of letters to DriveNotification listeners.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

// A letter a volume, known by its unique id, was given before; a machine keeps them in
// SYSTEM\MountedDevices from one boot to the next.
struct RememberedLetter {
    char16_t letter;
    std::vector<unsigned char> unique_id;
};
// What the database held when the machine last ran, for the volumes that arrive from now on.
void remember_letters(const std::vector<RememberedLetter> &letters);

// A volume went away under its links (its disk was unplugged): its drive letters go, and the letter
// is remembered for the volume's next arrival, as the system's mount manager remembers it.
void volume_removed(std::u16string_view device_name);

} // namespace nt::drivers::mountmgr
