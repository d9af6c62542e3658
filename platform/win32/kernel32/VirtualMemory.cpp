/*
 * Maps and releases blocks of anonymous memory and remembers each live one by start address and
 * length. VirtualAlloc records a block, VirtualFree looks it up and drops it, and
 * addressable_block_range checks ranges against the same map, all under one lock. That lock is let
 * go on return, so a caller must see to it that the block is not freed while it uses the pointer.
 */
#include "win32/kernel32/VirtualMemory.h"

#include <windows.h>

#include <sys/mman.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <mutex>

namespace win32 {
namespace {

constexpr std::uint64_t addressable_limit = std::uint64_t{1} << 32;

struct Blocks {
    std::mutex lock;
    std::map<std::uintptr_t, std::size_t> lengths; // by start address
};

Blocks &blocks()
{
    static Blocks all;
    return all;
}

std::size_t whole_pages(std::size_t length)
{
    auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up: with 4096-byte pages, 5000 bytes become 8192.
    return (length + page - 1) / page * page;
}

} // namespace

void *addressable_block_range(std::uint32_t address, std::size_t length)
{
    Blocks &all = blocks();
    std::lock_guard hold(all.lock);
    // upper_bound finds the first block starting beyond the address, so only the one before it can
    // hold the address.
    auto after = all.lengths.upper_bound(address);
    if (after == all.lengths.begin())
        return nullptr;
    auto block = std::prev(after);
    std::uint64_t offset = address - block->first;
    // In an 8192-byte block, offset 8000 leaves 192 bytes, so a length of 200 is refused.
    // Subtracting avoids a sum that could wrap.
    if (offset > block->second || length > block->second - offset)
        return nullptr;
    return reinterpret_cast<void *>(static_cast<std::uintptr_t>(address));
}

} // namespace win32

using namespace win32;

// Only what the programs here ask for: a fresh read-write block, committed at once, and its release.
LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
    if (lpAddress != nullptr || dwSize == 0 || !(flAllocationType & MEM_COMMIT) || flProtect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::size_t length = whole_pages(dwSize);
    // MAP_32BIT keeps the block within the low 2 GiB, inside what a 32-bit address reaches.
    void *block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (block == MAP_FAILED || reinterpret_cast<std::uintptr_t>(block) + length > addressable_limit) {
        if (block != MAP_FAILED)
            ::munmap(block, length);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Blocks &all = blocks();
    std::lock_guard hold(all.lock);
    // The rounded length is kept, so range checks accept the whole last page.
    all.lengths[reinterpret_cast<std::uintptr_t>(block)] = length;
    return block;
}

BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
    Blocks &all = blocks();
    std::lock_guard hold(all.lock);
    auto block = all.lengths.find(reinterpret_cast<std::uintptr_t>(lpAddress));
    // The map is searched for an exact start, so an address inside a block is refused.
    if (dwFreeType != MEM_RELEASE || dwSize != 0 || block == all.lengths.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::munmap(lpAddress, block->second);
    // Erased before the lock is let go, so a new block mapped at the same address is recorded only
    // after the old record has gone.
    all.lengths.erase(block);
    return TRUE;
}
