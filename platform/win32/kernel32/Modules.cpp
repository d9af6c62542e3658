// LoadLibraryA and its kin over the built-in system libraries, and libraries read from their
// files: resource-only ones and shared objects with code (in-process servers). A module handle
// is the address of the module's record; a module counts its loads and is found by
// GetModuleHandleA only while a load is outstanding, as a library that was freed is gone from a
// Windows process. The program's own module is always there and exports nothing; nor does a
// resource library. A library with code registers its resources itself as it is opened, under
// its file name, which is the name its module handle answers to.
//
// Lock order: modules_lock, then the resource tables' own lock (a library registers its
// resources as it loads and takes them away as it goes; a library with code does so from its
// static objects, run while it is opened and closed). modules_lock is recursive, as the
// loader's lock is: a library's DllMain, called with it held, may ask about modules.
#include "win32/kernel32/Modules.h"
#include "win32/BuiltinModule.h"
#include "win32/kernel32/CodeImage.h"
#include "win32/kernel32/LibraryFile.h"
#include "win32/kernel32/ResourceLibrary.h"
#include "win32/comdlg32/ComdlgModule.h"
#include "win32/fmifs/FmifsModule.h"
#include "win32/ntdll/NtdllModule.h"
#include "win32/setupapi/SetupApiModule.h"
#include "win32/shell32/ShellModule.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

using namespace win32;

namespace {

const std::array<const BuiltinModule *, 6> builtin_modules{&fmifs::fmifs_module, &setupapi::setupapi_module,
                                                           &setupapi::cfgmgr32_module, &shell::shell32_module,
                                                           &comdlg::comdlg32_module, &ntdll::ntdll_module};
constexpr std::string_view library_extension = ".dll";

std::recursive_mutex modules_lock;
std::map<const BuiltinModule *, unsigned> load_counts; // guarded by modules_lock

// A library read from a file: resources only, or code.
struct LoadedLibrary {
    std::string path;
    std::unique_ptr<ResourceLibrary> resources;
    std::unique_ptr<CodeImage> code;
    unsigned loads = 0;
};
std::vector<std::unique_ptr<LoadedLibrary>> resource_libraries; // guarded by modules_lock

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
        if (same_name_without_case(text, file) || same_name_without_case(text, base))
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

std::string_view file_part(std::string_view path)
{
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

LoadedLibrary *resource_library_at(HMODULE handle)
{
    for (const auto &library : resource_libraries)
        if (reinterpret_cast<HMODULE>(library.get()) == handle)
            return library.get();
    return nullptr;
}

// A loaded library of that path, or of that file name when no folder is given.
LoadedLibrary *resource_library_named(std::string_view name)
{
    bool bare = file_part(name) == name;
    for (const auto &library : resource_libraries) {
        std::string_view path = library->path;
        if (same_name_without_case(path, name) || (bare && same_name_without_case(file_part(path), name)))
            return library.get();
    }
    return nullptr;
}

// A library with code hears of its load and unload through its DllMain, if it has one, once
// its record is in place; TRUE lets the load go on.
BOOL tell_library(const LoadedLibrary &library, HMODULE handle, DWORD reason)
{
    using DllMain = BOOL (*)(HINSTANCE, DWORD, LPVOID);
    FARPROC entry = library.code ? library.code->symbol("DllMain") : nullptr;
    if (!entry)
        return TRUE;
    return reinterpret_cast<DllMain>(reinterpret_cast<void (*)()>(entry))(reinterpret_cast<HINSTANCE>(handle), reason,
                                                                        nullptr);
}

HMODULE load_resource_library(LPCSTR name)
{
    std::optional<LibraryFile> file = read_library_file(name);
    if (!file) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard guard(modules_lock);
    if (LoadedLibrary *loaded = resource_library_named(file->path)) {
        ++loaded->loads;
        return reinterpret_cast<HMODULE>(loaded);
    }
    auto library = std::make_unique<LoadedLibrary>(LoadedLibrary{file->path, nullptr, nullptr, 1});
    if (is_code_image(file->bytes)) {
        library->code = CodeImage::open(file->bytes);
    } else if (auto resources = ResourceLibrary::from_file_bytes(file->path, std::move(file->bytes))) {
        library->resources = std::move(resources.value());
    }
    if (!library->code && !library->resources) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    resource_libraries.push_back(std::move(library));
    auto handle = reinterpret_cast<HMODULE>(resource_libraries.back().get());
    if (!tell_library(*resource_libraries.back(), handle, DLL_PROCESS_ATTACH)) {
        resource_libraries.pop_back();
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return handle;
}

// Only its address matters: it gives the program's module a handle no library record can have.
const char program_image = 0;

} // namespace

bool win32::same_name_without_case(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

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
    if (const LoadedLibrary *library = resource_library_at(module))
        return library->code ? file_part(library->path) : std::string_view{library->path};
    return std::nullopt;
}

std::optional<std::string> win32::library_path(HMODULE module)
{
    std::lock_guard guard(modules_lock);
    if (const LoadedLibrary *library = resource_library_at(module))
        return library->path;
    return std::nullopt;
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    const BuiltinModule *module = module_named(lpLibFileName);
    if (!module) {
        if (!lpLibFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return load_resource_library(lpLibFileName);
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
    if (LoadedLibrary *library = module ? nullptr : resource_library_named(lpModuleName))
        return reinterpret_cast<HMODULE>(library);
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
        const LoadedLibrary *library = resource_library_at(hModule);
        FARPROC found = library && library->code && lpProcName ? library->code->symbol(lpProcName) : nullptr;
        if (!found)
            SetLastError(library ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
        return found;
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
    if (LoadedLibrary *library = resource_library_at(hLibModule)) {
        if (library->loads == 1)
            tell_library(*library, hLibModule, DLL_PROCESS_DETACH);
        if (--library->loads == 0)
            std::erase_if(resource_libraries, [&](const auto &loaded) { return loaded.get() == library; });
        return TRUE;
    }
    const BuiltinModule *module = loaded_module(hLibModule);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (--load_counts[module] == 0)
        load_counts.erase(module);
    return TRUE;
}
