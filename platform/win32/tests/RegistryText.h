// A text value of the registry as a test reads it back.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The value's text, or nothing when the key or the value is missing.
inline std::optional<std::string> registry_text(HKEY root, const std::string &key, const char *name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    char data[MAX_PATH * 4] = {};
    DWORD size = sizeof data - 1;
    LSTATUS status = RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}
