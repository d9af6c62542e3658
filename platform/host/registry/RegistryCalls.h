// The registry's calls. Their replies carry Win32 errors. Registry handles are the client's
// numbers or the predefined keys' (0x80000000 and up); paths and names are UTF-8, where an empty
// path names the key itself and an empty value name the default value.
#pragma once

#include "host/registry/RegistryControl.h"
#include "host/wire/Call.h"

namespace host::registry {

constexpr std::uint8_t endpoint = 3;
using EndpointStatus = DWORD;

#pragma pack(push, 1)
struct RegistryKeyRecord {
    std::uint32_t handle;
    std::uint32_t access;
    std::uint32_t options; // REG_OPTION_* of a create; zero for an open
    std::uint32_t path_bytes;
};
static_assert(sizeof(RegistryKeyRecord) == 16);

struct RegistryNameRecord {
    std::uint32_t handle;
    std::uint32_t name_bytes;
};
static_assert(sizeof(RegistryNameRecord) == 8);

struct RegistrySetRecord {
    std::uint32_t handle;
    std::uint32_t type;
    std::uint32_t name_bytes;
    std::uint32_t data_bytes;
};
static_assert(sizeof(RegistrySetRecord) == 16);

struct RegistryIndexRecord {
    std::uint32_t handle;
    std::uint32_t index;
};
static_assert(sizeof(RegistryIndexRecord) == 8);

struct CreatedKeyRecord {
    std::uint32_t handle;
    std::uint32_t disposition;
};
static_assert(sizeof(CreatedKeyRecord) == 8);

// A queried or enumerated value: the record, the name (none for a query), the data.
struct RegistryValueRecord {
    std::uint32_t type;
    std::uint32_t name_bytes;
    std::uint32_t data_bytes;
};
static_assert(sizeof(RegistryValueRecord) == 12);

// An enumerated subkey: the record, then the name.
struct SubkeyRecord {
    std::int64_t last_write_time;
    std::uint32_t name_bytes;
};
static_assert(sizeof(SubkeyRecord) == 12);
#pragma pack(pop)

KORV_WIRE_PLAIN_RECORD(RegistryIndexRecord)

// An open takes no options; a create may.
template <bool create>
struct KeyArguments {
    std::uint32_t handle = 0;
    std::uint32_t access = 0;
    std::uint32_t options = 0;
    std::string path;
};
struct NameArguments {
    std::uint32_t handle = 0;
    std::string name;
};
struct SetValueArguments {
    std::uint32_t handle = 0;
    std::uint32_t type = 0;
    std::string name;
    std::span<const std::byte> data;
};

template <bool create>
void put(wire::Writer &out, const KeyArguments<create> &a);
template <bool create>
wire::Fault take(wire::Reader &in, KeyArguments<create> &a);
void put(wire::Writer &out, const NameArguments &a);
wire::Fault take(wire::Reader &in, NameArguments &a);
void put(wire::Writer &out, const SetValueArguments &a);
wire::Fault take(wire::Reader &in, SetValueArguments &a);

} // namespace host::registry

namespace host {

void put(wire::Writer &out, const CreatedKey &key);
wire::Fault take(wire::Reader &in, CreatedKey &key);
void put(wire::Writer &out, const RegistryValue &value);
wire::Fault take(wire::Reader &in, RegistryValue &value);
void put(wire::Writer &out, const NamedValue &value);
wire::Fault take(wire::Reader &in, NamedValue &value);
void put(wire::Writer &out, const SubkeyEntry &subkey);
wire::Fault take(wire::Reader &in, SubkeyEntry &subkey);

} // namespace host

namespace host::registry {

using wire::HandleRecord;
using wire::Nothing;

#define KORV_REGISTRY_CALLS(CALL)                                                                              \
    CALL(open_key, KeyArguments<false>, HandleRecord, socket)                                                \
    CALL(create_key, KeyArguments<true>, CreatedKey, socket)                                                 \
    CALL(close_key, HandleRecord, Nothing, socket)                                                           \
    CALL(query_value, NameArguments, RegistryValue, socket)                                                  \
    CALL(set_value, SetValueArguments, Nothing, socket)                                                      \
    CALL(delete_value, NameArguments, Nothing, socket)                                                       \
    CALL(delete_key, NameArguments, Nothing, socket)                                                         \
    CALL(enum_key, RegistryIndexRecord, SubkeyEntry, socket)                                                 \
    CALL(enum_value, RegistryIndexRecord, NamedValue, socket)

KORV_WIRE_DECLARE_CALLS(KORV_REGISTRY_CALLS)

} // namespace host::registry
