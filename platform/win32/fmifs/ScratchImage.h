// A sparse file of the device's size in the machine's own scratch folder, for a tool to make a
// file system in; removed when it goes.
#pragma once

#include "host/common/UniqueFd.h"
#include "win32/fmifs/FormatRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32::fmifs {

struct ImageRegion {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

class ScratchImage {
public:
    static FormatResult<std::unique_ptr<ScratchImage>> create(std::uint64_t length);
    ~ScratchImage();
    ScratchImage(const ScratchImage &) = delete;
    ScratchImage &operator=(const ScratchImage &) = delete;

    const std::string &path() const { return path_; }
    std::uint64_t length() const { return length_; }
    // The parts the tool wrote (SEEK_DATA to SEEK_HOLE), in order; holes read as zeros.
    FormatResult<std::vector<ImageRegion>> written_regions() const;
    // Reads `length` bytes at `offset` of the image.
    FormatStep read(std::uint64_t offset, std::uint8_t *into, std::size_t length) const;
    // Writes `length` bytes at `offset` of the image.
    FormatStep write(std::uint64_t offset, const std::uint8_t *from, std::size_t length);

private:
    ScratchImage(std::string path, host::UniqueFd fd, std::uint64_t length);

    std::string path_;
    host::UniqueFd fd_;
    std::uint64_t length_;
};

} // namespace win32::fmifs
