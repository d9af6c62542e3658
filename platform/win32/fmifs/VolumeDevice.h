// The volume being formatted, opened as \\.\X: through the process's own calls: its shape for
// the tools, and the new file system written over it while the volume is locked.
#pragma once

#include "win32/fmifs/FormatRequest.h"
#include "win32/fmifs/ScratchImage.h"

#include <windef.h>

#include <functional>
#include <memory>

namespace win32::fmifs {

class VolumeDevice {
public:
    static FormatResult<std::unique_ptr<VolumeDevice>> open(char drive_letter);
    ~VolumeDevice();
    VolumeDevice(const VolumeDevice &) = delete;
    VolumeDevice &operator=(const VolumeDevice &) = delete;

    const DeviceShape &shape() const { return shape_; }
    // FSCTL_LOCK_VOLUME: refused while any other handle is open on the volume.
    FormatStep lock();
    // Writes the image's written regions (every byte of it for a full format) in whole sectors,
    // telling `progress` the share written so far.
    using WriteProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    FormatStep write_image(const ScratchImage &image, bool whole, const WriteProgress &progress);
    // FSCTL_DISMOUNT_VOLUME: the old file system lets go, the next open mounts what was written.
    FormatStep dismount();
    // FSCTL_UNLOCK_VOLUME, for a volume left as it was.
    FormatStep unlock();
    // Whole sectors at a sector's offset.
    FormatStep read_at(std::uint64_t offset, std::uint8_t *into, std::uint32_t length);
    FormatStep write_at(std::uint64_t offset, const std::uint8_t *data, std::uint32_t length);

private:
    explicit VolumeDevice(HANDLE handle) : handle_(handle) {}
    FormatStep measure();

    HANDLE handle_;
    DeviceShape shape_{};
};

} // namespace win32::fmifs
