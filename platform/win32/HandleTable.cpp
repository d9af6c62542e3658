/*
 * Maps handle values to shared objects under one lock for the whole process. insert_handle gives
 * out the next value, find_handle returns a reference of the caller's own, and remove_handle drops
 * the table's. An object that overrides neither read nor write fails both with
 * ERROR_INVALID_HANDLE.
 */
#include "win32/HandleTable.h"

#include <winerror.h>

#include <mutex>
#include <unordered_map>

namespace win32 {
namespace {

// Handle values are multiples of four, as on Windows, so that small integers and the
// pseudo-handles (-1, -2) never name a table entry.
constexpr ULONG_PTR handle_step = 4;

struct Table {
    std::mutex lock;
    ULONG_PTR next = handle_step;
    std::unordered_map<ULONG_PTR, std::shared_ptr<HandleObject>> objects;
};

Table &table()
{
    static Table instance;
    return instance;
}

ULONG_PTR key_of(HANDLE handle)
{
    return reinterpret_cast<ULONG_PTR>(handle);
}

} // namespace

Result<DWORD> HandleObject::write(const void *, DWORD)
{
    return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
}

Result<DWORD> HandleObject::read(void *, DWORD)
{
    return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
}

HANDLE insert_handle(std::shared_ptr<HandleObject> object)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    // The counter moves up through 4, 8, 12 and a removal does not set it back, so a stale handle
    // does not name a later object.
    ULONG_PTR key = t.next;
    t.next += handle_step;
    t.objects.emplace(key, std::move(object));
    return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<HandleObject> find_handle(HANDLE handle)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(key_of(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool remove_handle(HANDLE handle)
{
    // Declared before the guard, so it is destroyed after the lock is released. An object whose
    // destructor closes another handle would otherwise lock the same mutex twice.
    std::shared_ptr<HandleObject> released;
    Table &t = table();
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(key_of(handle));
    if (it == t.objects.end())
        return false;
    released = std::move(it->second);
    t.objects.erase(it);
    return true;
}

} // namespace win32
