// The data object the shell hands a handler for the items a person selected: the full paths as
// CF_HDROP in global memory, a fresh block for each GetData, which the caller releases.
#pragma once

#include <objidl.h>

#include <string>
#include <vector>

namespace win32::shell {

HRESULT create_selection_data(std::vector<std::string> paths, REFIID riid, void **object);

} // namespace win32::shell
