/*
 * Finds a resource and returns a view of its bytes where they lie, without a copy, so the view
 * lasts only while the module stays loaded.
 */
#include "win32/user32/ResourceBytes.h"

namespace win32::ui {

std::optional<std::string_view> resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr)
        return std::nullopt;
    const void *bytes = LockResource(LoadResource(module, found));
    if (bytes == nullptr)
        return std::nullopt;
    return std::string_view{static_cast<const char *>(bytes), SizeofResource(module, found)};
}

} // namespace win32::ui
