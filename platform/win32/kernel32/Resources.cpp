// FindResourceA and its kin over the modules' resource tables. A resource handle is the
// address of its entry, and loading it gives the address of its bytes, which stay where they
// are while the module is loaded; there is nothing to free.
#include "win32/kernel32/Modules.h"
#include "win32/kernel32/ResourceTable.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <string>

using namespace win32;

namespace {

constexpr char number_name_mark = '#';
constexpr WORD lang_neutral = 0;

// A name given as MAKEINTRESOURCE, as "#123", or as a text.
ResourceId resource_id(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return {static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)), {}};
    std::string_view text = name;
    if (text.size() > 1 && text[0] == number_name_mark) {
        unsigned number = 0;
        auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
        if (error == std::errc{} && end == text.data() + text.size() && number <= 0xFFFF)
            return {static_cast<WORD>(number), {}};
    }
    return {0, text};
}

HMODULE module_or_program(HMODULE module)
{
    return module ? module : program_module();
}

const ResourceEntry *entry_of(HRSRC resource)
{
    return reinterpret_cast<const ResourceEntry *>(resource);
}

// What Windows names as missing: the type, the name within it, or only the language asked for.
DWORD missing_part(HMODULE module, const ResourceId &type, const ResourceId &name)
{
    std::vector<ResourceId> names = resource_names(module, type);
    if (names.empty())
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    bool named = std::ranges::any_of(names, [&](const ResourceId &known) { return same_resource_id(known, name); });
    return named ? ERROR_RESOURCE_LANG_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND;
}

} // namespace

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage)
{
    HMODULE module = module_or_program(hModule);
    if (!lpType || !lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!module_name(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    ResourceId type = resource_id(lpType);
    ResourceId name = resource_id(lpName);
    const ResourceEntry *entry = find_resource(module, type, name, wLanguage);
    if (!entry) {
        SetLastError(missing_part(module, type, name));
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry *>(entry));
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    return FindResourceExA(hModule, lpType, lpName, lang_neutral);
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo)
{
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<char *>(entry_of(hResInfo)->bytes.data());
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo)
{
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(entry_of(hResInfo)->bytes.size());
}

BOOL WINAPI FreeResource(HGLOBAL)
{
    // A resource stays loaded with its module, so freeing it is nothing, and Windows says FALSE.
    return FALSE;
}

BOOL WINAPI EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam)
{
    HMODULE module = module_or_program(hModule);
    if (!lpType || !lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<ResourceId> names = resource_names(module, resource_id(lpType));
    if (names.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    for (const ResourceId &name : names) {
        std::string text{name.text};
        LPSTR given = name.number ? MAKEINTRESOURCEA(name.number) : text.data();
        if (!lpEnumFunc(hModule, lpType, given, lParam))
            break;
    }
    return TRUE;
}
