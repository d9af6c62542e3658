/*
 * Turns Qt key codes into Windows virtual keys and tells which virtual keys count as extended. A
 * lookup tries the computed ranges first (digits, letters, function keys), then the keypad table
 * if the modifier is set, then the named keys and last the symbols, and the first hit wins. The
 * order of these steps therefore settles a key that more than one of them could answer.
 */
#include "ui/qt/VirtualKeys.h"

#include <array>
#include <utility>

namespace ui::qt {
namespace {

using KeyPair = std::pair<int, WPARAM>;

// Several Qt keys may share a virtual key: Backtab, which Qt reports for Shift+Tab, is still
// VK_TAB, and Return and Enter are both VK_RETURN.
constexpr std::array named_keys{
    KeyPair{Qt::Key_Backspace, VK_BACK},   KeyPair{Qt::Key_Tab, VK_TAB},          KeyPair{Qt::Key_Backtab, VK_TAB},
    KeyPair{Qt::Key_Return, VK_RETURN},    KeyPair{Qt::Key_Enter, VK_RETURN},     KeyPair{Qt::Key_Shift, VK_SHIFT},
    KeyPair{Qt::Key_Control, VK_CONTROL},  KeyPair{Qt::Key_Alt, VK_MENU},         KeyPair{Qt::Key_Pause, VK_PAUSE},
    KeyPair{Qt::Key_CapsLock, VK_CAPITAL}, KeyPair{Qt::Key_Escape, VK_ESCAPE},    KeyPair{Qt::Key_Space, VK_SPACE},
    KeyPair{Qt::Key_PageUp, VK_PRIOR},     KeyPair{Qt::Key_PageDown, VK_NEXT},    KeyPair{Qt::Key_End, VK_END},
    KeyPair{Qt::Key_Home, VK_HOME},        KeyPair{Qt::Key_Left, VK_LEFT},        KeyPair{Qt::Key_Up, VK_UP},
    KeyPair{Qt::Key_Right, VK_RIGHT},      KeyPair{Qt::Key_Down, VK_DOWN},        KeyPair{Qt::Key_Print, VK_SNAPSHOT},
    KeyPair{Qt::Key_Insert, VK_INSERT},    KeyPair{Qt::Key_Delete, VK_DELETE},    KeyPair{Qt::Key_Meta, VK_LWIN},
    KeyPair{Qt::Key_Menu, VK_APPS},        KeyPair{Qt::Key_NumLock, VK_NUMLOCK},  KeyPair{Qt::Key_ScrollLock, VK_SCROLL},
};

// A shifted symbol is the key it is printed on, as a US keyboard has them.
constexpr std::array symbol_keys{
    KeyPair{Qt::Key_Exclam, '1'},           KeyPair{Qt::Key_At, '2'},                KeyPair{Qt::Key_NumberSign, '3'},
    KeyPair{Qt::Key_Dollar, '4'},           KeyPair{Qt::Key_Percent, '5'},           KeyPair{Qt::Key_AsciiCircum, '6'},
    KeyPair{Qt::Key_Ampersand, '7'},        KeyPair{Qt::Key_Asterisk, '8'},          KeyPair{Qt::Key_ParenLeft, '9'},
    KeyPair{Qt::Key_ParenRight, '0'},       KeyPair{Qt::Key_Semicolon, VK_OEM_1},    KeyPair{Qt::Key_Colon, VK_OEM_1},
    KeyPair{Qt::Key_Equal, VK_OEM_PLUS},    KeyPair{Qt::Key_Plus, VK_OEM_PLUS},      KeyPair{Qt::Key_Comma, VK_OEM_COMMA},
    KeyPair{Qt::Key_Less, VK_OEM_COMMA},    KeyPair{Qt::Key_Minus, VK_OEM_MINUS},    KeyPair{Qt::Key_Underscore, VK_OEM_MINUS},
    KeyPair{Qt::Key_Period, VK_OEM_PERIOD}, KeyPair{Qt::Key_Greater, VK_OEM_PERIOD}, KeyPair{Qt::Key_Slash, VK_OEM_2},
    KeyPair{Qt::Key_Question, VK_OEM_2},    KeyPair{Qt::Key_QuoteLeft, VK_OEM_3},    KeyPair{Qt::Key_AsciiTilde, VK_OEM_3},
    KeyPair{Qt::Key_BracketLeft, VK_OEM_4}, KeyPair{Qt::Key_BraceLeft, VK_OEM_4},    KeyPair{Qt::Key_Backslash, VK_OEM_5},
    KeyPair{Qt::Key_Bar, VK_OEM_5},         KeyPair{Qt::Key_BracketRight, VK_OEM_6}, KeyPair{Qt::Key_BraceRight, VK_OEM_6},
    KeyPair{Qt::Key_Apostrophe, VK_OEM_7},  KeyPair{Qt::Key_QuoteDbl, VK_OEM_7},
};

// The keypad's own keys when Qt says the key came from it.
constexpr std::array keypad_keys{
    KeyPair{Qt::Key_Asterisk, VK_MULTIPLY}, KeyPair{Qt::Key_Plus, VK_ADD},    KeyPair{Qt::Key_Minus, VK_SUBTRACT},
    KeyPair{Qt::Key_Period, VK_DECIMAL},    KeyPair{Qt::Key_Slash, VK_DIVIDE},
};

template <std::size_t N>
std::optional<WPARAM> look_up(const std::array<KeyPair, N> &table, int qt_key)
{
    for (const auto &[qt, virtual_key] : table)
        if (qt == qt_key)
            return virtual_key;
    return std::nullopt;
}

// F1 to F24, which run without a gap in both numberings, so an offset from F1 carries over.
constexpr int function_keys = 24;

} // namespace

std::optional<WPARAM> virtual_key_of(int qt_key, Qt::KeyboardModifiers modifiers)
{
    bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt's digit codes and Windows' are both the ASCII values, so they pass unchanged; from the
    // keypad, Key_7 becomes VK_NUMPAD0 + 7.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (qt_key - Qt::Key_0) : static_cast<WPARAM>(qt_key);
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
        return static_cast<WPARAM>(qt_key);
    // The upper bound is exclusive: Key_F24 gives VK_F1 + 23, and Key_F25 goes on to the tables,
    // which lack it.
    if (qt_key >= Qt::Key_F1 && qt_key < Qt::Key_F1 + function_keys)
        return VK_F1 + (qt_key - Qt::Key_F1);
    // This must come before the symbols: Key_Plus from the keypad is VK_ADD, and without the
    // modifier VK_OEM_PLUS. A keypad key missing from this table, such as Key_Enter, goes on to
    // the named keys.
    if (keypad)
        if (auto found = look_up(keypad_keys, qt_key))
            return found;
    if (auto found = look_up(named_keys, qt_key))
        return found;
    return look_up(symbol_keys, qt_key);
}

bool is_extended_key(WPARAM virtual_key)
{
    switch (virtual_key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    // Of the keypad's operators only the slash is extended; VK_MULTIPLY, VK_SUBTRACT and VK_ADD
    // fall to the default.
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

} // namespace ui::qt
