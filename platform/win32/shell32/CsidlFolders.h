// The special folders by CSIDL. The drives folder and the desktop are folders of the shell's
// namespace; the others are folders of the machine's C: drive laid out as the Windows version
// the machine runs lays them out, the user's under "C:\Documents and Settings\<user>".
#pragma once

#include "win32/shell32/ItemIdLists.h"

#include <optional>
#include <string>

namespace win32::shell {

// The folder's path; none for a folder of no path (the drives folder) and for a CSIDL not known.
std::optional<std::string> special_folder_path(int csidl);
// The namespace's item for the folder; none for a CSIDL not known.
std::optional<NamespaceItem> special_folder_item(int csidl);

} // namespace win32::shell
