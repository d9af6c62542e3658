#pragma once

#include "nt/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace nt::drivers::disk {

// An image file opened for the life of a plugged disk; read-only when the host file is.
class DiskImage {
public:
    static Result<DiskImage> open(const std::filesystem::path &path);

    DiskImage(DiskImage &&other) noexcept;
    DiskImage &operator=(DiskImage &&other) noexcept;
    DiskImage(const DiskImage &) = delete;
    DiskImage &operator=(const DiskImage &) = delete;
    ~DiskImage();

    std::uint64_t size() const { return size_; }
    bool read_only() const { return read_only_; }

    // Gives the host file back; reads and writes fail after it. Size and read-only stay known.
    void close();

    Result<void> read(std::uint64_t offset, std::span<std::byte> into) const;
    Result<void> write(std::uint64_t offset, std::span<const std::byte> from) const;

private:
    DiskImage(int fd, std::uint64_t size, bool read_only) : fd_(fd), size_(size), read_only_(read_only) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool read_only_ = false;
};

} // namespace nt::drivers::disk
