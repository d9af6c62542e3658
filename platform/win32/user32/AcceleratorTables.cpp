// Accelerator tables made from a program's resources or from ACCEL records, copied and destroyed.
#include "win32/user32/AcceleratorTables.h"
#include "win32/user32/AcceleratorTable.h"
#include "win32/user32/ResourceBytes.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace win32::ui {
namespace {

// Accelerator handles lie apart from window and menu handles.
constexpr std::uintptr_t first_table_handle = 0x00C00000;
constexpr std::uintptr_t table_handle_step = 4;

// Serials only go up, so the handle of a destroyed table is not given to a later one and a stale
// handle is reported as invalid.
struct Tables {
    std::mutex lock;
    std::unordered_map<HACCEL, std::vector<ACCEL>> entries; // guarded by lock
    std::uintptr_t next_serial = 1;                          // guarded by lock
};

Tables &tables()
{
    static Tables all;
    return all;
}

} // namespace

// The first table gets 0x00C00000 + 4 * 1 = 0x00C00004. One lock covers both taking the serial and
// storing the entries.
HACCEL add_accelerator_table(std::vector<ACCEL> entries)
{
    Tables &all = tables();
    std::lock_guard guard(all.lock);
    auto handle = reinterpret_cast<HACCEL>(first_table_handle + table_handle_step * all.next_serial++);
    all.entries.emplace(handle, std::move(entries));
    return handle;
}

// Gives a copy made under the lock, so the caller can go on using it while another thread destroys
// the table.
std::optional<std::vector<ACCEL>> accelerator_entries(HACCEL table)
{
    Tables &all = tables();
    std::lock_guard guard(all.lock);
    auto found = all.entries.find(table);
    if (found == all.entries.end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return std::nullopt;
    }
    return found->second;
}

bool remove_accelerator_table(HACCEL table)
{
    Tables &all = tables();
    std::lock_guard guard(all.lock);
    if (all.entries.erase(table) == 0) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return false;
    }
    return true;
}

} // namespace win32::ui

using namespace win32::ui;

// Each call makes a new table with its own handle, even for a resource loaded before. Bytes that
// cannot be parsed give ERROR_INVALID_DATA.
HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName)
{
    auto bytes = resource_bytes(hInstance, lpTableName, RT_ACCELERATOR);
    if (!bytes)
        return nullptr;
    auto parsed = win32::parse_accelerator_table(*bytes);
    if (!parsed) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::vector<ACCEL> entries;
    for (const auto &entry : *parsed)
        entries.push_back(ACCEL{entry.flags, entry.key, entry.command});
    return add_accelerator_table(std::move(entries));
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel)
{
    // Checked before the vector is built, as a negative count would make an invalid pointer range.
    if (paccel == nullptr || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return add_accelerator_table(std::vector<ACCEL>(paccel, paccel + cAccel));
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel)
{
    return remove_accelerator_table(hAccel);
}

// With no buffer the answer is the table's size; else the entries copied.
int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    auto entries = accelerator_entries(hAccelSrc);
    if (!entries)
        return 0;
    if (lpAccelDst == nullptr)
        return static_cast<int>(entries->size());
    // A negative count must become 0 before the cast, or -1 would turn into a huge size and the
    // whole table would be written. With two entries, room for 5 copies 2 and room for 1 copies 1.
    std::size_t copied = std::min<std::size_t>(entries->size(), static_cast<std::size_t>(std::max(cAccelEntries, 0)));
    std::copy_n(entries->begin(), copied, lpAccelDst);
    return static_cast<int>(copied);
}
