// LoadStringA over the modules' resource tables.
#include "win32/kernel32/Modules.h"
#include "win32/kernel32/ResourceTable.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr unsigned char utf8_continuation_mask = 0xC0;
constexpr unsigned char utf8_continuation_bits = 0x80;

bool continues_character(char c)
{
    return (static_cast<unsigned char>(c) & utf8_continuation_mask) == utf8_continuation_bits;
}

// The ANSI code page is UTF-8: a cut text ends before the character that does not fit, as a
// conversion into a short buffer leaves it, never inside one.
std::size_t fitting_length(std::string_view text, std::size_t room)
{
    if (text.size() <= room)
        return text.size();
    std::size_t length = room;
    while (length > 0 && continues_character(text[length]))
        --length;
    return length;
}

} // namespace

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (lpBuffer == nullptr || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A caller that ignores the result still finds a terminated text.
    lpBuffer[0] = '\0';
    HMODULE module = hInstance ? hInstance : win32::program_module();
    if (!win32::module_name(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    std::optional<std::string> text = win32::find_string_resource(module, uID);
    if (!text || text->empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::size_t length = fitting_length(*text, static_cast<std::size_t>(cchBufferMax) - 1);
    std::memcpy(lpBuffer, text->data(), length);
    lpBuffer[length] = '\0';
    return static_cast<int>(length);
}
