/*
 * Keeps the process-wide table that turns GDI handles into shared entries, with one mutex guarding
 * both the map and the next handle number. Lookups hand out shared ownership, so an entry taken
 * out of the table lives on until its last holder lets go. The mutex covers the table alone: what
 * callers do with an entry afterwards runs outside it.
 */
#include "win32/gdi32/Objects.h"

#include <windows.h>

#include <mutex>
#include <unordered_map>

namespace gdi {
namespace {

// GDI handles come from a range of their own, well above the kernel handles a program holds,
// so that a file handle passed by mistake names no GDI object.
constexpr ULONG_PTR first_handle = 0x10000000;
constexpr ULONG_PTR handle_step = 4;

struct Table {
    std::mutex lock;
    ULONG_PTR next = first_handle;
    std::unordered_map<ULONG_PTR, std::shared_ptr<Entry>> entries;
};

Table &table()
{
    static Table instance;
    return instance;
}

ULONG_PTR key_of(HGDIOBJ handle)
{
    return reinterpret_cast<ULONG_PTR>(handle);
}

bool holds(const DcState &state, HGDIOBJ handle)
{
    return state.bitmap == handle || state.brush == handle || state.pen == handle || state.font == handle;
}

// Saved states count too, since restoring one would bring back a handle to a deleted object.
bool dc_holds(const DeviceContext &dc, HGDIOBJ handle)
{
    if (holds(dc.state, handle))
        return true;
    for (const DcState &saved : dc.saved)
        if (holds(saved, handle))
            return true;
    return false;
}

} // namespace

HGDIOBJ insert_object(Object object, bool stock)
{
    auto entry = std::make_shared<Entry>(Entry{std::move(object), stock});
    Table &t = table();
    std::lock_guard guard(t.lock);
    // Numbers only go up, 0x10000000 then 0x10000004, and are not handed out again after removal,
    // so an old handle does not come to name a newer object.
    ULONG_PTR key = t.next;
    t.next += handle_step;
    t.entries.emplace(key, std::move(entry));
    return reinterpret_cast<HGDIOBJ>(key);
}

std::shared_ptr<Entry> find_object(HGDIOBJ handle)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    auto it = t.entries.find(key_of(handle));
    return it == t.entries.end() ? nullptr : it->second;
}

void remove_object(HGDIOBJ handle)
{
    // Declared before the guard so that it is destroyed after it: if this was the last owner, the
    // object is freed with the mutex already released.
    std::shared_ptr<Entry> released;
    Table &t = table();
    std::lock_guard guard(t.lock);
    auto it = t.entries.find(key_of(handle));
    if (it == t.entries.end())
        return;
    released = std::move(it->second);
    t.entries.erase(it);
}

bool is_selected(HGDIOBJ handle)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    for (const auto &[key, entry] : t.entries)
        if (const auto *dc = std::get_if<DeviceContext>(&entry->object); dc && dc_holds(*dc, handle))
            return true;
    return false;
}

template <typename T>
T *find_or_fail(HGDIOBJ handle, std::shared_ptr<Entry> &holder)
{
    T *object = find<T>(handle, holder);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// The template's body is in this file alone, so each type other files look up must be instantiated
// here or they will not link.
template Bitmap *find_or_fail<Bitmap>(HGDIOBJ, std::shared_ptr<Entry> &);
template Brush *find_or_fail<Brush>(HGDIOBJ, std::shared_ptr<Entry> &);
template Pen *find_or_fail<Pen>(HGDIOBJ, std::shared_ptr<Entry> &);
template Font *find_or_fail<Font>(HGDIOBJ, std::shared_ptr<Entry> &);
template Region *find_or_fail<Region>(HGDIOBJ, std::shared_ptr<Entry> &);
template Icon *find_or_fail<Icon>(HGDIOBJ, std::shared_ptr<Entry> &);
template DeviceContext *find_or_fail<DeviceContext>(HGDIOBJ, std::shared_ptr<Entry> &);

} // namespace gdi
