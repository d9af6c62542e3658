#include "win32/fmifs/FormatVolume.h"

#include "win32/fmifs/FormatTool.h"
#include "win32/fmifs/ScratchImage.h"
#include "win32/fmifs/VolumeDevice.h"

namespace win32::fmifs {
namespace {

// The tool's run counts for this share of the percent; writing the volume for the rest.
constexpr unsigned percent_after_tool = 10;
constexpr unsigned percent_done = 100;

} // namespace

FormatStep format_volume(const FormatRequest &request, const ProgressSink &progress)
{
    if (!progress(0))
        return platform::fail(FormatError::cancelled);
    auto device = VolumeDevice::open(request.drive_letter);
    if (!device)
        return platform::fail(device.error());
    const DeviceShape &shape = device.value()->shape();
    auto image = ScratchImage::create(shape.length);
    if (!image)
        return platform::fail(image.error());
    auto command = tool_command(request, shape, image.value()->path());
    if (!command)
        return platform::fail(command.error());
    if (auto made = run_tool(command.value()); !made)
        return made;
    if (!progress(percent_after_tool))
        return platform::fail(FormatError::cancelled);
    // The file systems here answer no request of a dismounted volume, not even the dismounting
    // handle's, so the image goes on while the lock keeps every other handle out, and the
    // dismount after it makes the old file system forget what it knew.
    if (auto locked = device.value()->lock(); !locked)
        return locked;
    unsigned last = percent_after_tool;
    auto written = device.value()->write_image(*image.value(), !request.quick, [&](std::uint64_t done, std::uint64_t total) {
        unsigned percent = percent_after_tool +
                           static_cast<unsigned>(total ? done * (percent_done - percent_after_tool) / total : 0);
        if (percent == last)
            return true;
        last = percent;
        return progress(percent);
    });
    if (!written)
        return written;
    return device.value()->dismount();
}

} // namespace win32::fmifs
