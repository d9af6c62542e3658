// The item id lists this shell makes. An item of the file system is named by one id that holds
// its full Windows path in the ANSI code page with its terminating zero; the list ends with an
// id of size zero, as every id list does. The drives folder's id holds its parsing name
// ("::{CLSID}") the same way, and the desktop, the namespace's root, is the empty list. Every id
// names its item whole, so a list of several ids (a folder's list with a child's id appended)
// names what its last id names.
#pragma once

#include <shlobj.h>

#include <cstddef>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::shell {

using IdListBytes = std::vector<BYTE>;

// Empty for a text too long for one id.
IdListBytes id_list_of_path(std::string_view path);
// An id list of one id holding `data` as it is.
IdListBytes id_list_of_bytes(std::string_view data);
// The path a list of ours names; none for a list of another form.
std::optional<std::string> path_of_id_list(LPCITEMIDLIST list);

// The drives folder's parsing name, "::" and the class id of My Computer.
extern const std::string_view drives_parsing_name;
IdListBytes drives_id_list();

struct NamespaceItem {
    enum class Kind { desktop, drives, file_system };
    Kind kind = Kind::desktop;
    std::string path; // for an item of the file system: "C:", "C:\Folder\File.txt"
};

// What the list's last id names; none for a list of another form.
std::optional<NamespaceItem> item_of_id_list(LPCITEMIDLIST list);
IdListBytes id_list_of_item(const NamespaceItem &item);
// The list's bytes with its terminating id.
std::size_t id_list_size(LPCITEMIDLIST list);
// A copy in the task allocator's memory, which the caller frees with ILFree or CoTaskMemFree.
LPITEMIDLIST task_copy_of(const IdListBytes &list);

} // namespace win32::shell
