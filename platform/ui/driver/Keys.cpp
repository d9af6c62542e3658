#include "ui/driver/Keys.h"

#include <array>
#include <cctype>
#include <string>

namespace ui::driver {
namespace {

// A key message's lParam, as the backing builds it: repeat count, extended key, Alt held,
// previous state and transition for a release.
constexpr LPARAM one_repeat = 1;
constexpr int extended_bit = 24;
constexpr int context_bit = 29;
constexpr int previous_state_bit = 30;
constexpr int transition_bit = 31;

struct NamedKey {
    std::string_view name;
    WPARAM key;
};

constexpr std::array named_keys{
    NamedKey{"tab", VK_TAB},        NamedKey{"enter", VK_RETURN},   NamedKey{"return", VK_RETURN},
    NamedKey{"esc", VK_ESCAPE},     NamedKey{"escape", VK_ESCAPE},  NamedKey{"space", VK_SPACE},
    NamedKey{"up", VK_UP},          NamedKey{"down", VK_DOWN},      NamedKey{"left", VK_LEFT},
    NamedKey{"right", VK_RIGHT},    NamedKey{"home", VK_HOME},      NamedKey{"end", VK_END},
    NamedKey{"pgup", VK_PRIOR},     NamedKey{"pgdn", VK_NEXT},      NamedKey{"backspace", VK_BACK},
    NamedKey{"delete", VK_DELETE},  NamedKey{"insert", VK_INSERT},  NamedKey{"alt", VK_MENU},
    NamedKey{"shift", VK_SHIFT},    NamedKey{"ctrl", VK_CONTROL},
};

bool is_extended(WPARAM key)
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

std::string lowered(std::string_view text)
{
    std::string low(text);
    for (char &c : low)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return low;
}

std::optional<WPARAM> key_named(std::string_view name)
{
    std::string low = lowered(name);
    for (const NamedKey &named : named_keys)
        if (named.name == low)
            return named.key;
    if (low.size() == 1 && (std::isalpha(static_cast<unsigned char>(low[0])) || std::isdigit(static_cast<unsigned char>(low[0]))))
        return static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(low[0])));
    if (low.size() >= 2 && low.size() <= 3 && low[0] == 'f' && std::isdigit(static_cast<unsigned char>(low[1]))) {
        int number = std::stoi(low.substr(1));
        if (number >= 1 && number <= 12)
            return static_cast<WPARAM>(VK_F1 + number - 1);
    }
    return std::nullopt;
}

// With Alt held every key is a system key, and so is Alt itself and F10, the menu bar's key.
KeyEvent key_event(WPARAM key, bool down, bool alt)
{
    bool system = alt || key == VK_MENU || key == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM param = one_repeat;
    if (is_extended(key))
        param |= LPARAM{1} << extended_bit;
    if (alt)
        param |= LPARAM{1} << context_bit;
    if (!down)
        param |= (LPARAM{1} << previous_state_bit) | (LPARAM{1} << transition_bit);
    return {message, key, param};
}

// Modifiers go down in the order written and come up in the reverse order.
std::optional<std::vector<KeyEvent>> chord_events(std::string_view chord)
{
    std::vector<WPARAM> keys;
    std::size_t start = 0;
    while (start <= chord.size()) {
        std::size_t plus = chord.find('+', start);
        // A '+' right at the end is the key itself: "Shift++" is not a chord this knows.
        std::string_view part = chord.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        auto key = key_named(part);
        if (!key)
            return std::nullopt;
        keys.push_back(*key);
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    std::vector<KeyEvent> events;
    bool alt = false;
    for (WPARAM key : keys) {
        events.push_back(key_event(key, true, alt || key == VK_MENU));
        alt = alt || key == VK_MENU;
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        if (*key == VK_MENU)
            alt = false;
        events.push_back(key_event(*key, false, alt));
    }
    return events;
}

} // namespace

std::optional<std::vector<KeyEvent>> key_events_of_chords(std::string_view chords)
{
    std::vector<KeyEvent> events;
    std::size_t start = 0;
    bool any = false;
    while (start < chords.size()) {
        std::size_t space = chords.find(' ', start);
        std::size_t end = space == std::string_view::npos ? chords.size() : space;
        if (end > start) {
            auto chord = chord_events(chords.substr(start, end - start));
            if (!chord)
                return std::nullopt;
            events.insert(events.end(), chord->begin(), chord->end());
            any = true;
        }
        start = end + 1;
    }
    if (!any)
        return std::nullopt;
    return events;
}

std::vector<KeyEvent> key_events_of_text(std::string_view text)
{
    std::vector<KeyEvent> events;
    auto stroke = [&](WPARAM key) {
        events.push_back(key_event(key, true, false));
        events.push_back(key_event(key, false, false));
    };
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (std::islower(byte) || std::isdigit(byte)) {
            stroke(static_cast<WPARAM>(std::toupper(byte)));
        } else if (std::isupper(byte)) {
            events.push_back(key_event(VK_SHIFT, true, false));
            stroke(byte);
            events.push_back(key_event(VK_SHIFT, false, false));
        } else if (c == ' ') {
            stroke(VK_SPACE);
        } else if (c == '\n') {
            stroke(VK_RETURN);
        } else if (c == '\t') {
            stroke(VK_TAB);
        } else {
            events.push_back({WM_CHAR, byte, one_repeat});
        }
    }
    return events;
}

} // namespace ui::driver
