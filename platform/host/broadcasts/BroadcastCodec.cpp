/*
 * Converts device broadcasts and shell changes to and from their packed records. Each put writes a
 * fixed record, followed for a shell change by its two items; each take reads the same layout back
 * and checks it. A take returns an empty Fault on success and assigns its output only after every
 * check has passed.
 */
#include "host/broadcasts/BroadcastCalls.h"

#include <algorithm>

namespace host {
namespace {

using wire::DecodeError;
using wire::Fault;

constexpr std::uint32_t item_id_list = 0; // SHCNF_IDLIST
constexpr std::uint32_t item_path = 1;    // SHCNF_PATHA
constexpr std::uint32_t item_printer = 2; // SHCNF_PRINTERA
constexpr std::uint32_t item_dword = 3;   // SHCNF_DWORD

// Item ids of one list: each counted by its first two bytes, the list ended by a zero count.
bool is_id_list(std::span<const std::byte> list)
{
    // The bytes 04 00 AA BB 00 00 pass: the first count, 4, includes its own two bytes, and the
    // zero count then ends the list exactly. Bytes after the end, or a missing end, fail.
    while (list.size() >= sizeof(std::uint16_t)) {
        std::uint16_t count = 0;
        std::memcpy(&count, list.data(), sizeof(count));
        if (count == 0)
            return list.size() == sizeof(count);
        // A count of 1 could not cover its own two bytes.
        if (count < sizeof(count) || count > list.size())
            return false;
        list = list.subspan(count);
    }
    return false;
}

bool is_shell_item(std::uint32_t kind, std::span<const std::byte> item)
{
    // An absent item is valid for any kind.
    if (item.empty())
        return true;
    switch (kind) {
    case item_id_list:
        return is_id_list(item);
    case item_path:
    case item_printer:
        return std::find(item.begin(), item.end(), std::byte{0}) == item.end();
    case item_dword:
        return item.size() == sizeof(std::uint32_t);
    default:
        return false;
    }
}

std::string text_of(std::span<const std::byte> item)
{
    return std::string(reinterpret_cast<const char *>(item.data()), item.size());
}

} // namespace

void put(wire::Writer &out, const DeviceBroadcast &b)
{
    out.put(broadcasts::DeviceBroadcastRecord{b.event, b.unit_mask, b.flags, 0});
}

Fault take(wire::Reader &in, DeviceBroadcast &b)
{
    broadcasts::DeviceBroadcastRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    if (record.reserved != 0)
        return DecodeError::bad_field;
    b = {record.event, record.unit_mask, record.flags};
    return {};
}

void put(wire::Writer &out, const ShellChange &c)
{
    out.put(broadcasts::ShellChangeRecord{c.event, c.item_kind, wire::byte_size(c.item1), wire::byte_size(c.item2)});
    out.put_text(c.item1);
    out.put_text(c.item2);
}

Fault take(wire::Reader &in, ShellChange &c)
{
    broadcasts::ShellChangeRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Lengths are bounded before any item bytes are taken.
    if (record.item_kind > item_dword || record.item1_bytes > wire::max_path_bytes ||
        record.item2_bytes > wire::max_path_bytes)
        return DecodeError::bad_field;
    std::span<const std::byte> item1, item2;
    if (!in.take_bytes(item1, record.item1_bytes) || !in.take_bytes(item2, record.item2_bytes))
        return DecodeError::truncated;
    // Both items share one kind, so both must fit its format.
    if (!is_shell_item(record.item_kind, item1) || !is_shell_item(record.item_kind, item2))
        return DecodeError::bad_field;
    c = {record.event, record.item_kind, text_of(item1), text_of(item2)};
    return {};
}

} // namespace host

namespace host::broadcasts {

KORV_WIRE_DEFINE_CODEC(KORV_BROADCAST_CALLS)

} // namespace host::broadcasts
