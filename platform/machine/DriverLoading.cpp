// Drivers from .sys images: the image's NT path leads through a folder drive to a Linux file.
#include "machine/MachineKernel.h"

#include "nt/fs/hostfs/HostNames.h"

#include <algorithm>
#include <filesystem>

namespace machine {
namespace {

namespace fs = std::filesystem;

std::u16string folder_device_of(char letter)
{
    return std::u16string(u"\\Device\\HostFolder") + static_cast<char16_t>(letter);
}

} // namespace

NTSTATUS MachineKernel::load_driver(std::u16string_view driver_name, std::u16string_view image_path)
{
    auto found = kernel_.names().lookup(image_path);
    if (!found)
        return found.error();
    // The image must be a file on a folder drive: nothing else has a Linux file behind it to load.
    for (const host::DriveConfig &drive : config_.drives) {
        auto device = kernel_.names().lookup(folder_device_of(drive.letter));
        if (!device || device->object.get() != found->object.get())
            continue;
        std::error_code error;
        fs::path root = fs::canonical(drive.letter == 'C' ? layout_.system_drive() : layout_.root / drive.folder, error);
        if (error)
            return STATUS_OBJECT_PATH_NOT_FOUND;
        auto resolved = nt::fs::hostfs::resolve(root.string(), found->remaining);
        if (!resolved)
            return resolved.error();
        if (!resolved->exists || !fs::is_regular_file(resolved->path, error))
            return STATUS_OBJECT_NAME_NOT_FOUND;
        return drivers_.load(kernel_, driver_name, resolved->path);
    }
    return STATUS_OBJECT_NAME_NOT_FOUND;
}

NTSTATUS MachineKernel::unload_driver(std::u16string_view driver_name)
{
    return drivers_.unload(kernel_, driver_name);
}

} // namespace machine
