// LoadLibraryA and its kin over the built-in system libraries. A module handle is the address
// of the module's record; a module counts its loads and is found by GetModuleHandleA only while
// a load is outstanding, as a library that was freed is gone from a Windows process. The
// program's own module is always there and exports nothing.
#include "win32/kernel32/Modules.h"
#include "win32/BuiltinModule.h"
#include "win32/fmifs/FmifsModule.h"
#include "win32/setupapi/SetupApiModule.h"

#include <windows.h>

#include <array>
#include <map>
#include <mutex>
#include <string>

using namespace win32;

namespace {

const std::array<const BuiltinModule *, 3> builtin_modules{&fmifs::fmifs_module, &setupapi::setupapi_module,
                                                           &setupapi::cfgmgr32_module};
constexpr std::string_view library_extension = ".dll";

std::mutex modules_lock;
std::map<const BuiltinModule *, unsigned> load_counts; // guarded by modules_lock

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// A name with or without its folder and with or without ".dll", as Windows takes it.
const BuiltinModule *module_named(LPCSTR name)
{
    if (!name)
        return nullptr;
    std::string_view text = name;
    if (std::size_t slash = text.find_last_of("\\/"); slash != std::string_view::npos)
        text.remove_prefix(slash + 1);
    for (const BuiltinModule *module : builtin_modules) {
        std::string_view file = module->file_name;
        std::string_view base = file.substr(0, file.size() - library_extension.size());
        if (same_name(text, file) || same_name(text, base))
            return module;
    }
    return nullptr;
}

const BuiltinModule *loaded_module(HMODULE handle)
{
    for (const BuiltinModule *module : builtin_modules)
        if (reinterpret_cast<HMODULE>(const_cast<BuiltinModule *>(module)) == handle)
            return load_counts.count(module) ? module : nullptr;
    return nullptr;
}

HMODULE handle_of(const BuiltinModule *module)
{
    return reinterpret_cast<HMODULE>(const_cast<BuiltinModule *>(module));
}

// Only its address matters: it gives the program's module a handle no library record can have.
const char program_image = 0;

} // namespace

HMODULE win32::program_module()
{
    return reinterpret_cast<HMODULE>(const_cast<char *>(&program_image));
}

std::optional<std::string_view> win32::module_name(HMODULE module)
{
    if (module == program_module())
        return std::string_view{};
    std::lock_guard guard(modules_lock);
    if (const BuiltinModule *builtin = loaded_module(module))
        return builtin->file_name;
    return std::nullopt;
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    const BuiltinModule *module = module_named(lpLibFileName);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard guard(modules_lock);
    ++load_counts[module];
    return handle_of(module);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    if (lpModuleName == nullptr)
        return program_module();
    const BuiltinModule *module = module_named(lpModuleName);
    std::lock_guard guard(modules_lock);
    if (!module || !load_counts.count(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return handle_of(module);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    std::lock_guard guard(modules_lock);
    const BuiltinModule *module = loaded_module(hModule);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    for (const ModuleExport &entry : module->exports)
        if (lpProcName && entry.name == lpProcName)
            return entry.address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    std::lock_guard guard(modules_lock);
    const BuiltinModule *module = loaded_module(hLibModule);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (--load_counts[module] == 0)
        load_counts.erase(module);
    return TRUE;
}
