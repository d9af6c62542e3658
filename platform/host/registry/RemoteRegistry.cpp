/*
 * Turns registry calls into proxy calls: the arguments are packed into the call's record, string
 * views copied into strings, and the answer converted to a WinResult or a plain error code.
 * Handles pass through unchanged, so the number open_key or create_key returns is what later calls
 * send back. Only set_value can answer without using the proxy.
 */
#include "host/registry/RemoteRegistry.h"

#include "host/client/WinAnswers.h"

namespace host {

using client::error_of;
using client::win_handle_of;
using client::win_reply_of;

WinResult<RegistryHandle> RemoteRegistry::open_key(RegistryHandle parent, std::string_view path, DWORD access)
{
    // The zero fills the slot where create_key sends its options.
    return win_handle_of(proxy_.open_key({parent, access, 0, std::string(path)}));
}

WinResult<CreatedKey> RemoteRegistry::create_key(RegistryHandle parent, std::string_view path, DWORD options,
                                                 DWORD access)
{
    return win_reply_of(proxy_.create_key({parent, access, options, std::string(path)}));
}

WinResult<RegistryValue> RemoteRegistry::query_value(RegistryHandle key, std::string_view name)
{
    return win_reply_of(proxy_.query_value({key, std::string(name)}));
}

DWORD RemoteRegistry::set_value(RegistryHandle key, std::string_view name, DWORD type, std::span<const std::byte> data)
{
    // Data or names beyond these limits are refused before anything is sent; sizes exactly at the
    // limit still go through.
    if (data.size() > max_value_data || name.size() > wire::max_path_bytes)
        return ERROR_INVALID_PARAMETER;
    return error_of(proxy_.set_value({key, type, std::string(name), data}));
}

DWORD RemoteRegistry::delete_value(RegistryHandle key, std::string_view name)
{
    return error_of(proxy_.delete_value({key, std::string(name)}));
}

DWORD RemoteRegistry::delete_key(RegistryHandle parent, std::string_view path)
{
    // The path travels in the same kind of record as a value's name.
    return error_of(proxy_.delete_key({parent, std::string(path)}));
}

WinResult<SubkeyEntry> RemoteRegistry::enum_key(RegistryHandle key, DWORD index)
{
    return win_reply_of(proxy_.enum_key({key, index}));
}

WinResult<NamedValue> RemoteRegistry::enum_value(RegistryHandle key, DWORD index)
{
    return win_reply_of(proxy_.enum_value({key, index}));
}

DWORD RemoteRegistry::close_key(RegistryHandle key)
{
    return error_of(proxy_.close_key({key}));
}

} // namespace host
