// The registry calls: argument checks and buffer sizes as Windows has them, the keys themselves in
// the machine's registry behind the process's port. The calls return their error; as on Windows,
// they leave the thread's last error alone.
#include "win32/KernelPort.h"

#include <windows.h>

#include <cstring>

using namespace win32;

namespace {

host::RegistryHandle as_registry_handle(HKEY key)
{
    auto value = reinterpret_cast<ULONG_PTR>(key);
    return value > UINT32_MAX ? 0 : static_cast<host::RegistryHandle>(value);
}

HKEY as_hkey(host::RegistryHandle handle)
{
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(handle));
}

std::string_view text_or_empty(LPCSTR text)
{
    return text ? std::string_view(text) : std::string_view();
}

// Runs `call` with the registry of the process's machine and the key's handle: a key that is no
// handle gives ERROR_INVALID_HANDLE, a machine that cannot be reached ERROR_NOT_READY.
template <typename Call>
LSTATUS with_registry(HKEY hKey, Call call)
{
    host::RegistryHandle key = as_registry_handle(hKey);
    if (key == 0)
        return ERROR_INVALID_HANDLE;
    auto port = kernel_port();
    if (!port)
        return ERROR_NOT_READY;
    return call(port->registry(), key);
}

// Copies a name and its NUL into a buffer of `*count` characters; the count becomes the name's
// length. A buffer too small is left as it was.
bool copy_name(const std::string &name, LPSTR buffer, LPDWORD count)
{
    if (name.size() + 1 > *count)
        return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *count = static_cast<DWORD>(name.size());
    return true;
}

// Gives a value's data as RegQueryValueEx and RegEnumValue do: with no buffer only its size, into
// a buffer too small nothing but the size needed.
LSTATUS give_data(const host::RegistryValue &value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    auto needed = static_cast<DWORD>(value.data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed > 0)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (ulOptions & ~static_cast<DWORD>(REG_OPTION_OPEN_LINK))
        return ERROR_INVALID_PARAMETER;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle parent) -> LSTATUS {
        auto opened = registry.open_key(parent, text_or_empty(lpSubKey), samDesired);
        if (!opened)
            return static_cast<LSTATUS>(opened.error());
        *phkResult = as_hkey(opened.value());
        return ERROR_SUCCESS;
    });
}

// The class of a key is not kept; none of the system's code gives one.
LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD dwOptions, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle parent) -> LSTATUS {
        auto created = registry.create_key(parent, lpSubKey, dwOptions, samDesired);
        if (!created)
            return static_cast<LSTATUS>(created.error());
        *phkResult = as_hkey(created.value().handle);
        if (lpdwDisposition)
            *lpdwDisposition = created.value().disposition;
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle key) -> LSTATUS {
        auto value = registry.query_value(key, text_or_empty(lpValueName));
        if (!value)
            return static_cast<LSTATUS>(value.error());
        return give_data(value.value(), lpType, lpData, lpcbData);
    });
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE *lpData, DWORD cbData)
{
    if (!lpData && cbData != 0)
        return ERROR_NOACCESS;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle key) -> LSTATUS {
        auto data = std::as_bytes(std::span(lpData, lpData ? cbData : 0));
        return static_cast<LSTATUS>(registry.set_value(key, text_or_empty(lpValueName), dwType, data));
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle key) -> LSTATUS {
        return static_cast<LSTATUS>(registry.delete_value(key, text_or_empty(lpValueName)));
    });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle parent) -> LSTATUS {
        return static_cast<LSTATUS>(registry.delete_key(parent, lpSubKey));
    });
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle key) -> LSTATUS {
        auto subkey = registry.enum_key(key, dwIndex);
        if (!subkey)
            return static_cast<LSTATUS>(subkey.error());
        if (!copy_name(subkey.value().name, lpName, lpcchName))
            return ERROR_MORE_DATA;
        if (lpClass && *lpcchClass > 0) {
            lpClass[0] = '\0';
            *lpcchClass = 0;
        }
        if (lpftLastWriteTime) {
            auto ticks = static_cast<ULONGLONG>(subkey.value().last_write_time);
            lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(ticks);
            lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return with_registry(hKey, [&](host::RegistryControl &registry, host::RegistryHandle key) -> LSTATUS {
        auto value = registry.enum_value(key, dwIndex);
        if (!value)
            return static_cast<LSTATUS>(value.error());
        if (!copy_name(value.value().name, lpValueName, lpcchValueName))
            return ERROR_MORE_DATA;
        return give_data(value.value().value, lpType, lpData, lpcbData);
    });
}

LSTATUS WINAPI RegCloseKey(HKEY hKey)
{
    host::RegistryHandle root = as_registry_handle(hKey);
    if (root != 0 && host::is_registry_root(root))
        return ERROR_SUCCESS;
    return with_registry(hKey, [](host::RegistryControl &registry, host::RegistryHandle key) -> LSTATUS {
        return static_cast<LSTATUS>(registry.close_key(key));
    });
}
