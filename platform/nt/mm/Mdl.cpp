/*
 * Models memory descriptor lists as bookkeeping: locking and mapping set flags on the MDL, and the
 * system address is the buffer's own address. An MDL is allocated and perhaps chained to an IRP,
 * then either marked as nonpaged pool or locked, mapped, unlocked and freed. A shared counter lets
 * mapping be made to fail on demand.
 */
#include "nt/mm/Mdl.h"

#include "nt/mm/Pool.h"

#include <atomic>

namespace nt::mm {
namespace {

constexpr ULONG mdl_tag = pool_tag("Mdl ");
constexpr ULONG_PTR page_mask = PAGE_SIZE - 1;
constexpr ULONG bug_mdl_not_locked = 0x76; // PROCESS_HAS_LOCKED_PAGES

// A count and not a flag, so overlapping MappingFailure objects work: mapping succeeds again once
// the last one is destroyed.
std::atomic<int> mapping_failures{0};

// Either flag means that MappedSystemVa has been filled in and can be returned as it is.
bool already_mapped(PMDL mdl)
{
    return mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL);
}

} // namespace

MappingFailure::MappingFailure()
{
    ++mapping_failures;
}

MappingFailure::~MappingFailure()
{
    --mapping_failures;
}

} // namespace nt::mm

using namespace nt::mm;

PMDL IoAllocateMdl(PVOID VirtualAddress, ULONG Length, BOOLEAN SecondaryBuffer, BOOLEAN, PIRP Irp)
{
    auto *mdl = static_cast<PMDL>(ExAllocatePoolWithTag(NonPagedPool, sizeof(MDL), mdl_tag));
    if (!mdl)
        return nullptr;
    auto address = reinterpret_cast<ULONG_PTR>(VirtualAddress);
    *mdl = MDL{};
    mdl->Size = sizeof(MDL);
    // With 4 KB pages, address 0x12345 gives StartVa 0x12000 and ByteOffset 0x345; together they
    // restore the address.
    mdl->StartVa = reinterpret_cast<PVOID>(address & ~page_mask);
    mdl->ByteOffset = static_cast<ULONG>(address & page_mask);
    mdl->ByteCount = Length;
    if (Irp) {
        if (!SecondaryBuffer) {
            Irp->MdlAddress = mdl;
        } else {
            // A secondary buffer goes to the end of the IRP's chain, or becomes its head when the
            // chain is empty.
            PMDL last = Irp->MdlAddress;
            while (last && last->Next)
                last = last->Next;
            (last ? last->Next : Irp->MdlAddress) = mdl;
        }
    }
    return mdl;
}

void IoFreeMdl(PMDL Mdl)
{
    ExFreePoolWithTag(Mdl, mdl_tag);
}

void MmBuildMdlForNonPagedPool(PMDL MemoryDescriptorList)
{
    MemoryDescriptorList->MappedSystemVa = MmGetMdlVirtualAddress(MemoryDescriptorList);
    MemoryDescriptorList->MdlFlags |= MDL_SOURCE_IS_NONPAGED_POOL;
}

void MmProbeAndLockPages(PMDL MemoryDescriptorList, KPROCESSOR_MODE, LOCK_OPERATION Operation)
{
    MemoryDescriptorList->MdlFlags |= MDL_PAGES_LOCKED;
    if (Operation != IoReadAccess)
        MemoryDescriptorList->MdlFlags |= MDL_WRITE_OPERATION;
}

void MmUnlockPages(PMDL MemoryDescriptorList)
{
    // Unlocking an MDL that was not locked, or unlocking it twice, is a bug check. A mapping still
    // in place is undone before the lock flags are cleared.
    if (!(MemoryDescriptorList->MdlFlags & MDL_PAGES_LOCKED))
        KeBugCheckEx(bug_mdl_not_locked, reinterpret_cast<ULONG_PTR>(MemoryDescriptorList), 0, 0, 0);
    if (MemoryDescriptorList->MdlFlags & MDL_MAPPED_TO_SYSTEM_VA)
        MmUnmapLockedPages(MemoryDescriptorList->MappedSystemVa, MemoryDescriptorList);
    MemoryDescriptorList->MdlFlags &= ~(MDL_PAGES_LOCKED | MDL_WRITE_OPERATION);
}

PVOID MmMapLockedPagesSpecifyCache(PMDL MemoryDescriptorList, KPROCESSOR_MODE, MEMORY_CACHING_TYPE, PVOID,
                                   ULONG BugCheckOnFailure, ULONG)
{
    // Checked before the MDL is touched, so a refused mapping leaves its flags and address
    // unchanged.
    if (mapping_failures.load() > 0) {
        if (BugCheckOnFailure)
            KeBugCheckEx(0x41 /* MUST_SUCCEED_POOL_EMPTY */, 0, 0, 0, 0);
        return nullptr;
    }
    MemoryDescriptorList->MappedSystemVa = MmGetMdlVirtualAddress(MemoryDescriptorList);
    MemoryDescriptorList->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
    return MemoryDescriptorList->MappedSystemVa;
}

void MmUnmapLockedPages(PVOID, PMDL MemoryDescriptorList)
{
    MemoryDescriptorList->MdlFlags &= ~MDL_MAPPED_TO_SYSTEM_VA;
    MemoryDescriptorList->MappedSystemVa = nullptr;
}

PVOID MmGetSystemAddressForMdlSafe(PMDL Mdl, ULONG Priority)
{
    if (already_mapped(Mdl))
        return Mdl->MappedSystemVa;
    // FALSE turns a failed mapping into a null return instead of a bug check, so callers must test
    // the result.
    return MmMapLockedPagesSpecifyCache(Mdl, KernelMode, MmCached, nullptr, FALSE, Priority);
}
