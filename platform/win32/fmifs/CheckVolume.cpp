#include "win32/fmifs/CheckVolume.h"

#include "win32/fmifs/CheckTool.h"
#include "win32/fmifs/ScratchImage.h"
#include "win32/fmifs/VolumeDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win32::fmifs {
namespace {

constexpr std::uint32_t chunk_bytes = 1u << 20;
// The copy to the image counts for this share of the percent, the checker's run up to the
// next mark, and writing the repairs back for the rest.
constexpr unsigned percent_after_copy = 40;
constexpr unsigned percent_after_tool = 60;
constexpr unsigned percent_done = 100;

std::uint32_t chunk_at(std::uint64_t at, std::uint64_t length)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk_bytes, length - at));
}

unsigned percent_between(unsigned from, unsigned to, std::uint64_t done, std::uint64_t total)
{
    return from + static_cast<unsigned>(total ? done * (to - from) / total : 0);
}

bool all_zero(const std::vector<std::uint8_t> &bytes, std::uint32_t length)
{
    return std::all_of(bytes.begin(), bytes.begin() + length, [](std::uint8_t b) { return b == 0; });
}

// The image stays sparse where the volume is zero, as a fresh volume mostly is.
FormatStep copy_to_image(VolumeDevice &device, ScratchImage &image, const ProgressSink &progress)
{
    std::vector<std::uint8_t> buffer(chunk_bytes);
    std::uint64_t length = image.length();
    for (std::uint64_t at = 0; at < length;) {
        std::uint32_t size = chunk_at(at, length);
        if (auto read = device.read_at(at, buffer.data(), size); !read)
            return read;
        if (!all_zero(buffer, size))
            if (auto written = image.write(at, buffer.data(), size); !written)
                return written;
        at += size;
        if (!progress(percent_between(0, percent_after_copy, at, length)))
            return platform::fail(FormatError::cancelled);
    }
    return std::monostate{};
}

// Only the chunks the checker changed go back, so a clean volume is written nowhere.
FormatResult<bool> write_changes(VolumeDevice &device, const ScratchImage &image, const ProgressSink &progress)
{
    std::vector<std::uint8_t> on_volume(chunk_bytes);
    std::vector<std::uint8_t> repaired(chunk_bytes);
    std::uint64_t length = image.length();
    bool changed = false;
    for (std::uint64_t at = 0; at < length;) {
        std::uint32_t size = chunk_at(at, length);
        if (auto read = device.read_at(at, on_volume.data(), size); !read)
            return platform::fail(read.error());
        if (auto read = image.read(at, repaired.data(), size); !read)
            return platform::fail(read.error());
        if (std::memcmp(on_volume.data(), repaired.data(), size) != 0) {
            if (auto written = device.write_at(at, repaired.data(), size); !written)
                return platform::fail(written.error());
            changed = true;
        }
        at += size;
        // Stopping halfway would leave the volume half repaired, so a "stop" here is not heard.
        progress(percent_between(percent_after_tool, percent_done, at, length));
    }
    return changed;
}

} // namespace

FormatResult<bool> check_volume(const CheckRequest &request, const ProgressSink &progress)
{
    if (!progress(0))
        return platform::fail(FormatError::cancelled);
    auto device = VolumeDevice::open(request.drive_letter);
    if (!device)
        return platform::fail(device.error());
    VolumeDevice &volume = *device.value();
    // Taken before the copy, so nothing changes the volume between the copy and the write-back.
    if (auto locked = volume.lock(); !locked)
        return platform::fail(locked.error());
    auto image = ScratchImage::create(volume.shape().length);
    if (!image)
        return platform::fail(image.error());
    if (auto copied = copy_to_image(volume, *image.value(), progress); !copied)
        return platform::fail(copied.error());
    if (request.repair)
        if (auto repaired = repair_image(request.file_system, image.value()->path()); !repaired)
            return platform::fail(repaired.error());
    auto clean = image_is_clean(request.file_system, image.value()->path());
    if (!clean)
        return platform::fail(clean.error());
    if (!progress(percent_after_tool))
        return platform::fail(FormatError::cancelled);
    bool changed = false;
    if (request.repair) {
        auto written = write_changes(volume, *image.value(), progress);
        if (!written)
            return platform::fail(written.error());
        changed = written.value();
    }
    // A repaired volume is dismounted so that its file system forgets what it had read before;
    // the next open mounts the repaired one. An unchanged one is only unlocked.
    auto released = changed ? volume.dismount() : volume.unlock();
    if (!released)
        return platform::fail(released.error());
    if (!request.repair)
        progress(percent_done);
    return clean.value();
}

} // namespace win32::fmifs
