// Global memory blocks. A block made fixed is its own handle; a movable one has a handle of its
// own that GlobalLock turns into the address. Neither ever moves here, so the lock count only
// has to be kept for GlobalUnlock to answer as Windows does.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct GlobalBlock {
    std::vector<std::byte> bytes;
    unsigned locks = 0;
};

// A movable block's handle: the address of this, which no block's data can share.
struct MovableHandle {};

std::mutex blocks_lock;
std::map<HGLOBAL, GlobalBlock> blocks;                // guarded by blocks_lock
std::map<HGLOBAL, std::unique_ptr<MovableHandle>> handles; // guarded by blocks_lock

// A movable block is also reached through the address its lock gave, as Windows allows: shell
// extensions hand DragQueryFileA the locked CF_HDROP block rather than its handle.
GlobalBlock *block_of(HGLOBAL handle)
{
    auto found = blocks.find(handle);
    if (found != blocks.end())
        return &found->second;
    for (auto &[owner, block] : blocks) {
        if (static_cast<HGLOBAL>(block.bytes.data()) == handle)
            return &block;
    }
    return nullptr;
}

} // namespace

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    GlobalBlock block;
    // The data is always zeroed: GMEM_ZEROINIT only promises what every block gets.
    block.bytes.resize(dwBytes ? dwBytes : 1);
    std::lock_guard guard(blocks_lock);
    HGLOBAL handle = block.bytes.data();
    if (uFlags & GMEM_MOVEABLE) {
        auto mark = std::make_unique<MovableHandle>();
        handle = mark.get();
        handles.emplace(handle, std::move(mark));
    }
    blocks.emplace(handle, std::move(block));
    return handle;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
    std::lock_guard guard(blocks_lock);
    GlobalBlock *block = block_of(hMem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->bytes.data();
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard guard(blocks_lock);
    GlobalBlock *block = block_of(hMem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // FALSE with no error once the last lock is gone.
    SetLastError(NO_ERROR);
    return --block->locks != 0;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem)
{
    std::lock_guard guard(blocks_lock);
    GlobalBlock *block = block_of(hMem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->bytes.size();
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem)
{
    std::lock_guard guard(blocks_lock);
    if (blocks.erase(hMem) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    handles.erase(hMem);
    return nullptr;
}
