/*
 * Lists a folder through the Win32 find calls and joins folder and item names into paths. The
 * listing uses the same join to form its search pattern, so a root such as "C:\" does not get a
 * second backslash.
 */
#include "FolderItems.h"

#include <algorithm>

namespace programs::explorer {

std::string path_in(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

std::vector<FolderItem> items_of(const std::string &folder)
{
    std::vector<FolderItem> items;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path_in(folder, "*").c_str(), &found);
    // A folder that cannot be searched yields the same empty list as one without items.
    if (search == INVALID_HANDLE_VALUE)
        return items;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        FolderItem item;
        item.name = name;
        item.folder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        // The size arrives as two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
        item.size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        item.attributes = found.dwFileAttributes;
        items.push_back(std::move(item));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::stable_partition(items.begin(), items.end(), [](const FolderItem &item) { return item.folder; });
    return items;
}

} // namespace programs::explorer
