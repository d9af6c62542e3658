// A dialog resource read from its bytes: a DLGTEMPLATE or DLGTEMPLATEEX with its items, as the
// window model creates a dialog from it. Positions and sizes are in dialog units.
#pragma once

#include "win32/user32/TemplateBytes.h"

#include <vector>

namespace win32 {

struct DialogRect {
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogFont {
    std::uint16_t point_size = 0;
    std::uint16_t weight = 0; // extended templates only
    bool italic = false;
    std::uint8_t charset = 0;
    std::string typeface;
};

struct DialogItem {
    std::uint32_t help_id = 0; // extended templates only
    std::uint32_t ex_style = 0;
    std::uint32_t style = 0;
    DialogRect rect;
    std::uint32_t id = 0; // a word in a classic template
    NameOrOrdinal window_class; // an atom for the predefined classes: 0x80 Button ... 0x85 ComboBox
    NameOrOrdinal text;         // a resource id for an icon or bitmap
    std::string creation_data;
};

struct DialogTemplate {
    bool extended = false;
    std::uint32_t help_id = 0;
    std::uint32_t ex_style = 0;
    std::uint32_t style = 0;
    DialogRect rect;
    std::optional<NameOrOrdinal> menu;
    std::optional<NameOrOrdinal> window_class;
    std::string title;
    std::optional<DialogFont> font; // present when the style has DS_SETFONT
    std::vector<DialogItem> items;
    // The ordinal of the resource it was loaded from; 0 for a template in memory or by name.
    std::uint32_t resource_id = 0;
};

TemplateResult<DialogTemplate> parse_dialog_template(std::string_view bytes);

} // namespace win32
