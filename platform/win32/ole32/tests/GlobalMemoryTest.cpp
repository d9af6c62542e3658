// Global memory: fixed blocks are their own handles, movable ones are locked to reach them, and
// the lock count answers GlobalUnlock as Windows does.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Takes global blocks through allocation, locking, unlocking and freeing, and checks the result
// and last error on the way. Movable blocks have a handle apart from their address, and their
// locks nest. While locked, the address is accepted in the handle's place. A fixed block has one
// value for both.
TEST(GlobalMemory, MovableBlocksAreReachedThroughTheirLocks)
{
    HGLOBAL block = GlobalAlloc(GHND, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100u);
    auto *first = static_cast<unsigned char *>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(static_cast<void *>(first), block);
    EXPECT_EQ(first[99], 0);
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_TRUE(GlobalUnlock(block)) << "one lock is left";
    // FALSE comes back both when the last lock goes and when there was none. Only the last error
    // tells them apart, so it is read straight after each call.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalFree(block), block) << "a second free fails";
}

TEST(GlobalMemory, AMovableBlocksLockedAddressStandsForItsHandle)
{
    HGLOBAL block = GlobalAlloc(GHND, 64);
    auto *address = static_cast<char *>(GlobalLock(block));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(GlobalSize(address), 64u);
    EXPECT_EQ(GlobalLock(address), address);
    // The lock by handle and the lock by address share one count, so one is still left here.
    EXPECT_TRUE(GlobalUnlock(address));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(address), 0u) << "a freed block is gone by either name";
}

TEST(GlobalMemory, AFixedBlockIsItsOwnAddress)
{
    HGLOBAL block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), block);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

} // namespace
