/*
 * Opens a drive letter as a raw Win32 volume handle, reads its size and geometry, and copies a
 * scratch image onto it in whole sectors. Opening measures the device at once, so an object that
 * reaches a caller has its shape filled in, and write_image rounds by that shape's sector size.
 * Reads and writes share one handle and its file pointer. Locking, dismounting and unlocking are
 * separate requests that write_image does not make, so their order around it is the caller's to
 * keep.
 */
#include "win32/fmifs/VolumeDevice.h"

#include <ntdddisk.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace win32::fmifs {
namespace {

// Sizes the copy buffer (1 MiB) and so the longest stretch between two progress calls. Being a
// multiple of 512 and 4096, it keeps later pieces of a region on sector boundaries of those sizes.
constexpr std::uint32_t write_chunk = 1u << 20;

// An answer shorter than the record counts as failure, so no caller reads a half-filled structure.
template <class Record>
bool ask(HANDLE device, DWORD code, Record &answer)
{
    // DeviceIoControl requires this pointer when no OVERLAPPED is passed, even if the count is of
    // no interest.
    DWORD returned = 0;
    return DeviceIoControl(device, code, nullptr, 0, &answer, sizeof answer, &returned, nullptr) &&
           returned >= sizeof answer;
}

bool control(HANDLE device, DWORD code)
{
    DWORD returned = 0;
    return DeviceIoControl(device, code, nullptr, 0, nullptr, 0, &returned, nullptr);
}

} // namespace

FormatResult<std::unique_ptr<VolumeDevice>> VolumeDevice::open(char drive_letter)
{
    // For 'C' this gives \\.\C: with no trailing backslash; with one, the name would mean the root
    // directory instead of the volume.
    std::string name = std::string("\\\\.\\") + drive_letter + ":";
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return platform::fail(FormatError::device_failed);
    // The object owns the handle from here on, so a failed measure closes it through the
    // destructor.
    std::unique_ptr<VolumeDevice> device(new VolumeDevice(handle));
    if (auto measured = device->measure(); !measured)
        return platform::fail(measured.error());
    return device;
}

VolumeDevice::~VolumeDevice()
{
    CloseHandle(handle_);
}

FormatStep VolumeDevice::measure()
{
    GET_LENGTH_INFORMATION length{};
    DISK_GEOMETRY geometry{};
    // Length and geometry are both required. The sector size is a divisor below and in
    // write_image, so zero must stop here, and the signed length must be positive before it is
    // cast to unsigned.
    if (!ask(handle_, IOCTL_DISK_GET_LENGTH_INFO, length) || !ask(handle_, IOCTL_DISK_GET_DRIVE_GEOMETRY, geometry) ||
        length.Length.QuadPart <= 0 || geometry.BytesPerSector == 0)
        return platform::fail(FormatError::device_failed);
    shape_.length = static_cast<std::uint64_t>(length.Length.QuadPart);
    shape_.sector_bytes = geometry.BytesPerSector;
    shape_.heads = geometry.TracksPerCylinder;
    shape_.sectors_per_track = geometry.SectorsPerTrack;
    // A floppy or a whole-disk medium has no partition; its volume starts at sector 0.
    PARTITION_INFORMATION partition{};
    // A partition starting at byte 1048576 with 512-byte sectors gives 2048 hidden sectors.
    if (ask(handle_, IOCTL_DISK_GET_PARTITION_INFO, partition))
        shape_.hidden_sectors = static_cast<std::uint32_t>(partition.StartingOffset.QuadPart / geometry.BytesPerSector);
    return std::monostate{};
}

FormatStep VolumeDevice::lock()
{
    if (!control(handle_, FSCTL_LOCK_VOLUME))
        return platform::fail(FormatError::lock_refused);
    return std::monostate{};
}

FormatStep VolumeDevice::dismount()
{
    if (!control(handle_, FSCTL_DISMOUNT_VOLUME))
        return platform::fail(FormatError::write_failed);
    return std::monostate{};
}

FormatStep VolumeDevice::unlock()
{
    if (!control(handle_, FSCTL_UNLOCK_VOLUME))
        return platform::fail(FormatError::write_failed);
    return std::monostate{};
}

// The seek and the read are two steps on one file pointer, so calls on the same object must not
// overlap. A short read is a failure, not a partial success.
FormatStep VolumeDevice::read_at(std::uint64_t offset, std::uint8_t *into, std::uint32_t length)
{
    LARGE_INTEGER where{};
    where.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (!SetFilePointerEx(handle_, where, nullptr, FILE_BEGIN) || !ReadFile(handle_, into, length, &read, nullptr) ||
        read != length)
        return platform::fail(FormatError::device_failed);
    return std::monostate{};
}

FormatStep VolumeDevice::write_at(std::uint64_t offset, const std::uint8_t *data, std::uint32_t length)
{
    LARGE_INTEGER where{};
    where.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    if (!SetFilePointerEx(handle_, where, nullptr, FILE_BEGIN) ||
        !WriteFile(handle_, data, length, &written, nullptr) || written != length)
        return platform::fail(FormatError::write_failed);
    return std::monostate{};
}

// Works in two passes: the first rounds the regions and adds up the total, the second copies. With
// no regions it succeeds without calling `progress`.
FormatStep VolumeDevice::write_image(const ScratchImage &image, bool whole, const WriteProgress &progress)
{
    std::vector<ImageRegion> regions;
    if (whole) {
        regions.push_back({0, image.length()});
    } else {
        // Holes are left out here, so the device keeps its old bytes there.
        auto written = image.written_regions();
        if (!written)
            return platform::fail(written.error());
        regions = std::move(written.value());
    }
    // The device takes whole sectors only: each region grows to the sectors it touches.
    std::uint64_t sector = shape_.sector_bytes;
    std::uint64_t total = 0;
    for (ImageRegion &region : regions) {
        // With 512-byte sectors, a region at 700 of length 100 starts at 512 and ends at 1311 /
        // 512 * 512 = 1024. The cap at the image's length stops the rounding from reading past its
        // end. Neighbours that come to share a sector both write it, with the same image bytes.
        std::uint64_t start = region.offset / sector * sector;
        std::uint64_t end = std::min((region.offset + region.length + sector - 1) / sector * sector, image.length());
        region = {start, end - start};
        total += region.length;
    }
    std::vector<std::uint8_t> buffer(write_chunk);
    std::uint64_t done = 0;
    for (const ImageRegion &region : regions) {
        for (std::uint64_t at = region.offset; at < region.offset + region.length;) {
            auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(write_chunk, region.offset + region.length - at));
            if (auto read = image.read(at, buffer.data(), length); !read)
                return read;
            if (auto written = write_at(at, buffer.data(), length); !written)
                return written;
            at += length;
            done += length;
            // Asked after each piece is on the device, so a cancel leaves the earlier pieces
            // written.
            if (!progress(done, total))
                return platform::fail(FormatError::cancelled);
        }
    }
    return std::monostate{};
}

} // namespace win32::fmifs
