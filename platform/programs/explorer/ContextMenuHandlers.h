// The context-menu handlers registered for a kind of item: the keys under
// HKCR\<kind>\shellex\ContextMenuHandlers, each naming its class by its default value or by its
// own name, kept only when the class is on the approved list of shell extensions.
#pragma once

#include <guiddef.h>

#include <string>
#include <vector>

namespace programs::explorer {

// Every file is of kind "*"; every folder of kind "Folder".
constexpr const char *file_kind = "*";
constexpr const char *folder_kind = "Folder";

std::vector<CLSID> approved_handlers(const std::string &kind);

} // namespace programs::explorer
