// Accelerator tables from the test script and from records, and TranslateAcceleratorA against
// the key state the window model keeps from the messages it hands out.
#include "ModelFixture.h"
#include "data/MenuIds.h"

#include "win32/user32/Backing.h"

#include <windows.h>

namespace user32_test {
namespace {


// Each test gets a fresh window and the IDR_KEYS table, and most drive them through commands_of,
// which reads both members.
class AcceleratorTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        window = top("accelerated");
        table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCE(IDR_KEYS));
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        // Whatever handle the member holds at this point is destroyed, so a test that swaps in
        // another table must swap the loaded one back.
        DestroyAcceleratorTable(table);
        ModelTest::TearDown();
    }

    // The commands the keys gave, run through the loop a program with accelerators runs.
    std::vector<WPARAM> commands_of(std::initializer_list<std::pair<UINT, WPARAM>> input)
    {
        // Clearing first means the log afterwards holds only what this run caused, which the menu
        // test also relies on.
        message_log().clear();
        // All input is queued before the first message is taken; the loop below then updates the
        // thread's key state message by message.
        for (auto [message, key] : input)
            win32::ui::deliver_input(window, message, key, 0);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAcceleratorA(window, table, &message)) {
                // Reached only when no accelerator took the message, so a key that gave a command
                // is neither translated into a character nor dispatched.
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        std::vector<WPARAM> commands;
        for (const Seen &seen : message_log().all())
            if (seen.window == window && seen.message == WM_COMMAND)
                commands.push_back(seen.wparam);
        return commands;
    }

    static std::pair<UINT, WPARAM> down(WPARAM key) { return {WM_KEYDOWN, key}; }
    static std::pair<UINT, WPARAM> up(WPARAM key) { return {WM_KEYUP, key}; }

    HWND window = nullptr;
    HACCEL table = nullptr;
};

TEST_F(AcceleratorTest, KeysWithTheirModifiersGiveTheirCommands)
{
    // An empty commands list means the input must give no WM_COMMAND at all.
    struct Case {
        const char *keys;
        std::initializer_list<std::pair<UINT, WPARAM>> input;
        std::vector<WPARAM> commands;
    };
    // The high word 1 in the expected wparam marks a command from an accelerator rather than a
    // menu. Modifiers must match exactly: Ctrl+O gives ID_OPEN, while O alone and Ctrl+Shift+O
    // give nothing. The '?' case delivers the character message itself, with no key presses.
    const Case cases[] = {
        {"Ctrl+O", {down(VK_CONTROL), down('O'), up('O'), up(VK_CONTROL)}, {MAKEWPARAM(ID_OPEN, 1)}},
        {"F5", {down(VK_F5), up(VK_F5)}, {MAKEWPARAM(ID_REFRESH, 1)}},
        {"Shift+Del", {down(VK_SHIFT), down(VK_DELETE), up(VK_DELETE), up(VK_SHIFT)}, {MAKEWPARAM(ID_DELETE, 1)}},
        {"?", {{WM_CHAR, '?'}}, {MAKEWPARAM(ID_QUESTION, 1)}},
        {"O alone", {down('O'), up('O')}, {}},
        {"Del alone", {down(VK_DELETE), up(VK_DELETE)}, {}},
        {"Ctrl+Shift+O", {down(VK_CONTROL), down(VK_SHIFT), down('O'), up('O'), up(VK_SHIFT), up(VK_CONTROL)}, {}},
        {"Shift+F5", {down(VK_SHIFT), down(VK_F5), up(VK_F5), up(VK_SHIFT)}, {}},
        {"Alt+?", {{WM_SYSCHAR, '?'}}, {}},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.keys);
        EXPECT_EQ(commands_of(one.input), one.commands);
    }
}

// GetAsyncKeyState changes on delivery, GetKeyState only once the thread removes the message from
// its queue.
TEST_F(AcceleratorTest, KeyStateFollowsTheMessagesTaken)
{
    win32::ui::deliver_input(window, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0) << "the keyboard has it down already";
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "but the thread has not taken the message yet";
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // The low bit is the toggle state; it is saved after the press so the release can be shown to
    // leave it alone.
    SHORT toggled = GetKeyState(VK_CONTROL) & 1;
    // Used only to pump the release through the queue; the commands returned don't matter here.
    commands_of({up(VK_CONTROL)});
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, toggled) << "a key toggles as it goes down, not up";
}

// The menu hears of the command first and may gray it then; a grayed item takes the key with
// no command.
TEST_F(AcceleratorTest, MenuIsToldFirstAndItsDisabledItemBlocksTheCommand)
{
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCE(IDR_MAIN));
    ASSERT_TRUE(SetMenu(window, bar));
    HMENU file = GetSubMenu(bar, 0);
    // The run gives no command, yet its log, read next, must still hold both menu messages.
    EXPECT_TRUE(commands_of({down(VK_CONTROL), down('S'), up('S'), up(VK_CONTROL)}).empty()) << "Save is grayed";
    auto heard = sequence({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND});
    EXPECT_EQ(heard, (Order{{window, WM_INITMENU}, {window, WM_INITMENUPOPUP}}));
    for (const Seen &seen : message_log().all()) {
        if (seen.message == WM_INITMENUPOPUP) {
            // The message's wparam is the popup holding the item, here the bar's first submenu.
            EXPECT_EQ(seen.wparam, reinterpret_cast<WPARAM>(file));
        }
    }

    // Enables the item while the menu messages are being handled, so the same keys that gave
    // nothing above now give ID_SAVE.
    reaction() = [&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_INITMENUPOPUP)
            EnableMenuItem(reinterpret_cast<HMENU>(wparam), ID_SAVE, MF_BYCOMMAND | MF_ENABLED);
        return std::nullopt;
    };
    EXPECT_EQ(commands_of({down(VK_CONTROL), down('S'), up('S'), up(VK_CONTROL)}),
              std::vector<WPARAM>{MAKEWPARAM(ID_SAVE, 1)});
    reaction() = nullptr;
    EXPECT_EQ(commands_of({down(VK_CONTROL), down('O'), up('O'), up(VK_CONTROL)}),
              std::vector<WPARAM>{MAKEWPARAM(ID_OPEN, 1)});
}

TEST_F(AcceleratorTest, TablesAreCopiedMadeAndDestroyed)
{
    // With no buffer the call returns the number of entries, so callers can size an array first.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), KEYS_IN_TABLE);
    ACCEL entries[KEYS_IN_TABLE] = {};
    // Asking for two entries of the zero-filled array leaves the third as a check against writing
    // too far.
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 2), 2);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[0].key, 'O');
    EXPECT_EQ(entries[0].cmd, ID_OPEN);
    EXPECT_EQ(entries[1].key, VK_F5);
    EXPECT_EQ(entries[2].cmd, 0) << "beyond the count asked for nothing is written";

    ACCEL own[] = {{FVIRTKEY, VK_F5, 900}};
    HACCEL made = CreateAcceleratorTableA(own, 1);
    ASSERT_NE(made, nullptr);
    // commands_of reads the member table, so the new one is swapped in for the run and back out
    // before it is destroyed. Its F5 gives 900, not ID_REFRESH.
    std::swap(made, table);
    EXPECT_EQ(commands_of({down(VK_F5), up(VK_F5)}), std::vector<WPARAM>{MAKEWPARAM(900, 1)});
    std::swap(made, table);
    EXPECT_TRUE(DestroyAcceleratorTable(made));

    // Resets the error so that the code checked below can only come from the second destroy.
    SetLastError(0);
    EXPECT_FALSE(DestroyAcceleratorTable(made));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    // Built by hand with the key the destroyed table used to match, so a zero result shows the
    // handle no longer works.
    MSG key{window, WM_KEYDOWN, VK_F5, 0, 0, {}, 0};
    EXPECT_EQ(TranslateAcceleratorA(window, made, &key), 0);
    EXPECT_EQ(CopyAcceleratorTableA(made, nullptr, 0), 0);
    // A table of no entries is refused with a null handle, even though the array itself is valid.
    EXPECT_EQ(CreateAcceleratorTableA(own, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace user32_test
