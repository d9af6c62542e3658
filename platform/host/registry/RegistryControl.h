// The machine's registry as the advapi32 calls reach it, with the Win32 errors Windows gives.
// Key paths and value names are text of the ANSI code page (UTF-8), components separated by
// backslashes; names compare without case and keep the case they were created with. The kernel
// host runs one registry for the machine; a test process may hold one of its own.
#pragma once

#include "host/services/ServiceControl.h"

#include "base/Wipe.h"

#include <windef.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Names an open key of one client, or one of the predefined keys. Zero never names one.
using RegistryHandle = std::uint32_t;

// The predefined keys have the numbers of HKEY_CLASSES_ROOT and the others, in every process.
namespace registry_root {
constexpr RegistryHandle classes_root = 0x80000000u;
constexpr RegistryHandle current_user = 0x80000001u;
constexpr RegistryHandle local_machine = 0x80000002u;
constexpr RegistryHandle users = 0x80000003u;
} // namespace registry_root

constexpr bool is_registry_root(RegistryHandle handle)
{
    return handle >= registry_root::classes_root && handle <= registry_root::users;
}

// Windows' bounds: a key name of 255 characters, a value name of 16383; data is kept to what one
// request of the host's protocol carries.
constexpr std::size_t max_key_name = 255;
constexpr std::size_t max_value_name = 16383;
constexpr std::size_t max_value_data = 1u << 20;

struct RegistryValue {
    DWORD type = 0;
    base::WipedBytes data; // a program may keep a secret in a value
};

struct NamedValue {
    std::string name;
    RegistryValue value;
};

struct SubkeyEntry {
    std::string name;
    LONGLONG last_write_time = 0; // 100-ns ticks since 1601
};

struct CreatedKey {
    RegistryHandle handle = 0;
    DWORD disposition = 0; // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY
};

class RegistryControl {
public:
    virtual ~RegistryControl() = default;
    virtual WinResult<RegistryHandle> open_key(RegistryHandle parent, std::string_view path, DWORD access) = 0;
    // Creates every missing key of the path; `options` are the REG_OPTION_* of RegCreateKeyEx.
    virtual WinResult<CreatedKey> create_key(RegistryHandle parent, std::string_view path, DWORD options,
                                             DWORD access) = 0;
    // An empty name is the key's default value.
    virtual WinResult<RegistryValue> query_value(RegistryHandle key, std::string_view name) = 0;
    virtual DWORD set_value(RegistryHandle key, std::string_view name, DWORD type,
                            std::span<const std::byte> data) = 0;
    virtual DWORD delete_value(RegistryHandle key, std::string_view name) = 0;
    // Deletes the key at `path` below `parent`, which must have no subkeys.
    virtual DWORD delete_key(RegistryHandle parent, std::string_view path) = 0;
    // Subkeys in the order of their upper-cased names, values in the order they were made.
    virtual WinResult<SubkeyEntry> enum_key(RegistryHandle key, DWORD index) = 0;
    virtual WinResult<NamedValue> enum_value(RegistryHandle key, DWORD index) = 0;
    virtual DWORD close_key(RegistryHandle key) = 0;
};

} // namespace host

// Declares every call above as an override, for a class that serves them all itself (the
// machine's registry, its system view, its remote view).
#define KORV_REGISTRY_CONTROL_OVERRIDES                                                                               \
    ::host::WinResult<::host::RegistryHandle> open_key(::host::RegistryHandle parent, std::string_view path,          \
                                                       DWORD access) override;                                        \
    ::host::WinResult<::host::CreatedKey> create_key(::host::RegistryHandle parent, std::string_view path,            \
                                                     DWORD options, DWORD access) override;                           \
    ::host::WinResult<::host::RegistryValue> query_value(::host::RegistryHandle key, std::string_view name) override; \
    DWORD set_value(::host::RegistryHandle key, std::string_view name, DWORD type,                                    \
                    std::span<const std::byte> data) override;                                                        \
    DWORD delete_value(::host::RegistryHandle key, std::string_view name) override;                                   \
    DWORD delete_key(::host::RegistryHandle parent, std::string_view path) override;                                  \
    ::host::WinResult<::host::SubkeyEntry> enum_key(::host::RegistryHandle key, DWORD index) override;                \
    ::host::WinResult<::host::NamedValue> enum_value(::host::RegistryHandle key, DWORD index) override;               \
    DWORD close_key(::host::RegistryHandle key) override;
