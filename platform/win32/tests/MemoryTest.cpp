/*
 * Checks that a heap block comes zeroed and can be locked, unlocked and freed, and that bad
 * arguments are refused with the right error.
 */
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Memory, HeapBlocksLockAndUnlock)
{
    void *block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 6000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char *>(block)[5999], 0);
    EXPECT_TRUE(VirtualLock(block, 6000));
    EXPECT_TRUE(VirtualUnlock(block, 6000));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
}

TEST(Memory, BadArgumentsAreRefused)
{
    EXPECT_FALSE(VirtualLock(nullptr, 16));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Its address stands for a handle that is no heap.
    int other_heap;
    EXPECT_EQ(HeapAlloc(&other_heap, 0, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
