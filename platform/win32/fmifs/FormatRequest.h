// One format as FormatEx is asked for it, and how it can fail.
#pragma once

#include "base/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace win32::fmifs {

enum class FileSystemKind { fat, fat32, ntfs };

enum class FormatError {
    bad_request,   // a root, file-system name, label or cluster size the library does not take
    device_failed, // the volume could not be opened or measured
    no_scratch,    // the scratch image could not be made
    tool_missing,
    tool_failed,
    lock_refused,
    write_failed,
    cancelled, // the callback asked to stop
};

template <typename T>
using FormatResult = platform::Result<T, FormatError>;
using FormatStep = FormatResult<std::monostate>;

struct FormatRequest {
    char drive_letter = 'A';
    FileSystemKind file_system = FileSystemKind::fat;
    std::string label; // ANSI
    bool quick = true;
    std::uint32_t cluster_bytes = 0; // 0: the tool's default
};

// What the device the volume lives on looks like to the tools.
struct DeviceShape {
    std::uint64_t length = 0;
    std::uint32_t sector_bytes = 0;
    std::uint32_t hidden_sectors = 0; // sectors before the partition
    std::uint32_t heads = 0;
    std::uint32_t sectors_per_track = 0;
};

// Told the percent done; false stops the format.
using ProgressSink = std::function<bool(unsigned percent)>;

} // namespace win32::fmifs
