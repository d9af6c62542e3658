// Drivers from .sys images: the image's NT path leads through a folder drive to a Linux file, or
// to a file of a mounted volume (a FAT or NTFS stick), which is copied out to a scratch file first.
#include "machine/MachineKernel.h"

#include "host/common/MemoryImage.h"
#include "host/common/ScratchImages.h"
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

// The loader opens an image by path, so it gets a scratch copy of its own, gone again once loaded.
NTSTATUS MachineKernel::load_driver_from_volume(std::u16string_view driver_name, std::u16string_view image_path)
{
    host::ScratchFile copy = host::make_scratch_file(layout_);
    if (!copy.file)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = host::copy_image(*this, image_path, copy.file.get());
    if (NT_SUCCESS(status))
        status = drivers_.load(kernel_, driver_name, copy.path);
    std::error_code ignored;
    fs::remove(copy.path, ignored);
    return status;
}

NTSTATUS MachineKernel::load_driver(std::u16string_view driver_name, std::u16string_view image_path)
{
    auto found = kernel_.names().lookup(image_path);
    if (!found)
        return found.error();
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
    return load_driver_from_volume(driver_name, image_path);
}

NTSTATUS MachineKernel::unload_driver(std::u16string_view driver_name)
{
    return drivers_.unload(kernel_, driver_name);
}

} // namespace machine
