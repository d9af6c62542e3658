// The AES lookup tables shared by key setup and the block functions (built in AesTables.cpp).
// Each wide entry holds one column word twice, so a 4-byte load at byte offset 0..3 gives the
// word rotated by 0..3 bytes.
#pragma once

#include <array>
#include <cstdint>

using AesByteTable = std::array<uint8_t, 256>;
using AesWideTable = std::array<uint64_t, 256>;

extern constinit const AesByteTable AesSbox;
extern constinit const AesWideTable AesEncRoundTable;
extern constinit const AesWideTable AesEncLastTable;
extern constinit const AesWideTable AesDecRoundTable;
extern constinit const AesWideTable AesDecLastTable;
