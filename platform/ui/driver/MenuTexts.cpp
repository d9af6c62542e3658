#include "ui/driver/MenuTexts.h"

namespace ui::driver {

std::string plain_text(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::optional<UINT> item_position(HMENU menu, std::string_view text)
{
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        char found[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(position), found, sizeof found, MF_BYPOSITION);
        if (std::string_view(found) == text || plain_text(found) == plain_text(text))
            return static_cast<UINT>(position);
    }
    return std::nullopt;
}

} // namespace ui::driver
