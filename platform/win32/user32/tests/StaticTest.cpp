// Static controls: images, clicks only with SS_NOTIFY, mnemonics and the colour message the
// peer asks the parent with.
#include "ControlFixture.h"

#include "win32/user32/controls/ControlColors.h"
#include "win32/user32/controls/Mnemonic.h"

namespace user32_test {
namespace {

class Static : public ControlTest {};

TEST_F(Static, LetsTheMouseThroughAndSaysNothingUnlessItNotifies)
{
    HWND quiet = control("Static", SS_LEFT, 1, "label");
    HWND notifying = control("Static", SS_LEFT | SS_NOTIFY, 2, "link");
    // HTTRANSPARENT passes the mouse on to the window beneath, so only the control with SS_NOTIFY
    // takes clicks for itself.
    EXPECT_EQ(SendMessageA(quiet, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessageA(notifying, WM_NCHITTEST, 0, 0), HTCLIENT);
    click(quiet);
    click(notifying);
    input(notifying, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EnableWindow(notifying, FALSE);
    // The list holds everything since the controls were made. The click on the quiet control
    // leaves no entry with id 1, and disabling the other one is reported as well.
    EXPECT_EQ(notifications(), (Notifications{{2, STN_CLICKED}, {2, STN_DBLCLK}, {2, STN_DISABLE}}));
    EXPECT_EQ(SendMessageA(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Static, IconAndBitmapAreKeptApartAndTheOldOneIsReturned)
{
    HWND picture = control("Static", SS_ICON, 1);
    // Both handles are made-up numbers; the test only checks that the control hands them back.
    auto icon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1C0));
    auto bitmap = static_cast<LPARAM>(0xB17);
    EXPECT_EQ(SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    // The answer is the old image of the same kind. No bitmap was set yet, so it is 0 although the
    // control holds an icon.
    EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, bitmap), 0);
    EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageA(picture, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    // Setting 0 clears the bitmap and returns the one it held.
    EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, 0), bitmap);
    EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

TEST_F(Static, TextCanBeSetAndReadBack)
{
    HWND label = control("Static", SS_CENTER, 1, "&Name:");
    SetWindowTextA(label, "&Password:");
    EXPECT_EQ(text_of(label), "&Password:");
}

TEST(Mnemonic, IsTheLetterAfterTheFirstSingleAmpersand)
{
    // The key comes back in upper case, so "Pass&word" gives 'W'. A doubled ampersand is a literal
    // one and is skipped as a pair, which is why "Save && &quit" gives 'Q' and "R&&D" nothing. An
    // ampersand at the end has no letter to mark.
    const std::pair<const char *, std::optional<char>> cases[] = {
        {"&Name:", 'N'},   {"Pass&word", 'W'}, {"Save && &quit", 'Q'},
        {"R&&D", std::nullopt}, {"plain", std::nullopt}, {"trailing&", std::nullopt},
    };
    for (const auto &[text, key] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(win32::ui::mnemonic_of(text), key);
    }
}

TEST_F(Static, ColourMessageFollowsTheKindAndStateOfTheControl)
{
    HWND label = control("Static", SS_LEFT, 1);
    HWND edit = control("Edit", 0, 2);
    HWND read_only = control("Edit", ES_READONLY, 3);
    HWND disabled = control("Edit", WS_DISABLED, 4);
    HWND list = control("ListBox", 0, 5);
    EXPECT_EQ(win32::ui::color_message_of(label), static_cast<UINT>(WM_CTLCOLORSTATIC));
    EXPECT_EQ(win32::ui::color_message_of(edit), static_cast<UINT>(WM_CTLCOLOREDIT));
    // An edit control that cannot be typed into, read-only or disabled, asks with the static
    // control's message.
    EXPECT_EQ(win32::ui::color_message_of(read_only), static_cast<UINT>(WM_CTLCOLORSTATIC));
    EXPECT_EQ(win32::ui::color_message_of(disabled), static_cast<UINT>(WM_CTLCOLORSTATIC));
    EXPECT_EQ(win32::ui::color_message_of(list), static_cast<UINT>(WM_CTLCOLORLISTBOX));
    // The parent is not a control, and 0 says that it has no colour message.
    EXPECT_EQ(win32::ui::color_message_of(parent()), 0u);
}

} // namespace
} // namespace user32_test
