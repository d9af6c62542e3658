// The id list calls: every list they give is the task allocator's, freed with ILFree.
#include "win32/shell32/ItemIdLists.h"

#include <objbase.h>

#include <cstring>

using namespace win32::shell;

void WINAPI ILFree(LPITEMIDLIST pidl)
{
    CoTaskMemFree(pidl);
}

UINT WINAPI ILGetSize(LPCITEMIDLIST pidl)
{
    return pidl == nullptr ? 0 : static_cast<UINT>(id_list_size(pidl));
}

// The copy includes the terminating id; a null list gives null.
LPITEMIDLIST WINAPI ILClone(LPCITEMIDLIST pidl)
{
    if (pidl == nullptr)
        return nullptr;
    const auto *bytes = reinterpret_cast<const BYTE *>(pidl);
    return task_copy_of(IdListBytes(bytes, bytes + id_list_size(pidl)));
}

// The result points into the caller's own list, so it is valid only as long as that list and must
// not be freed. An empty list gives its own start, the terminator.
LPITEMIDLIST WINAPI ILFindLastID(LPCITEMIDLIST pidl)
{
    if (pidl == nullptr)
        return nullptr;
    const auto *bytes = reinterpret_cast<const BYTE *>(pidl);
    std::size_t last = 0;
    std::size_t offset = 0;
    for (;;) {
        USHORT size = 0;
        // Ids may have odd sizes, so the size field can be unaligned and is copied out.
        std::memcpy(&size, bytes + offset, sizeof(size));
        if (size == 0)
            break;
        // With ids of 10 and 20 bytes, `last` goes 0, 10 while `offset` goes 10, 30, where the
        // terminator ends the walk.
        last = offset;
        offset += size;
    }
    return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE *>(bytes + last));
}

// The first list's ids, then the second's; either may be missing.
LPITEMIDLIST WINAPI ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2)
{
    if (pidl1 == nullptr && pidl2 == nullptr)
        return nullptr;
    IdListBytes combined;
    if (pidl1 != nullptr) {
        const auto *first = reinterpret_cast<const BYTE *>(pidl1);
        // The first terminator is dropped, as it would end the joined list early: lists of 12 and
        // 22 bytes give 10 + 22 = 32.
        combined.assign(first, first + id_list_size(pidl1) - sizeof(USHORT));
    }
    if (pidl2 != nullptr) {
        const auto *second = reinterpret_cast<const BYTE *>(pidl2);
        combined.insert(combined.end(), second, second + id_list_size(pidl2));
    } else {
        combined.insert(combined.end(), sizeof(USHORT), 0);
    }
    return task_copy_of(combined);
}
