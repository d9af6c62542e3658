// One run of the FAT file system over an arbitrary volume, shared by the libFuzzer target and by
// the GoogleTest that replays its seeds and the inputs it once failed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nt::fuzzing {

// An input is a volume size and a list of patches over a zero-filled volume, so that volumes of
// every FAT kind stay a few kilobytes:
//   u32 sectors                  the volume's size, taken modulo max_volume_sectors, at least 1
//   { u32 offset, u16 length, length bytes }...   little-endian; offsets modulo the volume's size
constexpr std::uint32_t max_volume_sectors = 80u * 2048; // 80 MiB: room for the smallest FAT32

// The patches of a raw volume image: one for each run of sectors that are not all zero.
std::vector<std::uint8_t> encode_volume(std::span<const std::uint8_t> volume);

// Plugs the volume in as the one partition of a disk (guard sectors before and after it), walks,
// opens and reads its tree, writes, renames and deletes a little, and pulls the disk out. Aborts
// when anything outside the partition changed; true when the root folder opened. A kernel must be
// running.
bool fuzz_fat_volume(const std::uint8_t *data, std::size_t size);

} // namespace nt::fuzzing
