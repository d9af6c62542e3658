/*
 * Queries a control's window for its state, then turns that state into one line of text. The class
 * name, compared without regard to case, decides whether a check state or list items are asked
 * for; a control of another class leaves those parts empty. List boxes and combo boxes share one
 * reader, handed the table of messages for the kind at hand. Reading and describing meet only in
 * the ControlState, so a caller may change it in between.
 */
#include "ui/driver/ControlState.h"

#include <strings.h>

namespace ui::driver {
namespace {

// The item messages of the two kinds of list; a combo box's list answers its own set.
struct ListMessages {
    UINT count;
    UINT text_length;
    UINT text;
    UINT selection;
    LRESULT error;
};

constexpr ListMessages list_box_messages{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETCURSEL, LB_ERR};
constexpr ListMessages combo_box_messages{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETCURSEL, CB_ERR};

bool is_class(const std::string &name, const char *wanted)
{
    return ::strcasecmp(name.c_str(), wanted) == 0;
}

std::string class_of(HWND window)
{
    char name[256] = {};
    int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string text_of(HWND window)
{
    auto length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    // One byte more than the length for the terminator, which the resize drops again: "Save" has
    // length 4, gets 5 bytes, and is cut to the 4 copied.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    auto copied = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// Buttons of the kinds that hold a check: check boxes and radio buttons, two- or three-state.
bool holds_check(HWND button)
{
    // The button type is a number within the style, not a set of flags, so it is masked out and
    // compared whole. Push buttons and group boxes end in the default.
    switch (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

void read_items(HWND list, const ListMessages &asks, ControlState &state)
{
    // An error answer is negative, so the loop does not run and the items stay empty.
    LRESULT count = SendMessageA(list, asks.count, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
        LRESULT length = SendMessageA(list, asks.text_length, static_cast<WPARAM>(item), 0);
        std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
        // This message carries no buffer size: the list writes the whole item and its terminator,
        // so the text must already have the length asked for just before.
        LRESULT copied = SendMessageA(list, asks.text, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
        state.items.push_back(std::move(text));
    }
    LRESULT selected = SendMessageA(list, asks.selection, 0, 0);
    if (selected != asks.error)
        state.selection = static_cast<int>(selected);
}

std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
        // The backslash is escaped as well as the quote, so a backslash in the text can't be taken
        // for the start of an escape. Line breaks become \n and \r to keep a control on one line.
        case '\\':
            out += '\\', out += c;
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

const char *check_word(int check)
{
    switch (check) {
    case BST_CHECKED:
        return "checked";
    case BST_INDETERMINATE:
        return "indeterminate";
    default:
        return "unchecked";
    }
}

} // namespace

ControlState read_control(HWND control)
{
    ControlState state;
    state.window = control;
    state.id = GetDlgCtrlID(control);
    state.class_name = class_of(control);
    state.text = text_of(control);
    state.enabled = IsWindowEnabled(control) != FALSE;
    state.visible = IsWindowVisible(control) != FALSE;
    GetWindowRect(control, &state.screen);
    if (is_class(state.class_name, "Button") && holds_check(control))
        state.check = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
    else if (is_class(state.class_name, "ListBox"))
        read_items(control, list_box_messages, state);
    else if (is_class(state.class_name, "ComboBox"))
        read_items(control, combo_box_messages, state);
    return state;
}

// Built by appending alone: GCC 12 misreads a text put in front of a temporary string as an
// overlapping copy and fails the optimised build.
std::string describe(const ControlState &state)
{
    std::string line = std::to_string(state.id);
    line.append(" ").append(state.class_name).append(" ").append(quoted(state.text));
    if (!state.enabled)
        line.append(" disabled");
    if (!state.visible)
        line.append(" hidden");
    // read_control leaves this false; the word appears only if a caller has set it.
    if (state.focused)
        line.append(" focused");
    // Tests whether there is a value, not what it is: BST_UNCHECKED is 0 and still prints
    // "unchecked", as a selection of 0 prints the first item's index.
    if (state.check)
        line.append(" ").append(check_word(*state.check));
    if (state.selection)
        line.append(" selection ").append(std::to_string(*state.selection));
    if (!state.items.empty()) {
        line.append(" items");
        for (const std::string &item : state.items)
            line.append(" ").append(quoted(item));
    }
    const RECT &at = state.screen;
    line.append(" at ").append(std::to_string(at.left)).append(",").append(std::to_string(at.top));
    // The size is the difference of the edges: left 10, top 20, right 110, bottom 45 gives "at
    // 10,20 100x25".
    line.append(" ").append(std::to_string(at.right - at.left)).append("x").append(std::to_string(at.bottom - at.top));
    return line;
}

} // namespace ui::driver
