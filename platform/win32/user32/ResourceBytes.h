// A module's resource as its bytes, for the calls that build objects from templates.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace win32::ui {

// None with FindResourceA's error when the module has no such resource.
std::optional<std::string_view> resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type);

} // namespace win32::ui
