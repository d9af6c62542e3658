#include "win32/shell32/ShellEvents.h"

#include <dbt.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace win32::shell {
namespace {

constexpr unsigned drive_letters = 26;

std::string root_of(char letter)
{
    return std::string{letter, ':', '\\'};
}

ShellItem path_item(const std::string &path)
{
    return {id_list_of_path(path), path};
}

ShellItem item_of(std::uint32_t kind, const std::string &bytes)
{
    if (bytes.empty())
        return {};
    switch (kind) {
    case SHCNF_IDLIST: {
        IdListBytes list(bytes.begin(), bytes.end());
        auto path = path_of_id_list(reinterpret_cast<LPCITEMIDLIST>(list.data()));
        return {std::move(list), std::move(path)};
    }
    case SHCNF_PATHA:
        return path_item(bytes);
    default:
        // A printer's name names nothing a folder holds.
        return {id_list_of_bytes(bytes), std::nullopt};
    }
}

DWORD number_of(const std::string &bytes)
{
    DWORD number = 0;
    std::memcpy(&number, bytes.data(), std::min(bytes.size(), sizeof(number)));
    return number;
}

// Both numbers travel in the first item, as Windows gives them; the second is none.
ShellEvent number_event(const host::ShellChange &change)
{
    SHChangeDWORDAsIDList numbers{offsetof(SHChangeDWORDAsIDList, cbZero), number_of(change.item1),
                                  number_of(change.item2), 0};
    const auto *bytes = reinterpret_cast<const BYTE *>(&numbers);
    return {change.event, {IdListBytes(bytes, bytes + sizeof(numbers)), std::nullopt}, {}};
}

// Only the media flag makes a device broadcast the shell's event: the letters themselves come
// from the machine's mount manager, and a program's broadcast of them would say them twice.
std::vector<ShellEvent> media_events_of(const host::DeviceBroadcast &broadcast)
{
    if ((broadcast.flags & DBTF_MEDIA) == 0)
        return {};
    LONG event = 0;
    if (broadcast.event == DBT_DEVICEARRIVAL)
        event = SHCNE_MEDIAINSERTED;
    else if (broadcast.event == DBT_DEVICEREMOVECOMPLETE)
        event = SHCNE_MEDIAREMOVED;
    else
        return {};
    std::vector<ShellEvent> events;
    for (unsigned unit = 0; unit < drive_letters; ++unit)
        if (broadcast.unit_mask & (1u << unit))
            events.push_back({event, path_item(root_of(static_cast<char>('A' + unit))), {}});
    return events;
}

} // namespace

std::vector<ShellEvent> shell_events_of(const host::Broadcast &heard)
{
    if (const auto *change = std::get_if<host::ShellChange>(&heard)) {
        if (change->item_kind == SHCNF_DWORD)
            return {number_event(*change)};
        return {{change->event, item_of(change->item_kind, change->item1), item_of(change->item_kind, change->item2)}};
    }
    if (const auto *drive = std::get_if<host::DriveChange>(&heard)) {
        auto root = root_of(static_cast<char>(drive->letter));
        LONG event = drive->arrived ? SHCNE_DRIVEADD : SHCNE_DRIVEREMOVED;
        return {{event, path_item(root), {}}};
    }
    if (const auto *device = std::get_if<host::DeviceBroadcast>(&heard))
        return media_events_of(*device);
    return {};
}

} // namespace win32::shell
