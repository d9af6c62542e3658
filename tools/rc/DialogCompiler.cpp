/*
 * Compiles a dialog statement into the binary template of its kind, classic or extended, in two
 * passes. DialogReader first parses the whole statement into a Dialog, then one of the two writers
 * lays it out. The split is needed because the template begins with the style and the item count,
 * while the script may still change the style with a later CAPTION or FONT and shows the count
 * only at END. compile_dialog joins the passes and settles the final style between them. Parse
 * failures leave through PLATFORM_TRY before anything is written.
 */
#include "rc/DialogCompiler.h"
#include "rc/ResourceOptions.h"

#include <array>
#include <optional>
#include <vector>

namespace rc {
namespace {

constexpr std::uint32_t ws_popup = 0x80000000;
constexpr std::uint32_t ws_child = 0x40000000;
constexpr std::uint32_t ws_visible = 0x10000000;
// Contains the ws_border bit, so a dialog with a caption has a border too.
constexpr std::uint32_t ws_caption = 0x00C00000;
constexpr std::uint32_t ws_border = 0x00800000;
constexpr std::uint32_t ws_sysmenu = 0x00080000;
constexpr std::uint32_t ws_group = 0x00020000;
constexpr std::uint32_t ws_tabstop = 0x00010000;
// Announces the font fields in the template. The writers test this bit of the final style rather
// than has_font, so the bit and the fields agree.
constexpr std::uint32_t ds_setfont = 0x40;
constexpr std::uint32_t control_base_style = ws_child | ws_visible;
// Used only when the script has no STYLE statement; a given STYLE replaces it entirely.
constexpr std::uint32_t dialog_default_style = ws_popup | ws_border | ws_sysmenu;

// Written as the first two words of an extended template, ahead of the signature. A classic
// template has its style there, and the signature 0xFFFF is what tells the kinds apart.
constexpr std::uint16_t extended_version = 1;
constexpr std::uint16_t extended_signature = 0xFFFF;
constexpr std::uint8_t default_charset = 1;

// The predefined control classes, which a template names by atom.
constexpr std::uint16_t button_atom = 0x0080;
constexpr std::uint16_t edit_atom = 0x0081;
constexpr std::uint16_t static_atom = 0x0082;
constexpr std::uint16_t listbox_atom = 0x0083;
constexpr std::uint16_t scrollbar_atom = 0x0084;
constexpr std::uint16_t combobox_atom = 0x0085;

struct ClassAtom {
    std::string_view name;
    std::uint16_t atom;
};

// Names are in capitals because class_name() compares them with the upper-cased text of the
// script.
constexpr std::array<ClassAtom, 6> class_atoms{{{"BUTTON", button_atom},
                                                {"EDIT", edit_atom},
                                                {"STATIC", static_atom},
                                                {"LISTBOX", listbox_atom},
                                                {"SCROLLBAR", scrollbar_atom},
                                                {"COMBOBOX", combobox_atom}}};

// Which fields a control statement has after its keyword, and so which path shorthand_control()
// takes.
enum class Shape {
    text_first, // keyword text, id, x, y, cx, cy [, style [, exstyle]]
    no_text,    // keyword id, x, y, cx, cy [, style [, exstyle]]
    icon,       // ICON text, id, x, y [, cx, cy [, style [, exstyle]]]
};

// The statements that stand for a CONTROL of a predefined class, with the styles rc gives each.
struct Shorthand {
    std::string_view keyword;
    std::uint16_t atom;
    std::uint32_t style;
    Shape shape;
};

// These styles leave out ws_child and ws_visible, which shorthand_control() adds to each.
// DEFPUSHBUTTON is 0x00010001 here and 0x50010001 in the end. AUTORADIOBUTTON and GROUPBOX get no
// tab stop by default.
constexpr std::array<Shorthand, 17> shorthands{{
    {"LTEXT", static_atom, 0x00 | ws_group, Shape::text_first},
    {"RTEXT", static_atom, 0x02 | ws_group, Shape::text_first},
    {"CTEXT", static_atom, 0x01 | ws_group, Shape::text_first},
    {"PUSHBUTTON", button_atom, 0x00 | ws_tabstop, Shape::text_first},
    {"DEFPUSHBUTTON", button_atom, 0x01 | ws_tabstop, Shape::text_first},
    {"CHECKBOX", button_atom, 0x02 | ws_tabstop, Shape::text_first},
    {"AUTOCHECKBOX", button_atom, 0x03 | ws_tabstop, Shape::text_first},
    {"RADIOBUTTON", button_atom, 0x04 | ws_tabstop, Shape::text_first},
    {"AUTORADIOBUTTON", button_atom, 0x09, Shape::text_first},
    {"STATE3", button_atom, 0x05 | ws_tabstop, Shape::text_first},
    {"AUTO3STATE", button_atom, 0x06 | ws_tabstop, Shape::text_first},
    {"GROUPBOX", button_atom, 0x07, Shape::text_first},
    {"EDITTEXT", edit_atom, 0x00 | ws_border | ws_tabstop, Shape::no_text},
    {"COMBOBOX", combobox_atom, 0x01 | ws_tabstop, Shape::no_text},
    {"LISTBOX", listbox_atom, 0x01 | ws_border, Shape::no_text},
    {"SCROLLBAR", scrollbar_atom, 0x00, Shape::no_text},
    {"ICON", static_atom, 0x03, Shape::icon},
}};

struct Rect {
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
};

// One control in a form that serves both kinds of template. The help id and creation data are
// filled only for an extended dialog, and the classic writer cuts the id to 16 bits.
struct Item {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::uint32_t help_id = 0;
    Rect rect;
    std::uint32_t id = 0;
    ResourceName window_class;
    ResourceName text;
    std::string creation_data;
};

// The optional members keep "not given" apart from a given zero or empty value: without STYLE the
// dialog gets the default style, whereas STYLE 0 starts from no bits, and even an empty CAPTION
// adds ws_caption.
struct Dialog {
    std::optional<std::uint32_t> style;
    std::uint32_t ex_style = 0;
    std::uint32_t help_id = 0;
    Rect rect;
    std::optional<ResourceName> menu; // none: a single zero word in the template
    std::optional<ResourceName> window_class;
    std::optional<std::string> caption;
    bool has_font = false;
    std::uint16_t point_size = 0, weight = 0;
    std::uint8_t italic = 0, charset = default_charset;
    std::string typeface;
    std::vector<Item> items;
};

// Text kept as the script wrote it: names of classes and windows are not upper-cased.
ResourceName text_name(std::string text)
{
    return {false, 0, std::move(text)};
}

// Parses one dialog statement by recursive descent. It borrows the reader, the statement token and
// the language, so all three must outlive it, and it is good for a single read(), which moves the
// result out.
class DialogReader {
public:
    DialogReader(StatementReader &reader, const Token &statement, DialogKind kind, unsigned &language)
        : reader_(reader), statement_(statement), extended_(kind == DialogKind::extended), language_(language)
    {
    }

    Parsed<Dialog> read()
    {
        // The order is that of the grammar: resource options, rectangle, help id, dialog options,
        // then the controls in their block. Both loops also stop at the end of input; open_block()
        // meets that case first, and the check after the controls reports a lacking END.
        PLATFORM_TRY(skip_resource_options(reader_, language_));
        dialog_.rect = PLATFORM_TRY(rect("the dialog's"));
        if (extended_ && reader_.take_comma())
            dialog_.help_id = PLATFORM_TRY(dword("help id"));
        while (!reader_.at_end() && !reader_.next_opens_block())
            PLATFORM_TRY(option());
        PLATFORM_TRY(reader_.open_block(statement_));
        while (!reader_.at_end() && !reader_.next_closes_block())
            PLATFORM_TRY(control());
        if (reader_.at_end())
            return platform::fail(Diagnostic{statement_.place, upper(statement_.text) + " without END"});
        reader_.take();
        // The explicit move is needed because dialog_ is a member, which a plain return would
        // copy.
        return std::move(dialog_);
    }

private:
    // The template holds 16-bit signed coordinates, so a value such as 32768 is refused here
    // rather than wrapping to -32768.
    Parsed<std::int16_t> coordinate(std::string_view what)
    {
        long long value = PLATFORM_TRY(reader_.number(what));
        if (value < -32768 || value > 32767)
            return platform::fail(reader_.error(std::string{what} + " " + std::to_string(value) + " out of range"));
        return static_cast<std::int16_t>(value);
    }

    // Converts modulo 2^32 with no range check, so -1 becomes 0xFFFFFFFF.
    Parsed<std::uint32_t> dword(std::string_view what)
    {
        return static_cast<std::uint32_t>(PLATFORM_TRY(reader_.number(what)));
    }

    // Reads x, y, width and height, all required. `whose` goes only into the messages, as in "the
    // dialog's width".
    Parsed<Rect> rect(std::string_view whose)
    {
        Rect r;
        std::string of = std::string{whose} + " ";
        r.x = PLATFORM_TRY(coordinate(of + "x"));
        PLATFORM_TRY(reader_.expect_comma(of + "y"));
        r.y = PLATFORM_TRY(coordinate(of + "y"));
        PLATFORM_TRY(reader_.expect_comma(of + "width"));
        r.cx = PLATFORM_TRY(coordinate(of + "width"));
        PLATFORM_TRY(reader_.expect_comma(of + "height"));
        r.cy = PLATFORM_TRY(coordinate(of + "height"));
        return r;
    }

    Parsed<void> option()
    {
        // Resource options may also stand among the dialog's own statements, so they are tried
        // first; true means one was taken and this call is done.
        if (PLATFORM_TRY(take_resource_option(reader_, language_)))
            return {};
        const Token &keyword = reader_.take();
        std::string name = upper(keyword.text);
        // Each statement assigns its member, so when one is repeated the last counts.
        if (name == "STYLE")
            dialog_.style = PLATFORM_TRY(reader_.style(0, "style"));
        else if (name == "EXSTYLE")
            dialog_.ex_style = PLATFORM_TRY(reader_.style(0, "extended style"));
        else if (name == "CAPTION")
            dialog_.caption = PLATFORM_TRY(reader_.string("caption"));
        else if (name == "MENU")
            dialog_.menu = PLATFORM_TRY(reader_.name("menu"));
        else if (name == "CLASS")
            dialog_.window_class = PLATFORM_TRY(window_class());
        else if (name == "FONT")
            return font();
        else
            return platform::fail(Diagnostic{keyword.place, "unexpected '" + keyword.text + "' in a dialog"});
        return {};
    }

    // An extended dialog may add weight, italic and charset, which are known by position: a
    // charset can be given only after the other two. Those left out keep the defaults of Dialog:
    // 0, 0 and default_charset.
    Parsed<void> font()
    {
        dialog_.has_font = true;
        dialog_.point_size = static_cast<std::uint16_t>(PLATFORM_TRY(reader_.number("font size")));
        PLATFORM_TRY(reader_.expect_comma("the typeface"));
        dialog_.typeface = PLATFORM_TRY(reader_.string("typeface"));
        if (!extended_)
            return {};
        if (reader_.take_comma())
            dialog_.weight = static_cast<std::uint16_t>(PLATFORM_TRY(reader_.number("font weight")));
        if (reader_.take_comma())
            dialog_.italic = static_cast<std::uint8_t>(PLATFORM_TRY(reader_.number("italic")));
        if (reader_.take_comma())
            dialog_.charset = static_cast<std::uint8_t>(PLATFORM_TRY(reader_.number("charset")));
        return {};
    }

    // Matches without regard to case, so "button" and "Button" both become atom 0x0080. A number
    // passes through as an atom already, and an unknown name keeps its spelling.
    static ResourceName class_name(ResourceName name)
    {
        if (name.is_number)
            return name;
        for (const ClassAtom &known : class_atoms)
            if (upper(name.text) == known.name)
                return ResourceName::of(known.atom);
        return name;
    }

    // A class by atom, or by name as written: the predefined ones become their atoms.
    Parsed<ResourceName> window_class()
    {
        if (!reader_.at_end() && reader_.peek().kind == TokenKind::string)
            return class_name(text_name(PLATFORM_TRY(reader_.string("class"))));
        // name() settles whether this is a number; for a word, the text of the token just read is
        // used instead of its result, to keep the spelling of the script.
        ResourceName name = PLATFORM_TRY(reader_.name("class"));
        return name.is_number ? name : class_name(text_name(reader_.last().text));
    }

    // The control's text: a string, or a resource named by number or by name (an icon's).
    Parsed<ResourceName> control_text()
    {
        if (!reader_.at_end() && reader_.peek().kind == TokenKind::string)
            return text_name(PLATFORM_TRY(reader_.string("text")));
        return reader_.name("text");
    }

    // A classic item has only 16 bits for the id, so the usual -1 of a static control becomes
    // 0xFFFF there and 0xFFFFFFFF in an extended dialog.
    Parsed<std::uint32_t> control_id()
    {
        long long id = PLATFORM_TRY(reader_.number("control id"));
        return static_cast<std::uint32_t>(extended_ ? id : id & 0xFFFF);
    }

    Parsed<void> control()
    {
        const Token &keyword = reader_.take();
        std::string name = upper(keyword.text);
        if (keyword.kind != TokenKind::identifier)
            return platform::fail(Diagnostic{keyword.place, "unexpected '" + keyword.text + "' among controls"});
        Item item;
        if (name == "CONTROL") {
            PLATFORM_TRY(generic_control(item));
        } else {
            // The table holds capitals and is compared with the upper-cased keyword, so the script
            // may use either case.
            const Shorthand *shorthand = nullptr;
            for (const Shorthand &s : shorthands)
                if (s.keyword == name)
                    shorthand = &s;
            if (!shorthand)
                return platform::fail(Diagnostic{keyword.place, "unknown control '" + keyword.text + "'"});
            PLATFORM_TRY(shorthand_control(*shorthand, item));
        }
        // The help id comes after all the optional fields. The style readers take the commas
        // before it, so in a shorthand with text a lone number after the rectangle is the style,
        // never the help id.
        if (extended_ && reader_.take_comma())
            item.help_id = PLATFORM_TRY(dword("help id"));
        if (extended_ && reader_.next_opens_block())
            item.creation_data = PLATFORM_TRY(creation_data(keyword));
        dialog_.items.push_back(std::move(item));
        return {};
    }

    // CONTROL names its class and puts the style before the rectangle, where the shorthands have
    // it after. The style is required here; only the extended style may be left out.
    Parsed<void> generic_control(Item &item)
    {
        item.text = PLATFORM_TRY(control_text());
        PLATFORM_TRY(reader_.expect_comma("the control id"));
        item.id = PLATFORM_TRY(control_id());
        PLATFORM_TRY(reader_.expect_comma("the class"));
        item.window_class = PLATFORM_TRY(window_class());
        PLATFORM_TRY(reader_.expect_comma("the style"));
        // The base style is handed over as the starting value, so the script need not name
        // WS_CHILD and WS_VISIBLE.
        item.style = PLATFORM_TRY(reader_.style(control_base_style, "style"));
        PLATFORM_TRY(reader_.expect_comma("the position"));
        item.rect = PLATFORM_TRY(rect("the control's"));
        if (reader_.take_comma())
            item.ex_style = PLATFORM_TRY(reader_.style(0, "extended style"));
        return {};
    }

    Parsed<void> shorthand_control(const Shorthand &shorthand, Item &item)
    {
        item.window_class = ResourceName::of(shorthand.atom);
        // EDITTEXT and the other shapes without text still write a text field in the template, so
        // it is set to an empty name rather than a number.
        item.text = text_name("");
        if (shorthand.shape != Shape::no_text) {
            item.text = PLATFORM_TRY(control_text());
            PLATFORM_TRY(reader_.expect_comma("the control id"));
        }
        item.id = PLATFORM_TRY(control_id());
        // Set before the optional fields are read, because styles() leaves it alone when the
        // statement ends after the rectangle; icon_place() also takes its defaults from here.
        item.style = control_base_style | shorthand.style;
        if (shorthand.shape == Shape::icon)
            return icon_place(item);
        PLATFORM_TRY(reader_.expect_comma("the position"));
        item.rect = PLATFORM_TRY(rect("the control's"));
        if (shorthand.atom == combobox_atom)
            return combo_box_styles(item, control_base_style | shorthand.style);
        return styles(item, control_base_style | shorthand.style);
    }

    // A combo box's kind (simple, drop-down, drop-down list) is one field: a kind the script
    // names takes the place of the CBS_SIMPLE default rather than adding to it.
    Parsed<void> combo_box_styles(Item &item, std::uint32_t defaults)
    {
        // With the default left in, a script asking for drop-down (0x02) would get 0x02 | 0x01 =
        // 0x03, a drop-down list. The field is therefore cleared from the defaults first, and
        // simple is put back only if the field is still zero.
        constexpr std::uint32_t kind_field = 0x03, simple = 0x01;
        // When no style follows, this leaves item.style as shorthand_control() set it, with the
        // simple kind already in.
        PLATFORM_TRY(styles(item, defaults & ~kind_field));
        if ((item.style & kind_field) == 0)
            item.style |= simple;
        return {};
    }

    // An icon may stop after x and y, in which case its size stays 0 by 0. A comma after y always
    // begins the size, so a style can be given only when width and height are.
    Parsed<void> icon_place(Item &item)
    {
        std::uint32_t defaults = item.style;
        PLATFORM_TRY(reader_.expect_comma("the position"));
        item.rect.x = PLATFORM_TRY(coordinate("the icon's x"));
        PLATFORM_TRY(reader_.expect_comma("the icon's y"));
        item.rect.y = PLATFORM_TRY(coordinate("the icon's y"));
        if (!reader_.take_comma())
            return {};
        item.rect.cx = PLATFORM_TRY(coordinate("the icon's width"));
        PLATFORM_TRY(reader_.expect_comma("the icon's height"));
        item.rect.cy = PLATFORM_TRY(coordinate("the icon's height"));
        return styles(item, defaults);
    }

    // Reads the optional style and extended style that end a shorthand. Without a comma it changes
    // nothing, so the caller must have stored the default style in the item already.
    Parsed<void> styles(Item &item, std::uint32_t defaults)
    {
        if (!reader_.take_comma())
            return {};
        item.style = PLATFORM_TRY(reader_.style(defaults, "style"));
        if (reader_.take_comma())
            item.ex_style = PLATFORM_TRY(reader_.style(0, "extended style"));
        return {};
    }

    // BEGIN word, word, ... END: the bytes handed to the control's WM_CREATE.
    Parsed<std::string> creation_data(const Token &control)
    {
        PLATFORM_TRY(reader_.open_block(control));
        ByteWriter data;
        while (!reader_.at_end() && !reader_.next_closes_block()) {
            // A string adds its bytes as they are, with no terminator, and a number adds one
            // 16-bit word, so `1, "ab"` makes four bytes.
            if (reader_.peek().kind == TokenKind::string)
                data.raw(PLATFORM_TRY(reader_.string("data")));
            else
                data.u16(static_cast<std::uint16_t>(PLATFORM_TRY(reader_.number("data"))));
            // The comma is optional: values may also just follow one another, and one before END
            // does no harm.
            reader_.take_comma();
        }
        if (reader_.at_end())
            return platform::fail(Diagnostic{control.place, "creation data without END"});
        reader_.take();
        return data.take();
    }

    StatementReader &reader_;
    // Kept for its place and text in errors about the statement as a whole.
    const Token &statement_;
    bool extended_;
    unsigned &language_;
    Dialog dialog_;
};

// The casts keep the bit pattern of negative coordinates: -5 is written as 0xFFFB.
void write_rect(ByteWriter &out, const Rect &rect)
{
    out.u16(static_cast<std::uint16_t>(rect.x));
    out.u16(static_cast<std::uint16_t>(rect.y));
    out.u16(static_cast<std::uint16_t>(rect.cx));
    out.u16(static_cast<std::uint16_t>(rect.cy));
}

// The menu and class fields cannot be skipped, since whoever reads the template finds what follows
// by walking over them.
void write_optional_name(ByteWriter &out, const std::optional<ResourceName> &name)
{
    if (name)
        out.name(*name);
    else
        out.u16(0);
}

// The word before the creation data is its length in bytes. It is 0 for every classic item,
// because control() reads such data only in an extended dialog.
void write_item_tail(ByteWriter &out, const Item &item)
{
    out.name(item.window_class);
    out.name(item.text);
    out.u16(static_cast<std::uint16_t>(item.creation_data.size()));
    out.raw(item.creation_data);
}

// From the item count to the title, laid out alike in both kinds of template.
void write_counted_header(ByteWriter &out, const Dialog &dialog)
{
    // Must equal the number of items the writer then puts out, as the template has no end mark.
    out.u16(static_cast<std::uint16_t>(dialog.items.size()));
    write_rect(out, dialog.rect);
    write_optional_name(out, dialog.menu);
    write_optional_name(out, dialog.window_class);
    out.text(dialog.caption.value_or(""));
}

// The style is a parameter because dialog.style lacks the bits that compile_dialog() adds for a
// caption and a font.
std::string write_classic(const Dialog &dialog, std::uint32_t style)
{
    ByteWriter out;
    out.u32(style);
    out.u32(dialog.ex_style);
    write_counted_header(out, dialog);
    if (style & ds_setfont) {
        out.u16(dialog.point_size);
        out.text(dialog.typeface);
    }
    for (const Item &item : dialog.items) {
        // Each item starts on a 4-byte boundary. The names, text and creation data before it vary
        // in length and can end off one, so this is repeated for every item, the first included.
        out.align();
        out.u32(item.style);
        out.u32(item.ex_style);
        write_rect(out, item.rect);
        out.u16(static_cast<std::uint16_t>(item.id));
        write_item_tail(out, item);
    }
    return out.take();
}

// Differs from the classic layout in more than added fields: the extended style comes before the
// style, in the header and in each item, and the item id takes 32 bits.
std::string write_extended(const Dialog &dialog, std::uint32_t style)
{
    ByteWriter out;
    out.u16(extended_version);
    out.u16(extended_signature);
    out.u32(dialog.help_id);
    out.u32(dialog.ex_style);
    out.u32(style);
    write_counted_header(out, dialog);
    if (style & ds_setfont) {
        out.u16(dialog.point_size);
        // These three are always written along with the size and typeface, even when the script
        // left them out of FONT.
        out.u16(dialog.weight);
        out.u8(dialog.italic);
        out.u8(dialog.charset);
        out.text(dialog.typeface);
    }
    for (const Item &item : dialog.items) {
        out.align();
        out.u32(item.help_id);
        out.u32(item.ex_style);
        out.u32(item.style);
        write_rect(out, item.rect);
        out.u32(item.id);
        write_item_tail(out, item);
    }
    return out.take();
}

} // namespace

Parsed<std::string> compile_dialog(StatementReader &reader, const Token &statement, DialogKind kind,
                                   unsigned &language)
{
    Dialog dialog = PLATFORM_TRY(DialogReader(reader, statement, kind, language).read());
    // The default is 0x80880000; a caption makes it 0x80C80000 and a font then 0x80C80040. The
    // same bits are added to a style given by the script, which need not name them.
    std::uint32_t style = dialog.style.value_or(dialog_default_style);
    if (dialog.caption)
        style |= ws_caption;
    if (dialog.has_font)
        style |= ds_setfont;
    return kind == DialogKind::extended ? write_extended(dialog, style) : write_classic(dialog, style);
}

} // namespace rc
