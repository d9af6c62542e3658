// The item id lists this shell makes. An item of the file system is named by one id that holds
// its full Windows path in the ANSI code page with its terminating zero; the list ends with an
// id of size zero, as every id list does.
#pragma once

#include <shlobj.h>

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

} // namespace win32::shell
