/*
 * Turns the bytes of a dialog resource, classic or extended, into a DialogTemplate. One cursor
 * over the bytes is passed by reference through every reader, so the order of the reads is the
 * format itself and moving one shifts all that follow. The header settles which kind it is, and
 * that choice then picks the font and item layouts. A failed read ends the whole parse, so no
 * half-filled template is returned.
 */
#include "win32/user32/DialogTemplate.h"

namespace win32 {
namespace {

constexpr std::uint16_t extended_signature = 0xFFFF;
constexpr std::uint16_t extended_version = 1;
constexpr std::uint32_t ds_setfont = 0x40;

TemplateResult<DialogRect> read_rect(TemplateBytes &in)
{
    DialogRect rect;
    rect.x = PLATFORM_TRY(in.i16());
    rect.y = PLATFORM_TRY(in.i16());
    rect.cx = PLATFORM_TRY(in.i16());
    rect.cy = PLATFORM_TRY(in.i16());
    return rect;
}

// The class, the text and the creation data, alike in both kinds of item.
TemplateResult<void> read_item_tail(TemplateBytes &in, DialogItem &item)
{
    item.window_class = PLATFORM_TRY(in.name());
    item.text = PLATFORM_TRY(in.name());
    std::uint16_t data_size = PLATFORM_TRY(in.u16());
    item.creation_data = PLATFORM_TRY(in.raw(data_size));
    return {};
}

TemplateResult<DialogItem> read_classic_item(TemplateBytes &in)
{
    DialogItem item;
    item.style = PLATFORM_TRY(in.u32());
    item.ex_style = PLATFORM_TRY(in.u32());
    item.rect = PLATFORM_TRY(read_rect(in));
    item.id = PLATFORM_TRY(in.u16());
    PLATFORM_TRY(read_item_tail(in, item));
    return item;
}

// Unlike the classic layout, the extended style comes before the style, and the id takes 32 bits
// instead of 16.
TemplateResult<DialogItem> read_extended_item(TemplateBytes &in)
{
    DialogItem item;
    item.help_id = PLATFORM_TRY(in.u32());
    item.ex_style = PLATFORM_TRY(in.u32());
    item.style = PLATFORM_TRY(in.u32());
    item.rect = PLATFORM_TRY(read_rect(in));
    item.id = PLATFORM_TRY(in.u32());
    PLATFORM_TRY(read_item_tail(in, item));
    return item;
}

TemplateResult<DialogFont> read_font(TemplateBytes &in, bool extended)
{
    DialogFont font;
    font.point_size = PLATFORM_TRY(in.u16());
    // A classic template stores only size and typeface; its weight stays 0, which font_of_template
    // takes as FW_NORMAL.
    if (extended) {
        font.weight = PLATFORM_TRY(in.u16());
        font.italic = PLATFORM_TRY(in.u8()) != 0;
        font.charset = PLATFORM_TRY(in.u8());
    }
    font.typeface = PLATFORM_TRY(in.text());
    return font;
}

// The header up to the item count; the rest is laid out alike in both kinds.
TemplateResult<std::uint16_t> read_header(TemplateBytes &in, DialogTemplate &dialog)
{
    std::uint16_t first = PLATFORM_TRY(in.u16());
    std::uint16_t second = PLATFORM_TRY(in.u16());
    // In a classic template this word is the high half of the style, so the kind must be known
    // before either word is interpreted.
    dialog.extended = second == extended_signature;
    if (dialog.extended) {
        if (first != extended_version)
            return platform::fail(TemplateError{0, "an extended dialog template of an unknown version"});
        dialog.help_id = PLATFORM_TRY(in.u32());
        dialog.ex_style = PLATFORM_TRY(in.u32());
        dialog.style = PLATFORM_TRY(in.u32());
    } else {
        // Low word first: 0x00C0 then 0x80C8 gives the style 0x80C800C0.
        dialog.style = first | static_cast<std::uint32_t>(second) << 16;
        dialog.ex_style = PLATFORM_TRY(in.u32());
    }
    return in.u16();
}

} // namespace

TemplateResult<DialogTemplate> parse_dialog_template(std::string_view bytes)
{
    TemplateBytes in{bytes};
    DialogTemplate dialog;
    std::uint16_t count = PLATFORM_TRY(read_header(in, dialog));
    dialog.rect = PLATFORM_TRY(read_rect(in));
    dialog.menu = PLATFORM_TRY(in.optional_name());
    dialog.window_class = PLATFORM_TRY(in.optional_name());
    dialog.title = PLATFORM_TRY(in.text());
    if (dialog.style & ds_setfont)
        dialog.font = PLATFORM_TRY(read_font(in, dialog.extended));
    for (std::uint16_t i = 0; i < count; ++i) {
        // Items start on DWORD boundaries, but the strings and creation data before them can end
        // off one.
        in.align();
        if (in.at_end())
            return platform::fail(in.error("fewer items than the template counts"));
        dialog.items.push_back(PLATFORM_TRY(dialog.extended ? read_extended_item(in) : read_classic_item(in)));
    }
    // Bytes after the last counted item are ignored, and resource_id is still 0 here.
    return dialog;
}

} // namespace win32
