// TrackPopupMenu's own loop: what the owner hears, what comes back, and what goes on while the
// popup is open. Picks come from the test menu backing as a person's clicks would.
#include "ModelFixture.h"
#include "TestMenuBacking.h"

#include "win32/user32/Backing.h"

#include <windows.h>

#include <algorithm>
#include <tuple>

namespace user32_test {
namespace {

// A tracked popup holds its caller inside a loop until something ends it, so each test that opens
// one arms its script before calling track(). The script is a hook that runs when a popup opens, a
// reaction to a message reaching the owner, or both, and from there it picks, hovers, dismisses or
// sends input. Results are then read from the return value, the owner's posted commands, the
// message log and the backing's record of what opened. A script that neither picks nor closes the
// popup would leave the call waiting.
constexpr UINT first_command = 10;
constexpr UINT second_command = 11;
constexpr UINT inner_command = 20;

// Items are addressed in two ways: pick() and hover() take positions, while results carry command
// ids. The separator counts as a position, so First is 0, Second is 2 and More is 3.
class PopupMenuTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        owner = top("owner");
        inner = CreatePopupMenu();
        AppendMenuA(inner, MF_STRING, inner_command, "&Inner");
        popup = CreatePopupMenu();
        AppendMenuA(popup, MF_STRING, first_command, "&First");
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(popup, MF_STRING, second_command, "&Second");
        // Attaching inner as a submenu hands it to popup, and destroying popup then destroys inner
        // as well.
        AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "&More");
    }
    void TearDown() override
    {
        // One call frees both menus, since inner hangs under popup; destroying inner separately
        // would free it twice.
        DestroyMenu(popup);
        ModelTest::TearDown();
    }

    // With TPM_RETURNCMD the BOOL that comes back is really the chosen command id, or 0 when
    // nothing was chosen, which is why tests compare it with ids cast to BOOL.
    BOOL track(UINT flags = TPM_RETURNCMD) { return TrackPopupMenu(popup, flags, 40, 50, 0, owner, nullptr); }


    // Keys are delivered to the owner window rather than to the menu, and the running loop must
    // take them from there.
    static void press(HWND window, WPARAM key)
    {
        win32::ui::deliver_input(window, WM_KEYDOWN, key, 0);
        win32::ui::deliver_input(window, WM_KEYUP, key, 0);
    }

    TestMenuBacking menus;
    HWND owner = nullptr;
    HMENU popup = nullptr;
    HMENU inner = nullptr;
};

TEST_F(PopupMenuTest, ReturnCommandGivesThePickAndPostsNothing)
{
    // Position 2 counts the separator, so this is Second and the call returns 11.
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) { pick(menu, 2); };
    EXPECT_EQ(track(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN), static_cast<BOOL>(second_command));
    EXPECT_TRUE(posted_commands(owner).empty());
    ASSERT_EQ(menus.places.size(), 1u);
    EXPECT_EQ(menus.places[0].at.x, 40);
    EXPECT_EQ(menus.places[0].at.y, 50);
    // TPM_LEFTALIGN is zero, so the flags handed to the backing equal the other two alone.
    EXPECT_EQ(menus.places[0].align, static_cast<UINT>(TPM_RETURNCMD | TPM_RIGHTBUTTON));
}

TEST_F(PopupMenuTest, WithoutReturnCommandThePickIsPostedAsCommand)
{
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) { pick(menu, 0); };
    EXPECT_TRUE(track(0));
    // The high word of 0 marks a command that came from a menu; the low word is First's id, 10.
    EXPECT_EQ(posted_commands(owner), std::vector<WPARAM>{MAKEWPARAM(first_command, 0)});
}

TEST_F(PopupMenuTest, OwnerGraysAnItemBeforeItShowsAndItCannotBePicked)
{
    reaction() = [&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        // WM_INITMENUPOPUP is sent for submenus too, with the menu in wparam, so the handle is
        // checked before anything is grayed.
        if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wparam) == popup)
            EnableMenuItem(popup, first_command, MF_BYCOMMAND | MF_GRAYED);
        return std::nullopt;
    };
    // Three picks in a row: the grayed item and the separator must leave the loop running, and the
    // third ends it. Had the first been accepted, the result would be 10 instead of 11.
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        EXPECT_EQ(GetMenuState(menu, first_command, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
        pick(menu, 0);
        pick(menu, 1); // the separator
        pick(menu, 2);
    };
    EXPECT_EQ(track(), static_cast<BOOL>(second_command));
}

TEST_F(PopupMenuTest, OwnerHearsTheLoopAndEveryHotItem)
{
    // Hovering over position 3 opens the submenu, which runs this same hook again with inner; the
    // pick made there ends both levels.
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        if (menu == popup) {
            hover(menu, 0);
            hover(menu, 3);
        } else {
            pick(menu, 0);
        }
    };
    EXPECT_EQ(track(), static_cast<BOOL>(inner_command));

    using Heard = std::tuple<UINT, WPARAM, LPARAM>;
    // An item that opens a submenu is named by its position, 3, where a plain item is named by its
    // id, 10. WM_INITMENUPOPUP likewise carries the position of the opening item, 0 for the
    // outermost popup. The 0xFFFF select with a null menu says that the menu has closed, and the
    // inner popup is then taken down before the outer one.
    auto expected = std::vector<Heard>{
        {WM_ENTERMENULOOP, TRUE, 0},
        {WM_INITMENU, reinterpret_cast<WPARAM>(popup), 0},
        {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, FALSE)},
        {WM_MENUSELECT, MAKEWPARAM(first_command, MF_HILITE | MF_MOUSESELECT), reinterpret_cast<LPARAM>(popup)},
        {WM_MENUSELECT, MAKEWPARAM(3, MF_POPUP | MF_HILITE | MF_MOUSESELECT), reinterpret_cast<LPARAM>(popup)},
        {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(inner), MAKELPARAM(3, FALSE)},
        {WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0},
        {WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(inner), 0},
        {WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0},
        {WM_EXITMENULOOP, TRUE, 0},
    };
    // WM_COMMAND is kept by the filter although the expected list has none, so a command sent
    // despite TPM_RETURNCMD would fail the comparison.
    const UINT menu_messages[] = {WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                  WM_UNINITMENUPOPUP, WM_MENUSELECT, WM_COMMAND};
    std::vector<Heard> heard;
    for (const Seen &message : message_log().all())
        if (message.window == owner && std::ranges::find(menu_messages, message.message) != std::end(menu_messages))
            heard.emplace_back(message.message, message.wparam, message.lparam);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(menus.opened(), (std::vector<HMENU>{popup, inner}));
}

TEST_F(PopupMenuTest, EscapeAndAClickOutsideEndItWithNothing)
{
    menus.on_open = [&](HMENU, const win32::ui::PopupPlace &) { press(owner, VK_ESCAPE); };
    EXPECT_EQ(track(), 0);
    // This click goes to the owner's client area and not through the backing, so it counts as
    // outside the popup.
    menus.on_open = [&](HMENU, const win32::ui::PopupPlace &) {
        win32::ui::deliver_input(owner, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    };
    EXPECT_EQ(track(), 0);
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) { dismiss(menu); };
    // Without TPM_RETURNCMD the result reports that tracking worked, not what was chosen: TRUE
    // here even though the popup was dismissed. The empty command list is what shows that nothing
    // was picked.
    EXPECT_EQ(track(0), TRUE);
    EXPECT_TRUE(posted_commands(owner).empty());
}

TEST_F(PopupMenuTest, KeyboardWalksOverSeparatorsIntoSubmenusAndChooses)
{
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        // The hook also runs when Inner opens; without this return it would begin the key sequence
        // again in the middle of itself.
        if (menu != popup)
            return;
        press(owner, VK_DOWN);  // First
        press(owner, VK_DOWN);  // over the separator to Second
        press(owner, VK_DOWN);  // More
        press(owner, VK_RIGHT); // opens Inner
        press(owner, VK_DOWN);
        press(owner, VK_RETURN);
    };
    EXPECT_EQ(track(), static_cast<BOOL>(inner_command));
    EXPECT_EQ(menus.opened(), (std::vector<HMENU>{popup, inner}));
}

TEST_F(PopupMenuTest, MnemonicChoosesItsItem)
{
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        // A lower-case letter matches the capital marked in "&Second".
        if (menu == popup)
            win32::ui::deliver_input(owner, WM_CHAR, 's', 0);
    };
    EXPECT_EQ(track(), static_cast<BOOL>(second_command));
}

TEST_F(PopupMenuTest, TimersKeepTickingWhileThePopupIsOpen)
{
    int ticks = 0;
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The count goes up for WM_TIMER alone, because the left side is tested first. The third
        // tick closes the popup, so the call returns just when the loop keeps dispatching timers.
        if (message == WM_TIMER && ++ticks == 3)
            dismiss(popup);
        return std::nullopt;
    };
    // Asserted because the timer is the sole thing that ends this popup.
    ASSERT_NE(SetTimer(owner, 1, USER_TIMER_MINIMUM, nullptr), 0u);
    EXPECT_EQ(track(), 0);
    KillTimer(owner, 1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(PopupMenuTest, PostsMadeMeanwhileAreDispatched)
{
    bool heard = false;
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_APP) {
            heard = true;
            dismiss(popup);
        }
        return std::nullopt;
    };
    // Posting from the hook puts the message in the queue once tracking has begun; its delivery to
    // the owner is what dismisses the popup.
    menus.on_open = [&](HMENU, const win32::ui::PopupPlace &) { PostMessageA(owner, WM_APP, 0, 0); };
    EXPECT_EQ(track(), 0);
    EXPECT_TRUE(heard);
}

TEST_F(PopupMenuTest, BadMenusAndOwnersFailWithoutALoop)
{
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    SetLastError(0);
    EXPECT_FALSE(TrackPopupMenu(gone, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    HWND dead = top("dead");
    DestroyWindow(dead);
    EXPECT_FALSE(TrackPopupMenuEx(popup, TPM_RETURNCMD, 0, 0, dead, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // Zeroed, so cbSize is 0 and does not match the structure's size, which is what gets the call
    // refused.
    TPMPARAMS wrong{};
    EXPECT_FALSE(TrackPopupMenuEx(popup, TPM_RETURNCMD, 0, 0, owner, &wrong));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(menus.opened().empty());
}

TEST_F(PopupMenuTest, ASecondPopupInsideTheLoopIsRefused)
{
    // Starts as neither TRUE nor FALSE, so a hook that did not run cannot pass for a refusal.
    BOOL nested = -1;
    DWORD error = 0;
    menus.on_open = [&](HMENU menu, const win32::ui::PopupPlace &) {
        if (menu != popup)
            return;
        nested = TrackPopupMenu(inner, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
        // Read at once, before dismiss() can change the thread's last error.
        error = GetLastError();
        // The refusal leaves the outer popup open, so it still has to be closed here, and track()
        // then returns 0.
        dismiss(menu);
    };
    EXPECT_EQ(track(), 0);
    EXPECT_EQ(nested, FALSE);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
}

TEST_F(PopupMenuTest, EndMenuDismissesIt)
{
    menus.on_open = [&](HMENU, const win32::ui::PopupPlace &) { EndMenu(); };
    EXPECT_EQ(track(), 0);
}

} // namespace
} // namespace user32_test
