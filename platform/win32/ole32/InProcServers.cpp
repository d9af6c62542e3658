#include "win32/ole32/InProcServers.h"
#include "win32/kernel32/Modules.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win32::com {
namespace {

constexpr std::size_t guid_text_capacity = 40;

struct LoadedServer {
    std::string path; // as the registry names it
    HMODULE module;
};

// Lock order: servers_lock, then the modules' lock. A server's DllCanUnloadNow is called with it
// held, so it must not ask for class objects itself; no server has reason to.
std::mutex servers_lock;
std::vector<LoadedServer> servers; // guarded by servers_lock

std::string ansi_text_of(REFCLSID clsid)
{
    OLECHAR wide[guid_text_capacity] = {};
    int length = StringFromGUID2(clsid, wide, guid_text_capacity);
    // The text is hexadecimal digits, dashes and braces: one byte each in any code page.
    return std::string(wide, wide + (length > 0 ? length - 1 : 0));
}

std::optional<std::string> server_path_of(REFCLSID clsid)
{
    std::string key = "CLSID\\" + ansi_text_of(clsid) + "\\InProcServer32";
    HKEY server = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &server) != ERROR_SUCCESS)
        return std::nullopt;
    char path[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    DWORD type = 0;
    LSTATUS status = RegQueryValueExA(server, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(path), &size);
    RegCloseKey(server);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || path[0] == '\0')
        return std::nullopt;
    return std::string(path);
}

template <typename Entry>
Entry entry_point(HMODULE module, const char *name)
{
    // Through a plain function pointer: the entry points' types are the servers' contract.
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE loaded_server(const std::string &path)
{
    for (const LoadedServer &server : servers)
        if (same_name_without_case(server.path, path))
            return server.module;
    HMODULE module = LoadLibraryA(path.c_str());
    if (module)
        servers.push_back({path, module});
    return module;
}

} // namespace

HRESULT registered_class_object(REFCLSID clsid, REFIID riid, void **object)
{
    std::optional<std::string> path = server_path_of(clsid);
    if (!path)
        return REGDB_E_CLASSNOTREG;
    LPFNGETCLASSOBJECT get_class_object = nullptr;
    {
        std::lock_guard guard(servers_lock);
        HMODULE module = loaded_server(*path);
        if (!module)
            return CO_E_DLLNOTFOUND;
        get_class_object = entry_point<LPFNGETCLASSOBJECT>(module, "DllGetClassObject");
    }
    if (!get_class_object)
        return CO_E_ERRORINDLL;
    return get_class_object(clsid, riid, object);
}

} // namespace win32::com

void WINAPI CoFreeUnusedLibraries()
{
    using namespace win32::com;
    std::lock_guard guard(servers_lock);
    std::erase_if(servers, [](const LoadedServer &server) {
        auto can_unload = entry_point<LPFNCANUNLOADNOW>(server.module, "DllCanUnloadNow");
        // A server that cannot say stays: its objects may still be alive.
        if (!can_unload || can_unload() != S_OK)
            return false;
        FreeLibrary(server.module);
        return true;
    });
}
