// Blocks of whole pages from VirtualAlloc, all below 4 GiB, so that a 32-bit address can name
// them as it does in a Windows 9x process. The VWIN32 device takes its callers' addresses
// through here and refuses any that falls outside a live block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

// The memory at `address` when all `length` bytes lie within one block; nullptr otherwise.
void *addressable_block_range(std::uint32_t address, std::size_t length);

} // namespace win32
