// A menu resource read from its bytes: a classic template (MENUITEMTEMPLATEHEADER, items with
// MF_* flags) or an extended one (MENUEX_TEMPLATE_HEADER, items with type, state and help ids),
// as a tree of items.
#pragma once

#include "win32/user32/TemplateBytes.h"

#include <vector>

namespace win32 {

struct MenuTemplateItem {
    // Classic: the MF_* flags as written, MF_POPUP and MF_END among them. Extended: the MFT_* type.
    std::uint32_t flags = 0;
    std::uint32_t state = 0; // MFS_*, extended templates only
    std::uint32_t id = 0;    // none for a classic popup
    std::uint32_t help_id = 0; // extended popups only
    std::string text;
    bool popup = false;
    std::vector<MenuTemplateItem> children;
};

struct MenuTemplate {
    bool extended = false;
    std::uint32_t help_id = 0;
    std::vector<MenuTemplateItem> items;
};

TemplateResult<MenuTemplate> parse_menu_template(std::string_view bytes);

} // namespace win32
