/*
 * Encodes and decodes the registry calls' arguments and replies, each as a fixed-size record of
 * numbers and byte counts followed by the text and data it counts. A put and its matching take
 * must handle the same parts in the same order, since nothing in the bytes marks where a part
 * begins. The takes check a data size against its limit before reading the data, and report bad
 * input as a fault instead of throwing. Values share one pair of helpers, and request paths and
 * names share one bounded text reader.
 */
#include "host/registry/RegistryCalls.h"

namespace host {
namespace {

using wire::DecodeError;
using wire::Fault;

// A value's record, name and data, as a query or an enumeration answers them.
void put_value(wire::Writer &out, const std::string &name, const RegistryValue &value)
{
    // The counts come first because name and data follow with no separator: a 3-byte name with 4
    // bytes of data is announced as 3 and 4, and take_value cuts them apart by those numbers.
    out.put(registry::RegistryValueRecord{value.type, wire::byte_size(name),
                                          static_cast<std::uint32_t>(value.data.size())});
    out.put_text(name);
    out.put_bytes(value.data);
}

// Fills `value` only once every part has been read, though `name` may already have changed when a
// fault is returned.
Fault take_value(wire::Reader &in, std::string &name, RegistryValue &value)
{
    registry::RegistryValueRecord record{};
    std::span<const std::byte> data;
    if (!in.take(record) || !in.take_text(name, record.name_bytes, wire::max_path_bytes))
        return in.text_fault();
    // Tested before the data is touched, so an excessive count answers bad_field even when the
    // bytes are not there; a permitted count that runs past the input answers truncated.
    if (record.data_bytes > max_value_data)
        return DecodeError::bad_field;
    if (!in.take_bytes(data, record.data_bytes))
        return DecodeError::truncated;
    // `data` is only a span, so the bytes are copied here into storage that the value owns.
    value = {record.type, {data.begin(), data.end()}};
    return {};
}

} // namespace

void put(wire::Writer &out, const CreatedKey &key)
{
    out.put(registry::CreatedKeyRecord{key.handle, key.disposition});
}

Fault take(wire::Reader &in, CreatedKey &key)
{
    registry::CreatedKeyRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    key = {record.handle, record.disposition};
    return {};
}

void put(wire::Writer &out, const RegistryValue &value)
{
    // A query's caller already knows the name, so an empty one is sent and the layout stays that
    // of an enumerated value.
    put_value(out, {}, value);
}

Fault take(wire::Reader &in, RegistryValue &value)
{
    // Receives the name that the shared layout has room for; a query's reply has no place to keep
    // it, so it is dropped.
    std::string name;
    return take_value(in, name, value);
}

void put(wire::Writer &out, const NamedValue &value)
{
    put_value(out, value.name, value.value);
}

Fault take(wire::Reader &in, NamedValue &value)
{
    return take_value(in, value.name, value.value);
}

void put(wire::Writer &out, const SubkeyEntry &subkey)
{
    out.put(registry::SubkeyRecord{subkey.last_write_time, wire::byte_size(subkey.name)});
    out.put_text(subkey.name);
}

Fault take(wire::Reader &in, SubkeyEntry &subkey)
{
    registry::SubkeyRecord record{};
    if (!in.take(record) || !in.take_text(subkey.name, record.name_bytes, wire::max_path_bytes))
        return in.text_fault();
    subkey.last_write_time = record.last_write_time;
    return {};
}

} // namespace host

namespace host::registry {

using wire::DecodeError;
using wire::Fault;

namespace {

// An empty path names the key itself, an empty value name the default value.
Fault take_registry_text(wire::Reader &in, std::string &text, std::uint32_t bytes)
{
    // Checked ahead of take_text so that an overlong request text is always bad_field, whatever
    // text_fault would have answered.
    if (bytes > wire::max_path_bytes)
        return DecodeError::bad_field;
    if (!in.take_text(text, bytes, wire::max_path_bytes))
        return in.text_fault();
    return {};
}

} // namespace

template <bool create>
void put(wire::Writer &out, const KeyArguments<create> &a)
{
    out.put(RegistryKeyRecord{a.handle, a.access, a.options, wire::byte_size(a.path)});
    out.put_text(a.path);
}

template <bool create>
Fault take(wire::Reader &in, KeyArguments<create> &a)
{
    RegistryKeyRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Open and create share one record layout, so an open still carries the options field and is
    // refused unless it is zero. Code that fills a KeyArguments<false> must leave `options` at its
    // default.
    if (!create && record.options != 0)
        return DecodeError::bad_field;
    a.handle = record.handle;
    a.access = record.access;
    a.options = record.options;
    return take_registry_text(in, a.path, record.path_bytes);
}

// The header only declares these templates, so both forms are instantiated here for other source
// files to link against.
template void put(wire::Writer &, const KeyArguments<false> &);
template Fault take(wire::Reader &, KeyArguments<false> &);
template void put(wire::Writer &, const KeyArguments<true> &);
template Fault take(wire::Reader &, KeyArguments<true> &);

void put(wire::Writer &out, const NameArguments &a)
{
    out.put(RegistryNameRecord{a.handle, wire::byte_size(a.name)});
    out.put_text(a.name);
}

Fault take(wire::Reader &in, NameArguments &a)
{
    RegistryNameRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    a.handle = record.handle;
    return take_registry_text(in, a.name, record.name_bytes);
}

void put(wire::Writer &out, const SetValueArguments &a)
{
    out.put(RegistrySetRecord{a.handle, a.type, wire::byte_size(a.name), static_cast<std::uint32_t>(a.data.size())});
    out.put_text(a.name);
    out.put_bytes(a.data);
}

// `a.data` is a span and owns nothing: the bytes it refers to must outlive every use of the
// arguments. The name is read before the data, as put wrote them.
Fault take(wire::Reader &in, SetValueArguments &a)
{
    RegistrySetRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // The limit of 1 << 20 is 1048576 bytes, which is itself accepted; one byte more is refused
    // before the name is read.
    if (record.data_bytes > max_value_data)
        return DecodeError::bad_field;
    a.handle = record.handle;
    a.type = record.type;
    if (Fault fault = take_registry_text(in, a.name, record.name_bytes))
        return fault;
    in.take_bytes(a.data, record.data_bytes);
    return {};
}

KORV_WIRE_DEFINE_CODEC(KORV_REGISTRY_CALLS)

} // namespace host::registry
