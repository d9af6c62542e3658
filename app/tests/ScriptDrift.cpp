/*
 * Compiles resource scripts and lists, as sentences, where a translation departs from its
 * original. The compile step preprocesses, then parses, and turns a failure of either into an
 * exception. The comparison does the string tables first, then pairs the other resources through
 * two maps sorted by key, and looks inside menus and dialogs while comparing other types byte for
 * byte. The comparing functions return nothing: they append to one vector that is handed down, so
 * an empty vector at the end means no difference was found. Plain wording is not compared, only
 * what a translation has to keep.
 */
#include "ScriptDrift.h"

#include "rc/Preprocessor.h"
#include "win32/user32/DialogTemplate.h"
#include "win32/user32/MenuTemplate.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <tuple>

namespace script_drift {
namespace {

using Key = std::tuple<unsigned, bool, unsigned, std::string>; // type, named, number, name

// A type given by name gets number 0 and moves into the text part, so type CLIP with name INTRO
// becomes "CLIP/INTRO" and stays apart from a resource called INTRO under a numbered type.
Key key_of(const rc::CompiledResource &resource)
{
    const rc::ResourceName &t = resource.type, &n = resource.name;
    return {t.is_number ? t.number : 0, !n.is_number, n.number, t.is_number ? n.text : t.text + "/" + n.text};
}

std::string describe(const Key &key)
{
    auto [type, named, number, name] = key;
    return "resource type " + std::to_string(type) + " " + (named ? name : std::to_string(number));
}

// The printf conversions of a text in order ("%s", "%d", "%c" ...), "%%" left out.
std::string conversions(const std::string &text)
{
    // Flags, width and length stay in the result: "%-5d of %s" gives "%-5d %s ", so a changed
    // width counts as a difference too.
    std::string out;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        // For "%%" the search stops at the second percent sign, which is then skipped with the
        // first and cannot start a conversion of its own. A percent sign with no conversion letter
        // after it ends the scan.
        std::size_t end = text.find_first_of("cdiouxXeEfgGsSp%", at + 1);
        if (end == std::string::npos)
            break;
        if (text[end] != '%')
            out += text.substr(at, end - at + 1) + " ";
        at = end + 1;
    }
    return out;
}

std::size_t count(const std::string &text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// What a translation keeps of an item's text: the key text after the tab and the mnemonic letter.
std::string kept_of(const std::string &text)
{
    // For "&Open\tCtrl+O" this gives "&O", a backslash, a "t" and then "Ctrl+O". The tab is
    // spelled out so that it can be read in the report.
    std::string kept;
    std::size_t amp = text.find('&');
    // An ampersand at the very end marks no letter and is ignored. The cast to unsigned char is
    // needed because toupper is undefined for negative values, which letters beyond ASCII can
    // have.
    if (amp != std::string::npos && amp + 1 < text.size())
        kept += std::string("&") + static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
    std::size_t tab = text.find('\t');
    if (tab != std::string::npos)
        kept += "\\t" + text.substr(tab + 1);
    return kept;
}

void compare_strings(const rc::ResourceScript &a, const rc::ResourceScript &b, std::vector<std::string> &out)
{
    for (const auto &[id, entry] : a.strings) {
        auto other = b.strings.find(id);
        std::string name = "string " + std::to_string(id);
        if (other == b.strings.end()) {
            out.push_back(name + " is missing from the translation");
            continue;
        }
        const std::string &x = entry.text, &y = other->second.text;
        // Order matters as well as kind, because printf arguments are taken by position: "%s %d"
        // against "%d %s" is reported.
        if (conversions(x) != conversions(y))
            out.push_back(name + " takes \"" + conversions(x) + "\" but the translation \"" + conversions(y) + "\"");
        // Only the numbers of breaks and tabs are compared, so a translation may place them
        // elsewhere in the text.
        if (count(x, '\n') != count(y, '\n') || count(x, '\t') != count(y, '\t'))
            out.push_back(name + " has other line breaks or tabs in the translation");
    }
    // The loop above walks the original's ids and cannot meet one that exists only in the
    // translation, hence this second pass.
    for (const auto &[id, entry] : b.strings)
        if (!a.strings.count(id))
            out.push_back("string " + std::to_string(id) + " is only in the translation");
}

// Items are paired by position, counted from 0, and submenus are compared by recursion. The path
// grows with each level, so a finding in a submenu ends in, say, "item 1 item 0".
void compare_menu_items(const std::vector<win32::MenuTemplateItem> &a, const std::vector<win32::MenuTemplateItem> &b,
                        const std::string &where, std::vector<std::string> &out)
{
    if (a.size() != b.size()) {
        out.push_back(where + " has " + std::to_string(b.size()) + " items instead of " + std::to_string(a.size()));
        // With different counts the positions no longer match, and going on would index past the
        // shorter list.
        return;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::string item = where + " item " + std::to_string(i);
        if (a[i].id != b[i].id || a[i].flags != b[i].flags || a[i].popup != b[i].popup)
            out.push_back(item + " has another id or kind");
        if (kept_of(a[i].text) != kept_of(b[i].text))
            out.push_back(item + " keeps \"" + kept_of(b[i].text) + "\" instead of \"" + kept_of(a[i].text) + "\"");
        compare_menu_items(a[i].children, b[i].children, item, out);
    }
}

// Puts six values into one text so that a single comparison covers them all. The separators keep
// 1,23 distinct from 12,3.
std::string layout_of(const win32::DialogRect &r, std::uint32_t style, std::uint32_t ex_style)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.cx) + "," + std::to_string(r.cy) +
           " style " + std::to_string(style) + " ex " + std::to_string(ex_style);
}

void compare_dialogs(const win32::DialogTemplate &a, const win32::DialogTemplate &b, const std::string &where,
                     std::vector<std::string> &out)
{
    if (layout_of(a.rect, a.style, a.ex_style) != layout_of(b.rect, b.style, b.ex_style))
        out.push_back(where + " is laid out otherwise");
    // The point sizes are read only when both dialogs have a font, since a font on one side alone
    // already decides the test. The typeface is not compared.
    if (a.font.has_value() != b.font.has_value() || (a.font && a.font->point_size != b.font->point_size))
        out.push_back(where + " has another font size");
    if (a.items.size() != b.items.size()) {
        out.push_back(where + " has " + std::to_string(b.items.size()) + " controls instead of " +
                      std::to_string(a.items.size()));
        return;
    }
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const win32::DialogItem &x = a.items[i], &y = b.items[i];
        // Control texts are left out here because they are what a translation changes. The message
        // gives the id from the original.
        if (x.id != y.id || !(x.window_class == y.window_class) ||
            layout_of(x.rect, x.style, x.ex_style) != layout_of(y.rect, y.style, y.ex_style))
            out.push_back(where + " control " + std::to_string(i) + " (id " + std::to_string(x.id) +
                          ") is another control or laid out otherwise");
    }
}

// Both resources were found under the same key, so the type taken from it holds for both.
void compare_resource(const Key &key, const rc::CompiledResource &a, const rc::CompiledResource &b,
                      std::vector<std::string> &out)
{
    std::string where = describe(key);
    unsigned type = std::get<0>(key);
    if (type == rc::resource_type::menu) {
        auto x = win32::parse_menu_template(a.bytes), y = win32::parse_menu_template(b.bytes);
        // One unreadable side is enough for this message, which does not tell which of the two it
        // was.
        if (!x.ok() || !y.ok())
            out.push_back(where + " does not read as a menu");
        else
            compare_menu_items(x->items, y->items, where, out);
    } else if (type == rc::resource_type::dialog) {
        auto x = win32::parse_dialog_template(a.bytes), y = win32::parse_dialog_template(b.bytes);
        if (!x.ok() || !y.ok())
            out.push_back(where + " does not read as a dialog");
        else
            compare_dialogs(*x, *y, where, out);
    } else if (a.bytes != b.bytes) {
        // Accelerators, toolbars, pictures and clips have no text to translate.
        out.push_back(where + " is not the same");
    }
}

// The map points into the script's own resource list, so the script must outlive it and stay
// unchanged meanwhile. When a key occurs twice, the later resource replaces the earlier one.
std::map<Key, const rc::CompiledResource *> by_key(const rc::ResourceScript &script)
{
    std::map<Key, const rc::CompiledResource *> found;
    for (const rc::CompiledResource &resource : script.resources)
        found[key_of(resource)] = &resource;
    return found;
}

} // namespace

rc::ResourceScript compile(const std::filesystem::path &script, const std::vector<std::filesystem::path> &includes)
{
    auto tokens = rc::preprocess(script, includes);
    if (!tokens)
        throw std::runtime_error(rc::describe(tokens.error()));
    rc::FileFinder files{script.parent_path(), includes};
    auto parsed = rc::parse_script(tokens.value().tokens, files);
    if (!parsed)
        throw std::runtime_error(rc::describe(parsed.error()));
    // The value is moved out because returning it through the accessor would otherwise copy the
    // whole script.
    return std::move(parsed.value());
}

std::vector<std::string> differences(const rc::ResourceScript &original, const rc::ResourceScript &translation)
{
    std::vector<std::string> out;
    compare_strings(original, translation, out);
    auto a = by_key(original), b = by_key(translation);
    for (const auto &[key, resource] : a) {
        auto other = b.find(key);
        if (other == b.end())
            out.push_back(describe(key) + " is missing from the translation");
        else
            compare_resource(key, *resource, *other->second, out);
    }
    // Keys present in both maps were compared above, so only the additions are left to report.
    for (const auto &[key, resource] : b)
        if (!a.count(key))
            out.push_back(describe(key) + " is only in the translation");
    return out;
}

} // namespace script_drift
