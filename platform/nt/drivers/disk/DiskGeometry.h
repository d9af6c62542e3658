#pragma once

#include <ntdddisk.h>

#include <cstdint>
#include <optional>

namespace nt::drivers::disk {

// The geometry of a floppy image, known by its size alone; nothing for a size no drive formats.
std::optional<DISK_GEOMETRY> floppy_geometry(std::uint64_t size);

// Hard disks report the translated geometry of their era: 64 heads of 32 sectors (a megabyte a
// cylinder) up to a gigabyte, 255 heads of 63 sectors beyond; the last partial cylinder is not counted.
DISK_GEOMETRY hard_disk_geometry(std::uint64_t size, bool removable);

} // namespace nt::drivers::disk
