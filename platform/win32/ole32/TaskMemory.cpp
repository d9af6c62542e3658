// The task allocator. Each block carries its size in front of it, so that IMalloc::GetSize
// answers the size asked for; the allocator itself is one object of the process that is never
// freed, as the system's is.
#include <objbase.h>

#include <cstdlib>
#include <cstring>

namespace {

// Enough to keep the caller's part aligned for any type.
constexpr std::size_t header_size = alignof(std::max_align_t);

std::byte *block_of(void *memory)
{
    return static_cast<std::byte *>(memory) - header_size;
}

SIZE_T size_of(void *memory)
{
    SIZE_T size = 0;
    std::memcpy(&size, block_of(memory), sizeof(size));
    return size;
}

void *with_size(std::byte *block, SIZE_T size)
{
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof(size));
    return block + header_size;
}

class TaskAllocator final : public IMalloc {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = (riid == IID_IUnknown || riid == IID_IMalloc) ? static_cast<IMalloc *>(this) : nullptr;
        return *ppvObject ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    void *STDMETHODCALLTYPE Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    void *STDMETHODCALLTYPE Realloc(void *pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
    void STDMETHODCALLTYPE Free(void *pv) override { CoTaskMemFree(pv); }
    SIZE_T STDMETHODCALLTYPE GetSize(void *pv) override { return pv ? size_of(pv) : static_cast<SIZE_T>(-1); }
    // Blocks carry no mark of their allocator: whether one is ours cannot be told.
    int STDMETHODCALLTYPE DidAlloc(void *) override { return -1; }
    void STDMETHODCALLTYPE HeapMinimize() override {}
};

TaskAllocator task_allocator;

} // namespace

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb)
{
    return with_size(static_cast<std::byte *>(std::malloc(header_size + cb)), cb);
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    if (pv == nullptr)
        return CoTaskMemAlloc(cb);
    if (cb == 0) {
        CoTaskMemFree(pv);
        return nullptr;
    }
    // A failed reallocation leaves the old block as it was.
    return with_size(static_cast<std::byte *>(std::realloc(block_of(pv), header_size + cb)), cb);
}

void WINAPI CoTaskMemFree(LPVOID pv)
{
    if (pv != nullptr)
        std::free(block_of(pv));
}

HRESULT WINAPI CoGetMalloc(DWORD, LPMALLOC *ppMalloc)
{
    if (ppMalloc == nullptr)
        return E_INVALIDARG;
    *ppMalloc = &task_allocator;
    return S_OK;
}
