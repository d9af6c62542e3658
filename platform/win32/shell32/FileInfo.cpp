// SHGetFileInfoA: the icon, name, type and attributes the shell shows for a path. With
// SHGFI_USEFILEATTRIBUTES the file is never looked at: what it is comes from its name and the
// attributes given, so a program can ask for the icon of a file that does not exist yet. With
// SHGFI_SYSICONINDEX it gives the system image list, small or large, which holds the shell's
// icons in the order of their numbers; the lists belong to the process and are never destroyed.
#include "host/common/Utf16.h"
#include "win32/kernel32/Modules.h"
#include "win32/shell32/DriveNames.h"
#include "win32/shell32/ShellResourceIds.h"
#include "win32/shell32/ShellItems.h"
#include "win32/shell32/ShellModule.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace win32;
using namespace win32::shell;

namespace {

constexpr int small_icon_side = 16;
constexpr int large_icon_side = 32;
constexpr std::string_view container_extension = ".qvd";
// The highest icon number in the image lists. The numbers from IDI_SHELL_FIRST up to it must run
// without gaps, since an icon's place in a list is found by subtraction; a new icon past this one
// needs the constant moved.
constexpr int last_icon = IDI_SHELL_CONTAINER;

// What the icon, name and type are worked out from. The attributes are the caller's own under
// SHGFI_USEFILEATTRIBUTES and otherwise those read from the file.
struct FileFacts {
    std::string path;
    DWORD attributes = 0;
    bool root = false;
};

// Only the full form "C:\" counts; "C:" and "C:/" do not. The cast is there because isalpha is
// undefined for negative char values.
bool is_root(const std::string &path)
{
    return path.size() == 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

std::string extension_of(const std::string &path)
{
    // A dot before the last backslash belongs to a folder: "C:\a.b\file" has no extension.
    // Otherwise the last dot counts and is kept, so "x.tar.gz" gives ".gz" and "name." gives ".".
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of('\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

bool has_extension(const std::string &path, std::string_view extension)
{
    return same_name_without_case(extension_of(path), extension);
}

int icon_of(const FileFacts &file, bool open)
{
    // The order matters: a root is a directory too, so it is tested first, and directories come
    // before the extensions so that a folder named "x.exe" is still shown as a folder.
    if (file.root) {
        switch (GetDriveTypeA(file.path.c_str())) {
        case DRIVE_REMOVABLE:
            return IDI_SHELL_REMOVABLE_DRIVE;
        case DRIVE_CDROM:
            return IDI_SHELL_CD_DRIVE;
        case DRIVE_REMOTE:
            return IDI_SHELL_NETWORK_DRIVE;
        default:
            return IDI_SHELL_FIXED_DRIVE;
        }
    }
    if (file.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return open ? IDI_SHELL_OPEN_FOLDER : IDI_SHELL_FOLDER;
    if (has_extension(file.path, ".exe") || has_extension(file.path, ".com"))
        return IDI_SHELL_PROGRAM;
    if (has_extension(file.path, container_extension))
        return IDI_SHELL_CONTAINER;
    return IDI_SHELL_FILE;
}

// The default value of a key of HKEY_CLASSES_ROOT; empty when there is none.
std::string class_text(const std::string &key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return {};
    char text[MAX_PATH] = {};
    // One byte is held back because a registry string may be stored without its NUL; the zeroed
    // array then still ends the text. A value too long for the buffer makes the query fail and
    // counts as none.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    LSTATUS status = RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string();
}

// The registered type's name, as the extension's class names it; else "QVD File" from the
// extension itself.
std::string type_name_of(const FileFacts &file)
{
    if (file.root)
        return drive_kind_name(GetDriveTypeA(file.path.c_str()));
    if (file.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "File Folder";
    std::string extension = extension_of(file.path);
    // Covers both no extension and a name ending in a bare dot.
    if (extension.size() <= 1)
        return "File";
    // Two lookups: the extension's key names a class, and that class's key holds the name to show.
    // If either is empty, the names below are used.
    if (std::string progid = class_text(extension); !progid.empty())
        if (std::string name = class_text(progid); !name.empty())
            return name;
    if (same_name_without_case(extension, ".exe"))
        return "Application";
    std::string upper = extension.substr(1);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper + " File";
}

std::string display_name_for(const FileFacts &file, bool use_attributes)
{
    // The letter is raised to upper case, so "c:\" is shown with "(C:)".
    if (file.root)
        return drive_display_name(static_cast<char>(std::toupper(static_cast<unsigned char>(file.path[0]))));
    if (use_attributes)
        return file.path.substr(file.path.find_last_of("\\/") + 1);
    return display_name_of({NamespaceItem::Kind::file_system, file.path}, SHGDN_NORMAL);
}

HICON shell_icon(int icon, int side)
{
    // Loaded without LR_SHARED, so each call makes an icon that its receiver has to destroy.
    return static_cast<HICON>(LoadImageA(shell_module(), MAKEINTRESOURCEA(icon), IMAGE_ICON, side, side, 0));
}

HIMAGELIST make_system_image_list(int side)
{
    // Both ends are included, hence the + 1.
    HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, last_icon - IDI_SHELL_FIRST + 1, 0);
    for (int icon = IDI_SHELL_FIRST; list != nullptr && icon <= last_icon; ++icon) {
        HICON image = shell_icon(icon, side);
        // The list keeps its own copy of the image, so the icon can be destroyed at once. Icons
        // must be added in number order, and each must load, for the positions to match iIcon.
        ImageList_AddIcon(list, image);
        DestroyIcon(image);
    }
    return list;
}

HIMAGELIST system_image_list(bool small)
{
    // Each list is made on the first request for its size, and later calls give the same handle. A
    // list that could not be made is remembered as null and not tried again.
    if (small) {
        static HIMAGELIST small_list = make_system_image_list(small_icon_side);
        return small_list;
    }
    static HIMAGELIST large_list = make_system_image_list(large_icon_side);
    return large_list;
}

void copy_cut(const std::string &text, char *buffer, std::size_t capacity)
{
    // Text too long for the field is cut to leave room for the NUL; capacity must be at least 1.
    std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

std::optional<FileFacts> facts_of(LPCSTR path, DWORD attributes, UINT flags)
{
    std::string text;
    // With SHGFI_PIDL the pointer is really an id list, and only an item of the file system has a
    // path to go on with.
    if (flags & SHGFI_PIDL) {
        auto item = item_of_id_list(reinterpret_cast<LPCITEMIDLIST>(path));
        if (!item || item->kind != NamespaceItem::Kind::file_system)
            return std::nullopt;
        text = item->path;
    } else if (path != nullptr) {
        text = path;
    }
    if (text.empty())
        return std::nullopt;
    FileFacts facts{text, attributes, is_root(text)};
    // Returns before the disk is asked, so a file that does not exist gets facts here, while below
    // it gets none.
    if (flags & SHGFI_USEFILEATTRIBUTES)
        return facts;
    facts.attributes = GetFileAttributesA(text.c_str());
    if (facts.attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return facts;
}

} // namespace

// The facts are gathered once, then each flag fills its own fields, so several can be combined.
// Zero is failure; success is 1 or, with SHGFI_SYSICONINDEX, the image list's handle, in which
// iIcon is the position. The caller owns hIcon and must destroy it.
DWORD_PTR WINAPI SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA *psfi, UINT cbFileInfo,
                                UINT uFlags)
{
    auto file = facts_of(pszPath, dwFileAttributes, uFlags);
    if (!file || (psfi != nullptr && cbFileInfo < sizeof(SHFILEINFOA)))
        return 0;
    if (psfi == nullptr)
        return 0;
    int icon = icon_of(*file, uFlags & SHGFI_OPENICON);
    if (uFlags & SHGFI_ICON) {
        // SHGFI_LARGEICON is zero and cannot be tested for, so large is what remains when the
        // small flag is absent.
        int side = (uFlags & SHGFI_SMALLICON) ? small_icon_side : large_icon_side;
        psfi->hIcon = shell_icon(icon, side);
        if (psfi->hIcon == nullptr)
            return 0;
    }
    if (uFlags & (SHGFI_SYSICONINDEX | SHGFI_ICON))
        psfi->iIcon = icon - IDI_SHELL_FIRST;
    if (uFlags & SHGFI_DISPLAYNAME)
        copy_cut(display_name_for(*file, uFlags & SHGFI_USEFILEATTRIBUTES), psfi->szDisplayName,
                 sizeof psfi->szDisplayName);
    if (uFlags & SHGFI_TYPENAME)
        copy_cut(type_name_of(*file), psfi->szTypeName, sizeof psfi->szTypeName);
    // A root is looked up as a namespace item even under SHGFI_USEFILEATTRIBUTES, because what a
    // drive allows depends on its kind and not on file attributes.
    if (uFlags & SHGFI_ATTRIBUTES)
        psfi->dwAttributes = (uFlags & SHGFI_USEFILEATTRIBUTES) && !file->root
                                 ? attributes_of_file(file->attributes)
                                 : attributes_of({NamespaceItem::Kind::file_system, file->path});
    if (uFlags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(system_image_list(uFlags & SHGFI_SMALLICON));
    return 1;
}
