/*
 * Looks up in the registry which context-menu handler classes serve a kind of item. Each subkey of
 * the kind's handler list is resolved to a class id, from its default value first and its own name
 * second, then kept if the approved key lists it and it was not found before. Registry failures
 * are not reported: they only leave handlers out of the result.
 */
#include "ContextMenuHandlers.h"

#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <optional>

namespace programs::explorer {
namespace {

constexpr const char *approved_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr DWORD key_name_capacity = 256;

std::optional<CLSID> clsid_of(const std::string &text)
{
    std::u16string wide(text.begin(), text.end());
    CLSID clsid{};
    if (text.empty() || CLSIDFromString(wide.c_str(), &clsid) != S_OK)
        return std::nullopt;
    return clsid;
}

std::string default_value(HKEY key)
{
    char data[key_name_capacity] = {};
    // One byte is held back from the zeroed buffer, so the text ends in a null even when the
    // stored string lacks one. A value that does not fit fails the query and counts as empty.
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(data), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return data;
}

// The handler key's default value names the class; a key named by the class itself needs none.
std::optional<CLSID> handler_class(HKEY handlers, const char *name)
{
    HKEY handler = nullptr;
    if (RegOpenKeyExA(handlers, name, 0, KEY_READ, &handler) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<CLSID> clsid = clsid_of(default_value(handler));
    RegCloseKey(handler);
    return clsid ? clsid : clsid_of(name);
}

bool is_approved(const CLSID &clsid)
{
    OLECHAR wide[40] = {};
    StringFromGUID2(clsid, wide, 40);
    // A class id in braces is 38 characters; the terminating null that follows it is not copied.
    std::string text(wide, wide + 38);
    HKEY approved = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, approved_key, 0, KEY_READ, &approved) != ERROR_SUCCESS)
        return false;
    // Only the presence of a value named by the class id counts; its type and data are not read.
    bool listed = RegQueryValueExA(approved, text.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(approved);
    return listed;
}

} // namespace

std::vector<CLSID> approved_handlers(const std::string &kind)
{
    std::vector<CLSID> found;
    HKEY handlers = nullptr;
    std::string key = kind + "\\shellex\\ContextMenuHandlers";
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handlers) != ERROR_SUCCESS)
        return found;
    for (DWORD index = 0;; ++index) {
        char name[key_name_capacity] = {};
        // The call replaces this with the length of the name it returned, so it must start at the
        // full capacity on each pass.
        DWORD length = key_name_capacity;
        if (RegEnumKeyExA(handlers, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::optional<CLSID> clsid = handler_class(handlers, name);
        if (clsid && is_approved(*clsid) && std::find(found.begin(), found.end(), *clsid) == found.end())
            found.push_back(*clsid);
    }
    RegCloseKey(handlers);
    return found;
}

} // namespace programs::explorer
