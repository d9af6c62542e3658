/*
 * Turns a CSIDL into a path or a namespace item and answers the shell's folder calls from that.
 * The calls that give a path go through special_folder_path, may create the folder, and copy the
 * result into the caller's buffer; the one that gives an id list goes through special_folder_item,
 * which falls back on the same path. Nothing is cached: a path below the profile reads the user's
 * name from the machine's configuration when it is asked for.
 */
#include "win32/shell32/CsidlFolders.h"

#include "host/common/MachineConfig.h"
#include "win32/ProcessEnvironment.h"

#include <objbase.h>
#include <windows.h>

#include <cstring>

namespace win32::shell {
namespace {

constexpr std::string_view windows_folder = "C:\\WINDOWS";
constexpr std::string_view program_files_folder = "C:\\Program Files";
constexpr std::string_view profiles_folder = "C:\\Documents and Settings\\";

std::string user_name()
{
    // A configuration that cannot be loaded gives the default user name, so a profile path can
    // still be formed.
    auto config = host::load_machine_config(host::MachineLayout{program_machine()}.config());
    return config ? config.value().user_name : host::MachineConfig{}.user_name;
}

// Below the user's profile folder.
std::optional<std::string> profile_folder(std::string_view below)
{
    return std::string(profiles_folder) + user_name() + "\\" + std::string(below);
}

// Each missing folder of the path made in turn, the drive's root first.
bool create_folders(const std::string &path)
{
    // Starting at 3 passes the backslash of "C:\". "C:\WINDOWS\system32" thus gives "C:\WINDOWS",
    // then, when no backslash is left, the whole path.
    for (std::size_t slash = path.find('\\', 3); ; slash = path.find('\\', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(part.c_str(), nullptr))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool copy_path(const std::string &path, LPSTR buffer)
{
    // The callers pass no size, so the buffer must hold MAX_PATH bytes: at most 259 characters and
    // the NUL.
    if (buffer == nullptr || path.size() >= MAX_PATH)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::optional<std::string> special_folder_path(int csidl)
{
    // The mask drops flag bits such as CSIDL_FLAG_CREATE, which callers pass in the same number.
    switch (csidl & CSIDL_FOLDER_MASK) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return profile_folder("Desktop");
    case CSIDL_PERSONAL:
        return profile_folder("My Documents");
    case CSIDL_APPDATA:
        return profile_folder("Application Data");
    case CSIDL_LOCAL_APPDATA:
        return profile_folder("Local Settings\\Application Data");
    case CSIDL_STARTMENU:
        return profile_folder("Start Menu");
    case CSIDL_PROGRAMS:
        return profile_folder("Start Menu\\Programs");
    case CSIDL_STARTUP:
        return profile_folder("Start Menu\\Programs\\Startup");
    case CSIDL_WINDOWS:
        return std::string(windows_folder);
    case CSIDL_SYSTEM:
        return std::string(windows_folder) + "\\system32";
    case CSIDL_PROGRAM_FILES:
        return std::string(program_files_folder);
    default:
        return std::nullopt;
    }
}

std::optional<NamespaceItem> special_folder_item(int csidl)
{
    // These two are answered before the path lookup. CSIDL_DESKTOP has a path too, but here it
    // means the namespace's own desktop, while CSIDL_DESKTOPDIRECTORY goes on to become a file
    // system item.
    switch (csidl & CSIDL_FOLDER_MASK) {
    case CSIDL_DESKTOP:
        return NamespaceItem{};
    case CSIDL_DRIVES:
        return NamespaceItem{NamespaceItem::Kind::drives, {}};
    default:
        break;
    }
    auto path = special_folder_path(csidl);
    if (!path)
        return std::nullopt;
    return NamespaceItem{NamespaceItem::Kind::file_system, *path};
}

} // namespace win32::shell

using namespace win32::shell;

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST *ppidl)
{
    if (ppidl == nullptr)
        return E_INVALIDARG;
    *ppidl = nullptr;
    auto item = special_folder_item(csidl);
    if (!item)
        return E_INVALIDARG;
    *ppidl = task_copy_of(id_list_of_item(*item));
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate)
{
    auto path = special_folder_path(csidl);
    if (!path || (fCreate && !create_folders(*path)))
        return FALSE;
    return copy_path(*path, pszPath);
}

// The folder is made with CSIDL_FLAG_CREATE; without it a missing folder is reported as missing,
// its path still given.
HRESULT WINAPI SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath)
{
    auto path = special_folder_path(csidl);
    if (!path)
        return E_INVALIDARG;
    // create_folders stops at the first CreateDirectoryA that fails, so the last error is that
    // call's.
    if ((csidl & CSIDL_FLAG_CREATE) && !create_folders(*path))
        return HRESULT_FROM_WIN32(GetLastError());
    if (!copy_path(*path, pszPath))
        return E_INVALIDARG;
    if (GetFileAttributesA(path->c_str()) == INVALID_FILE_ATTRIBUTES)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return S_OK;
}

HRESULT WINAPI SHGetMalloc(IMalloc **ppMalloc)
{
    // CoGetMalloc takes no other value than 1 here; it gives COM's task allocator.
    return CoGetMalloc(1, ppMalloc);
}
