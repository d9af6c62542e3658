// DOS device names and the drive letters among them.
#include "machine/MachineKernel.h"

#include "machine/DriveTypes.h"

#include <algorithm>

namespace machine {
namespace {

// list_drives walks this range in order, so the drives it returns are sorted by letter.
constexpr char16_t first_letter = u'A';
constexpr char16_t last_letter = u'Z';

} // namespace

NTSTATUS MachineKernel::define_dos_device(std::u16string_view name, std::u16string_view target)
{
    return links_.define(name, target);
}

NTSTATUS MachineKernel::remove_dos_device(std::u16string_view name, const std::u16string *exact_target)
{
    return links_.remove(name, exact_target);
}

host::NtResult<std::vector<std::u16string>> MachineKernel::query_dos_device(std::u16string_view name)
{
    return links_.query(name);
}

host::NtResult<std::vector<std::u16string>> MachineKernel::list_dos_devices()
{
    return links_.list();
}

// Asks the kernel's namespace rather than links_, so a letter counts as a drive however its name
// came to be there.
std::vector<host::DriveLetter> MachineKernel::list_drives()
{
    std::vector<host::DriveLetter> drives;
    for (char16_t letter = first_letter; letter <= last_letter; ++letter) {
        std::u16string root{u'\\', u'?', u'?', u'\\', letter, u':'};
        auto found = kernel_.names().lookup(root);
        // A letter that leads nowhere, or to an object that is not a device, is left out of the
        // list.
        if (!found || found->object.type() != &nt::ob::device_type)
            continue;
        // A folder drive is what machine.conf says it is; every other letter is what its device is.
        auto folder = std::find_if(config_.drives.begin(), config_.drives.end(),
                                   [&](const host::DriveConfig &drive) { return drive.letter == letter; });
        // Letters are compared as they stand, so a folder drive has to be configured in upper case
        // to be found here.
        host::DriveType type = folder != config_.drives.end() ? drive_type_named(folder->type)
                                                               : drive_type_of(*found->object.as<DEVICE_OBJECT>());
        drives.push_back({letter, type});
    }
    return drives;
}

} // namespace machine
