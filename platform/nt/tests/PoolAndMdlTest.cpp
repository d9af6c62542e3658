/*
 * Checks pool accounting by tag, injected allocation failures, and how memory descriptor lists map
 * their buffers. The failure objects work for as long as they are in scope, so where a test
 * declares one decides which calls it can affect. Usage is compared with a snapshot taken first,
 * not with absolute numbers.
 */
#include "KernelFixture.h"

#include "nt/mm/Mdl.h"

#include <vector>

namespace nt::test {
namespace {

constexpr ULONG test_tag = mm::pool_tag("VKMM");
constexpr ULONG other_tag = mm::pool_tag("Othr");

TEST(Pool, AccountsLiveBlocksPerTag)
{
    mm::TagUsage before = mm::pool_usage(test_tag);
    PVOID a = ExAllocatePoolWithTag(NonPagedPool, 100, test_tag);
    PVOID b = ExAllocatePoolWithTag(NonPagedPool, 28, test_tag);
    mm::TagUsage during = mm::pool_usage(test_tag);
    EXPECT_EQ(during.live_blocks, before.live_blocks + 2);
    // 100 + 28 = 128: the bytes asked for are counted, without any rounding of the blocks.
    EXPECT_EQ(during.live_bytes, before.live_bytes + 128);
    ExFreePoolWithTag(a, test_tag);
    ExFreePool(b);
    EXPECT_EQ(mm::pool_usage(test_tag).live_blocks, before.live_blocks);
    // This count only grows; freeing the two blocks lowers the live figures but not the number of
    // allocations made.
    EXPECT_EQ(mm::pool_usage(test_tag).allocations, before.allocations + 2);
}

TEST(Pool, InjectedFailureRefusesTheNthAllocationOnly)
{
    std::vector<PVOID> blocks;
    {
        // Counting starts at this object, so the third call fails, which is index 2, and the
        // fourth and fifth succeed again.
        auto failure = mm::PoolFailure::nth_allocation(3);
        for (int i = 0; i < 5; ++i)
            blocks.push_back(ExAllocatePoolWithTag(NonPagedPool, 16, test_tag));
        EXPECT_EQ(failure.failures(), 1u);
    }
    EXPECT_EQ(blocks[2], nullptr);
    for (int i : {0, 1, 3, 4}) {
        ASSERT_NE(blocks[i], nullptr);
        ExFreePoolWithTag(blocks[i], test_tag);
    }
}

TEST(Pool, InjectedFailureByTagLeavesOtherTagsAlone)
{
    auto failure = mm::PoolFailure::every_allocation_with_tag(test_tag);
    EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 16, test_tag), nullptr);
    PVOID other = ExAllocatePoolWithTag(NonPagedPool, 16, other_tag);
    EXPECT_NE(other, nullptr);
    ExFreePoolWithTag(other, other_tag);
}

using PoolInKernel = KernelTest;

TEST_F(PoolInKernel, ExhaustedPoolFailsRequestAndDeviceCreation)
{
    // The driver is loaded before the failure starts, so that only the calls below meet an empty
    // pool.
    PDRIVER_OBJECT driver = load();
    auto failure = mm::PoolFailure::every_allocation();
    EXPECT_EQ(IoAllocateIrp(2, FALSE), nullptr);
    EXPECT_EQ(IoAllocateMdl(&failure, 16, FALSE, FALSE, nullptr), nullptr);
    UNICODE_STRING name = unicode(u"\\Device\\NoMemory");
    PDEVICE_OBJECT device = nullptr;
    EXPECT_EQ(IoCreateDevice(driver, 64, &name, FILE_DEVICE_DISK, 0, FALSE, &device), STATUS_INSUFFICIENT_RESOURCES);
}

TEST(Mdl, DescribesTheBufferAndMapsUnlessMappingIsMadeToFail)
{
    // Page alignment makes the byte offset predictable: the buffer starts 100 bytes into its page.
    alignas(4096) static char buffer[2 * PAGE_SIZE];
    char *start = buffer + 100;
    PMDL mdl = IoAllocateMdl(start, 3000, FALSE, FALSE, nullptr);
    ASSERT_NE(mdl, nullptr);
    EXPECT_EQ(MmGetMdlVirtualAddress(mdl), start);
    EXPECT_EQ(MmGetMdlByteCount(mdl), 3000u);
    EXPECT_EQ(MmGetMdlByteOffset(mdl), 100u);
    MmProbeAndLockPages(mdl, KernelMode, IoWriteAccess);
    {
        // While this is in scope a mapping gives null; the same list maps to the original address
        // once the block has ended.
        mm::MappingFailure failure;
        EXPECT_EQ(MmGetSystemAddressForMdlSafe(mdl, NormalPagePriority), nullptr);
    }
    EXPECT_EQ(MmGetSystemAddressForMdlSafe(mdl, NormalPagePriority), start);
    MmUnlockPages(mdl);
    IoFreeMdl(mdl);
}

TEST(Mdl, NonPagedPoolKeepsItsAddressWhenMappingFails)
{
    PVOID pool = ExAllocatePoolWithTag(NonPagedPool, 512, test_tag);
    PMDL mdl = IoAllocateMdl(pool, 512, FALSE, FALSE, nullptr);
    ASSERT_NE(mdl, nullptr);
    // Nonpaged pool already has a system address, which this call records in the list. Asking for
    // it later needs no new mapping, so the injected failure has nothing to refuse.
    MmBuildMdlForNonPagedPool(mdl);
    mm::MappingFailure failure;
    EXPECT_EQ(MmGetSystemAddressForMdlSafe(mdl, NormalPagePriority), pool);
    IoFreeMdl(mdl);
    ExFreePoolWithTag(pool, test_tag);
}

} // namespace
} // namespace nt::test
