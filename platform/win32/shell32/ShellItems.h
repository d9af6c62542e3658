// What the shell's folders know of an item whichever folder asks: its children, its names, its
// attributes and its order among its siblings. Drives and files are asked of the machine
// through the kernel32 calls each time, so a folder shows what is there now.
#pragma once

#include "win32/shell32/ItemIdLists.h"

#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

namespace win32::shell {

// The desktop holds the drives folder, the drives folder the machine's drives, a folder of the
// file system its entries (hidden ones only with SHCONTF_INCLUDEHIDDEN).
std::vector<NamespaceItem> children_of(const NamespaceItem &folder, SHCONTF flags);
std::string display_name_of(const NamespaceItem &item, SHGDNF flags);
SFGAOF attributes_of(const NamespaceItem &item);
// What a file or folder of these FILE_ATTRIBUTE_ flags is to the shell.
SFGAOF attributes_of_file(DWORD attributes);
bool is_folder(const NamespaceItem &item);
// Negative, zero or positive as `a` sorts before, with or after `b`: the desktop, the drives
// folder, then items of the file system, folders before files, by name without case.
int compare_items(const NamespaceItem &a, const NamespaceItem &b);
// `name` read in `folder`: a full path ("C:\Folder"), the drives folder's parsing name, or a
// name relative to a folder of the file system. Only an item that exists is found.
std::optional<NamespaceItem> parse_item(const NamespaceItem &folder, const std::string &name);
// A drive takes the name as its label; an item of the file system is renamed in its folder.
std::optional<NamespaceItem> rename_item(const NamespaceItem &item, const std::string &name);

} // namespace win32::shell
