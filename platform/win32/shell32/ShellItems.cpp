/*
 * Answers what an item of the namespace contains, is called, allows and sorts as, by branching on
 * its kind. The desktop and the drives folder have fixed names and attributes, while an item of
 * the file system is looked up by its path on each call. Drive roots such as "C:\" are taken out
 * of the file route before it, because their names, attributes and renaming come from the drive.
 * Listing joins paths into new items and sorts them with compare_items; parsing and renaming
 * return a new item or nothing and leave the given one as it was.
 */
#include "win32/shell32/ShellItems.h"

#include "win32/shell32/DriveNames.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace win32::shell {
namespace {

constexpr std::string_view my_computer_name = "My Computer";
constexpr int drive_letters = 26;

// Exactly three characters: neither "C:" nor "C:\Temp" passes, so callers must hold roots with
// their backslash.
bool is_drive_root(const std::string &path)
{
    return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

// With no backslash, npos + 1 wraps to 0 and the whole text is returned. A drive root would give
// an empty name, so display_name_of handles roots before it comes here.
std::string leaf_name(const std::string &path)
{
    return path.substr(path.find_last_of('\\') + 1);
}

// The folder must not be empty, as back() needs a character. A root already ends in a backslash
// and gets no second one.
std::string joined(const std::string &folder, const std::string &name)
{
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

DWORD file_attributes(const std::string &path)
{
    return GetFileAttributesA(path.c_str());
}

std::vector<NamespaceItem> drives(SHCONTF flags)
{
    std::vector<NamespaceItem> found;
    // Drives count as folders, so a listing of non-folders alone has none.
    if (!(flags & SHCONTF_FOLDERS))
        return found;
    // Bit 0 is drive A: a mask of 0x0C has bits 2 and 3 set and gives "C" and "D". The loop runs
    // in letter order, so no sort is needed.
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < drive_letters; ++i)
        if (mask & (1u << i))
            found.push_back({NamespaceItem::Kind::file_system, drive_root(static_cast<char>('A' + i))});
    return found;
}

std::vector<NamespaceItem> entries(const std::string &folder, SHCONTF flags)
{
    std::vector<NamespaceItem> found;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA(joined(folder, "*").c_str(), &data);
    // A folder that can't be searched gives the same empty list as one without entries; callers
    // can't tell them apart.
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        std::string name = data.cFileName;
        // In a do-while, continue goes on to the FindNextFileA test, so skipping these two entries
        // still advances the search.
        if (name == "." || name == "..")
            continue;
        bool folder_entry = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        bool wanted = folder_entry ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS);
        bool hidden = data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
        if (wanted && (!hidden || (flags & SHCONTF_INCLUDEHIDDEN)))
            found.push_back({NamespaceItem::Kind::file_system, joined(folder, name)});
    } while (FindNextFileA(search, &data));
    FindClose(search);
    // Each comparison asks for the attributes of both paths again, so sorting a large folder costs
    // many file queries.
    std::sort(found.begin(), found.end(), [](const NamespaceItem &a, const NamespaceItem &b) { return compare_items(a, b) < 0; });
    return found;
}

int kind_rank(const NamespaceItem &item)
{
    return static_cast<int>(item.kind);
}

// When one text is the start of the other, the shorter comes first: "note" before "Notes".
// Otherwise the first differing letter decides, so "abc" is before "ABD". The lambda takes
// unsigned char because tolower is undefined for negative values, which a plain char above 127 may
// be.
int compare_without_case(const std::string &a, const std::string &b)
{
    auto lower = [](unsigned char c) { return std::tolower(c); };
    auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return lower(x) == lower(y); });
    if (at_a == a.end())
        return at_b == b.end() ? 0 : -1;
    if (at_b == b.end())
        return 1;
    return lower(*at_a) < lower(*at_b) ? -1 : 1;
}

SFGAOF file_attributes_of(const std::string &path)
{
    DWORD attributes = file_attributes(path);
    // A path that is gone has no attributes at all, so is_folder is false for it and
    // bind_to_folder refuses it.
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes_of_file(attributes);
}

} // namespace

SFGAOF attributes_of_file(DWORD attributes)
{
    SFGAOF shown = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME |
                   SFGAO_CANDELETE | SFGAO_HASPROPSHEET;
    // Each directory is marked as having subfolders without looking inside, which spares a search
    // for each one shown.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        shown |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_HASSUBFOLDER | SFGAO_DROPTARGET;
    else
        shown |= SFGAO_STREAM;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        shown |= SFGAO_READONLY;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        shown |= SFGAO_HIDDEN;
    return shown;
}

std::vector<NamespaceItem> children_of(const NamespaceItem &folder, SHCONTF flags)
{
    switch (folder.kind) {
    case NamespaceItem::Kind::desktop:
        if (flags & SHCONTF_FOLDERS)
            return {NamespaceItem{NamespaceItem::Kind::drives, {}}};
        return {};
    case NamespaceItem::Kind::drives:
        return drives(flags);
    case NamespaceItem::Kind::file_system:
        break;
    }
    return entries(folder.path, flags);
}

std::string display_name_of(const NamespaceItem &item, SHGDNF flags)
{
    bool parsing = flags & SHGDN_FORPARSING;
    bool in_folder = flags & SHGDN_INFOLDER;
    switch (item.kind) {
    case NamespaceItem::Kind::desktop:
        return parsing ? std::string() : "Desktop";
    case NamespaceItem::Kind::drives:
        return parsing ? std::string(drives_parsing_name) : std::string(my_computer_name);
    case NamespaceItem::Kind::file_system:
        break;
    }
    if (is_drive_root(item.path)) {
        if (parsing)
            return item.path;
        // Editing shows the bare label, the text rename_item sets, and not the drive's display
        // name. The buffer starts zeroed, so a volume that can't be read gives an empty label.
        if (flags & SHGDN_FOREDITING) {
            char label[MAX_PATH + 1] = {};
            GetVolumeInformationA(item.path.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0);
            return label;
        }
        return drive_display_name(item.path[0]);
    }
    // For "C:\Temp\a.txt", SHGDN_FORPARSING alone gives the full path; with SHGDN_INFOLDER, or
    // without parsing, it is "a.txt".
    return parsing && !in_folder ? item.path : leaf_name(item.path);
}

SFGAOF attributes_of(const NamespaceItem &item)
{
    switch (item.kind) {
    case NamespaceItem::Kind::desktop:
        return SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_HASSUBFOLDER;
    case NamespaceItem::Kind::drives:
        return SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER | SFGAO_HASPROPSHEET | SFGAO_CANLINK;
    case NamespaceItem::Kind::file_system:
        break;
    }
    if (is_drive_root(item.path))
        return drive_attributes(item.path[0]);
    return file_attributes_of(item.path);
}

bool is_folder(const NamespaceItem &item)
{
    return (attributes_of(item) & SFGAO_FOLDER) != 0;
}

int compare_items(const NamespaceItem &a, const NamespaceItem &b)
{
    // The order of the enum's values is the sort order of the kinds, so reordering them changes
    // how listings sort.
    if (kind_rank(a) != kind_rank(b))
        return kind_rank(a) < kind_rank(b) ? -1 : 1;
    if (a.kind != NamespaceItem::Kind::file_system)
        return 0;
    bool folder_a = file_attributes(a.path) & FILE_ATTRIBUTE_DIRECTORY;
    bool folder_b = file_attributes(b.path) & FILE_ATTRIBUTE_DIRECTORY;
    // Drive roots skip the folder test and compare by path alone, which keeps them in letter
    // order.
    if (folder_a != folder_b && !is_drive_root(a.path) && !is_drive_root(b.path))
        return folder_a ? -1 : 1;
    return compare_without_case(a.path, b.path);
}

std::optional<NamespaceItem> parse_item(const NamespaceItem &folder, const std::string &name)
{
    // Tested first, so the drives folder is found from whichever folder is asked.
    if (name == drives_parsing_name)
        return NamespaceItem{NamespaceItem::Kind::drives, {}};
    bool full = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    std::string path;
    if (full)
        path = name.size() == 2 ? name + "\\" : name;
    else if (folder.kind == NamespaceItem::Kind::file_system && !name.empty())
        path = joined(folder.path, name);
    else
        return std::nullopt;
    // Both branches above leave at least one character, so path[0] exists. The drive letter is
    // made upper case to give one spelling.
    path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    // "c:\temp\" ends up as "C:\temp", while "C:\" has only three characters and keeps the
    // backslash that is_drive_root needs.
    if (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (file_attributes(path) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return NamespaceItem{NamespaceItem::Kind::file_system, path};
}

std::optional<NamespaceItem> rename_item(const NamespaceItem &item, const std::string &name)
{
    if (item.kind != NamespaceItem::Kind::file_system)
        return std::nullopt;
    // The label is no part of the path, so the same item is returned after a successful change.
    if (is_drive_root(item.path))
        return SetVolumeLabelA(item.path.c_str(), name.c_str()) ? std::optional(item) : std::nullopt;
    // For "C:\Temp\a.txt" the last backslash is at 7, so the first 8 characters, "C:\Temp\", are
    // kept and the new name follows.
    std::string renamed = joined(item.path.substr(0, item.path.find_last_of('\\') + 1), name);
    if (!MoveFileA(item.path.c_str(), renamed.c_str()))
        return std::nullopt;
    return NamespaceItem{NamespaceItem::Kind::file_system, renamed};
}

} // namespace win32::shell
