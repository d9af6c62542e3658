#include "ui/driver/Keys.h"

#include <gtest/gtest.h>

namespace ui::driver {

void PrintTo(const KeyEvent &e, std::ostream *out)
{
    *out << std::hex << "{" << e.message << ", " << e.wParam << ", " << e.lParam << "}";
}

} // namespace ui::driver

namespace {

using ui::driver::KeyEvent;

constexpr LPARAM down = 1;
constexpr LPARAM up = 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31);
constexpr LPARAM alt = LPARAM{1} << 29;
constexpr LPARAM extended = LPARAM{1} << 24;

TEST(DriverKeys, ChordsBecomeTheMessagesAKeyboardMakes)
{
    struct Case {
        const char *chords;
        std::vector<KeyEvent> events;
    } cases[] = {
        {"Tab", {{WM_KEYDOWN, VK_TAB, down}, {WM_KEYUP, VK_TAB, up}}},
        {"enter", {{WM_KEYDOWN, VK_RETURN, down}, {WM_KEYUP, VK_RETURN, up}}},
        // Modifiers go down first and come up last, in reverse order.
        {"Shift+Tab",
         {{WM_KEYDOWN, VK_SHIFT, down}, {WM_KEYDOWN, VK_TAB, down}, {WM_KEYUP, VK_TAB, up}, {WM_KEYUP, VK_SHIFT, up}}},
        {"Ctrl+D",
         {{WM_KEYDOWN, VK_CONTROL, down}, {WM_KEYDOWN, 'D', down}, {WM_KEYUP, 'D', up}, {WM_KEYUP, VK_CONTROL, up}}},
        // With Alt held the keys are system keys with the context bit; Alt's own release is too.
        {"Alt+F",
         {{WM_SYSKEYDOWN, VK_MENU, down | alt},
          {WM_SYSKEYDOWN, 'F', down | alt},
          {WM_SYSKEYUP, 'F', up | alt},
          {WM_SYSKEYUP, VK_MENU, up}}},
        {"Down", {{WM_KEYDOWN, VK_DOWN, down | extended}, {WM_KEYUP, VK_DOWN, up | extended}}},
        {"F10", {{WM_SYSKEYDOWN, VK_F10, down}, {WM_SYSKEYUP, VK_F10, up}}},
        // A person's way to close a window.
        {"Alt+F4",
         {{WM_SYSKEYDOWN, VK_MENU, down | alt},
          {WM_SYSKEYDOWN, VK_F4, down | alt},
          {WM_SYSKEYUP, VK_F4, up | alt},
          {WM_SYSKEYUP, VK_MENU, up}}},
        {"  Esc   5 ",
         {{WM_KEYDOWN, VK_ESCAPE, down}, {WM_KEYUP, VK_ESCAPE, up}, {WM_KEYDOWN, '5', down}, {WM_KEYUP, '5', up}}},
    };
    for (const Case &c : cases) {
        auto events = ui::driver::key_events_of_chords(c.chords);
        ASSERT_TRUE(events) << c.chords;
        EXPECT_EQ(*events, c.events) << c.chords;
    }
}

TEST(DriverKeys, UnknownNamesPressNothing)
{
    for (const char *chords : {"", "   ", "Tab Nope", "Shift+", "+A", "F13", "F0", "Ctrl+Alt+Bogus", "ab"})
        EXPECT_FALSE(ui::driver::key_events_of_chords(chords)) << '"' << chords << '"';
}

TEST(DriverKeys, TextIsTypedWithShiftAroundCapitalsAndCharactersForTheRest)
{
    auto events = ui::driver::key_events_of_text("aB 1.\n\xc3\xa9");
    std::vector<KeyEvent> expected{
        {WM_KEYDOWN, 'A', down},       {WM_KEYUP, 'A', up},         {WM_KEYDOWN, VK_SHIFT, down},
        {WM_KEYDOWN, 'B', down},       {WM_KEYUP, 'B', up},         {WM_KEYUP, VK_SHIFT, up},
        {WM_KEYDOWN, VK_SPACE, down},  {WM_KEYUP, VK_SPACE, up},    {WM_KEYDOWN, '1', down},
        {WM_KEYUP, '1', up},           {WM_CHAR, '.', down},        {WM_KEYDOWN, VK_RETURN, down},
        {WM_KEYUP, VK_RETURN, up},     {WM_CHAR, 0xc3, down},       {WM_CHAR, 0xa9, down},
    };
    EXPECT_EQ(events, expected);
}

} // namespace
