// What a folder window lists: the folder's files and folders, folders first, each in the order
// the file system gives them, and "." and ".." left out. Hidden and system items are listed too,
// as Explorer shows them when told to: a person may right-click them, and handlers decide.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace programs::explorer {

struct FolderItem {
    std::string name;
    bool folder = false;
    ULONGLONG size = 0;
    DWORD attributes = 0;
};

std::vector<FolderItem> items_of(const std::string &folder);

// "C:\" + "a.txt" = "C:\a.txt"; "C:\Dir" + "a.txt" = "C:\Dir\a.txt".
std::string path_in(const std::string &folder, const std::string &name);

} // namespace programs::explorer
