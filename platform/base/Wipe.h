// Wiping bytes that held a caller's secrets before their memory is reused: stores the compiler
// must keep although nothing reads the bytes again, and a buffer that wipes itself when it is
// released or grows.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace base {

// Zeroes `size` bytes at `data`. A memset before a free is a dead store the optimiser may drop;
// the barrier after it claims to read the memory, so the stores stay, at memset's speed.
inline void wipe(void *data, std::size_t size)
{
    std::memset(data, 0, size);
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

inline void wipe(std::span<std::byte> bytes)
{
    wipe(bytes.data(), bytes.size());
}

// An allocator whose blocks are wiped before they go back to the heap, so that a container of it
// leaves no copy of its content behind when it moves to a larger block or is destroyed.
template <typename T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T *block, std::size_t count) noexcept
    {
        wipe(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }

    template <typename U>
    bool operator==(const WipingAllocator<U> &) const noexcept
    {
        return true;
    }
};

// Bytes that may hold a secret for a while: wiped on every release of their storage.
using WipedBytes = std::vector<std::byte, WipingAllocator<std::byte>>;

} // namespace base
