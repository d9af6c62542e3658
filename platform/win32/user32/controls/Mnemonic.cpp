/*
 * Scans left to right for the first '&' not doubled.
 */
#include "win32/user32/controls/Mnemonic.h"

#include <cctype>

namespace win32::ui {

std::optional<char> mnemonic_of(std::string_view text)
{
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '&')
            continue;
        if (text[at + 1] == '&') {
            // Skips the pair's second '&', so "&&&Save" gives 'S'.
            ++at;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[at + 1])));
    }
    return std::nullopt;
}

} // namespace win32::ui
