// A top-level window's menu bar: the client area it takes, the window's life it shares, and the
// keys and clicks that open it.
#include "ModelFixture.h"
#include "data/MenuIds.h"
#include "TestMenuBacking.h"

#include "win32/user32/Backing.h"

#include <windows.h>

#include <algorithm>

namespace user32_test {
namespace {


// Attaches a menu loaded from resources to a top-level window and checks its layout, its ownership
// and the input that opens it. Keys and bar clicks are queued first and take effect when type
// pumps messages. When a popup opens, the test backing calls on_open, and a test feeds the next
// key or pick from there, while the menu is still active. The chosen command ends up as a posted
// WM_COMMAND, which type leaves in the queue for the checks. A menu still on its window is
// destroyed with it; one taken off must be destroyed by the test.
class MenuBarTest : public ModelTest {
protected:
    // The menu is loaded but not yet set, so a test can measure the window without a bar first.
    void SetUp() override
    {
        ModelTest::SetUp();
        window = top("frame");
        bar = LoadMenuA(nullptr, MAKEINTRESOURCE(IDR_MAIN));
        ASSERT_NE(bar, nullptr);
    }


    // Input as a person's keyboard gives it, handled as a program's loop does until it is gone.
    void type(std::initializer_list<std::pair<UINT, WPARAM>> keys)
    {
        // Bit 29 of a key message's lParam says that Alt is held, as it is set for system keys.
        for (auto [message, key] : keys)
            win32::ui::deliver_input(window, message, key, message == WM_SYSKEYDOWN ? (LPARAM{1} << 29) : 0);
        MSG message;
        // Looks without removing, so the loop stops with WM_COMMAND still queued. Taking it out
        // here would leave posted_commands nothing to find. An empty key list just handles what is
        // already waiting.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_COMMAND) {
            PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // Stands in for the real menu display: it records the steps it is told of and runs on_open for
    // each popup opened.
    TestMenuBacking menus;
    HWND window = nullptr;
    HMENU bar = nullptr;
};

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// FALSE leaves each message to the dialog manager's own handling.
INT_PTR CALLBACK quiet_dialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Searches the whole record, so it holds if the bar was set at any time and not just last.
bool told_bar(const TestMenuBacking &menus, HMENU bar)
{
    return std::ranges::any_of(menus.told, [bar](const auto &step) { return step.what == "bar set" && step.menu == bar; });
}

// A window made with no menu takes its class's; a dialog takes its template's, its client area
// still the template's size. Either way the backing hears of the bar, to show it.
TEST_F(MenuBarTest, ClassAndTemplateMenusBecomeTheBarAndTheBackingHearsOfIt)
{
    WNDCLASSA with_menu{};
    with_menu.lpfnWndProc = plain_procedure;
    with_menu.lpszMenuName = MAKEINTRESOURCE(IDR_MAIN);
    with_menu.lpszClassName = "KorvanaClassWithMenu";
    ASSERT_NE(RegisterClassA(&with_menu), 0);
    // The null menu argument is what makes the window fall back on its class's menu.
    HWND framed = CreateWindowExA(0, "KorvanaClassWithMenu", "framed", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    HMENU class_bar = GetMenu(framed);
    ASSERT_NE(class_bar, nullptr);
    // The class menu is loaded separately from the same resource, so its handle differs from bar
    // and only the contents can be compared.
    EXPECT_EQ(GetMenuItemCount(class_bar), GetMenuItemCount(bar));
    EXPECT_TRUE(told_bar(menus, class_bar));
    RECT client{};
    GetClientRect(framed, &client);
    // Growing an empty rectangle gives the thickness of the frame, caption and one menu row
    // together. Taking that from the window's height of 200 leaves the client height.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(client.bottom, 200 - (frame.bottom - frame.top));
    // A class can be unregistered only once no window of it is left.
    DestroyWindow(framed);
    UnregisterClassA("KorvanaClassWithMenu", nullptr);

    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(105), nullptr, quiet_dialog, 0);
    ASSERT_NE(dialog, nullptr);
    HMENU template_bar = GetMenu(dialog);
    ASSERT_NE(template_bar, nullptr);
    EXPECT_TRUE(told_bar(menus, template_bar));
    // The template's size in dialog units. MapDialogRect turns it into pixels using the dialog's
    // own font, so the check does not depend on the font's size.
    RECT in_units{0, 0, 120, 60};
    MapDialogRect(dialog, &in_units);
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, in_units.right);
    EXPECT_EQ(client.bottom, in_units.bottom) << "the bar's row comes on top of the template's size";
    DestroyWindow(dialog);
}

TEST_F(MenuBarTest, BarTakesARowOfTheClientAreaAndTheWindowHearsItsSize)
{
    RECT before{};
    GetClientRect(window, &before);
    // Drops the messages of the window's creation, so the WM_SIZE found below can only come from
    // SetMenu.
    message_log().clear();
    ASSERT_TRUE(SetMenu(window, bar));
    EXPECT_EQ(GetMenu(window), bar);
    RECT after{};
    GetClientRect(window, &after);
    EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(after.right, before.right);
    bool sized = false;
    for (const Seen &seen : message_log().all())
        sized |= seen.window == window && seen.message == WM_SIZE && HIWORD(seen.lparam) == after.bottom;
    EXPECT_TRUE(sized);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(window, &frame);
    // Compares the border under the client area with the one to its right. If the bar were placed
    // below, the bottom gap would be larger by the bar's height.
    EXPECT_EQ(frame.bottom - origin.y - after.bottom, frame.right - origin.x - after.right)
        << "the bar lies above the client area, not below it";

    ASSERT_TRUE(SetMenu(window, nullptr));
    GetClientRect(window, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(IsMenu(bar)) << "a menu taken off its window is the caller's again";
    DestroyMenu(bar);
}

// The test does not destroy the bar itself, since SetMenu handed it to the window.
TEST_F(MenuBarTest, WindowsDestructionTakesItsMenuAlong)
{
    ASSERT_TRUE(SetMenu(window, bar));
    DestroyWindow(window);
    EXPECT_FALSE(IsMenu(bar));
}

// A refused SetMenu changes nothing: neither window gets a bar, and ownership of the menu stays
// with the test, which destroys it at the end.
TEST_F(MenuBarTest, ChildWindowsAndBadMenusHaveNoBar)
{
    HWND inside = child(window, 5);
    SetLastError(0);
    EXPECT_FALSE(SetMenu(inside, bar));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CHILD_WINDOW_MENU));
    EXPECT_EQ(GetMenu(inside), nullptr) << "a child's menu handle is its id";
    HMENU gone = CreateMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(SetMenu(window, gone));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenu(window), nullptr);
    DestroyMenu(bar);
}

// Alt and F open the popup at position 0. The hook then types 'x' into the open popup, which
// chooses ID_EXIT. It has to happen inside on_open, as there is no popup to take the letter before
// that.
TEST_F(MenuBarTest, AltWithAMnemonicOpensItsPopupAndTheChoiceIsACommand)
{
    ASSERT_TRUE(SetMenu(window, bar));
    HMENU file = GetSubMenu(bar, 0);
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &where) {
        EXPECT_EQ(menu, file);
        EXPECT_EQ(where.bar_window, window);
        EXPECT_EQ(where.parent, bar);
        EXPECT_EQ(where.parent_position, 0u);
        win32::ui::deliver_input(window, WM_CHAR, 'x', 0);
    };
    message_log().clear();
    type({{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSKEYUP, 'F'}, {WM_KEYUP, VK_MENU}});
    EXPECT_EQ(posted_commands(window), std::vector<WPARAM>{MAKEWPARAM(ID_EXIT, 0)});
    auto order = sequence({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    // The popup is announced after the menu as a whole, and the loop's start and end enclose both.
    EXPECT_EQ(order, (Order{{window, WM_ENTERMENULOOP}, {window, WM_INITMENU}, {window, WM_INITMENUPOPUP},
                            {window, WM_EXITMENULOOP}}));
}

// F10 highlights the first bar item without opening it, Right moves to View, and Down opens it.
// Down and Return inside the popup then choose ID_REFRESH. File was passed over and must not
// appear among the opened popups.
TEST_F(MenuBarTest, F10HighlightsTheBarAndArrowsWalkIt)
{
    ASSERT_TRUE(SetMenu(window, bar));
    HMENU view = GetSubMenu(bar, 1);
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        if (menu != view)
            return;
        win32::ui::deliver_input(window, WM_KEYDOWN, VK_DOWN, 0);
        win32::ui::deliver_input(window, WM_KEYDOWN, VK_RETURN, 0);
    };
    type({{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_DOWN}});
    EXPECT_EQ(posted_commands(window), std::vector<WPARAM>{MAKEWPARAM(ID_REFRESH, 0)});
    EXPECT_EQ(menus.opened(), std::vector<HMENU>{view});
}

// The click on item 0 opens File. While it is open, the hook clicks item 1, which switches to
// View, and the hook's second run picks View's first item.
TEST_F(MenuBarTest, ClickOnTheBarOpensThePopupAndAPickIsACommand)
{
    ASSERT_TRUE(SetMenu(window, bar));
    HMENU file = GetSubMenu(bar, 0);
    HMENU view = GetSubMenu(bar, 1);
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        if (menu == file)
            win32::ui::deliver_menu_bar_click(window, 1); // over to View
        else
            pick(menu, 0);
    };
    ASSERT_TRUE(win32::ui::deliver_menu_bar_click(window, 0));
    // Sends no keys; it only pumps, so that the click delivered above is handled.
    type({});
    EXPECT_EQ(menus.opened(), (std::vector<HMENU>{file, view}));
    EXPECT_EQ(posted_commands(window), std::vector<WPARAM>{MAKEWPARAM(ID_REFRESH, 0)});
}

// The bar item at position 2 is a command and not a popup, so the click chooses it and on_open is
// never needed.
TEST_F(MenuBarTest, BarItemWithItsOwnCommandIsChosenAtOnce)
{
    ASSERT_TRUE(SetMenu(window, bar));
    ASSERT_TRUE(win32::ui::deliver_menu_bar_click(window, 2));
    type({});
    EXPECT_EQ(posted_commands(window), std::vector<WPARAM>{MAKEWPARAM(ID_ABOUT, 0)});
    EXPECT_TRUE(menus.opened().empty());
}

// Alt pressed and released with no key in between enters the bar, and Escape leaves it. The enter
// and exit messages must still come in a pair, though nothing was opened or chosen.
TEST_F(MenuBarTest, AltAloneAndEscapeLeaveWithoutACommand)
{
    ASSERT_TRUE(SetMenu(window, bar));
    type({{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, VK_ESCAPE}});
    EXPECT_TRUE(posted_commands(window).empty());
    EXPECT_TRUE(menus.opened().empty());
    auto order = sequence({WM_ENTERMENULOOP, WM_EXITMENULOOP});
    EXPECT_EQ(order, (Order{{window, WM_ENTERMENULOOP}, {window, WM_EXITMENULOOP}}));
}

} // namespace
} // namespace user32_test
