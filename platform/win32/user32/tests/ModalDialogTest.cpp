// DialogBoxParamA's loop: the owner disabled while it runs and active again after, the EndDialog
// value returned, input from another thread served, EndDialog from WM_INITDIALOG, a dialog
// destroyed under its own notification, and a message box over timers that keep ticking.
#include "DialogFixture.h"

#include "win32/user32/MessageSink.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace user32_test {
namespace {

// Runs real modal loops and answers them from inside, since DialogBoxParamA and MessageBoxA hold
// the test thread until something ends them. Dialogs are ended by keys posted from a helper thread
// or from WM_INITDIALOG, or by their own procedure; boxes by a 10 ms thread timer that the box's
// own loop has to dispatch. Procedures and timer callbacks are plain functions without captures,
// so they leave what they saw in shared records, which the test body checks once the blocking call
// returns. Those records and the tick count must be fresh for each run, or a callback acts on an
// earlier box's state.
struct ModalSeen {
    std::atomic<HWND> dialog{nullptr};
    // Starts as true so that a later EXPECT_FALSE passes only if a command really arrived and
    // sampled a disabled owner.
    bool owner_enabled_in_loop = true;
    std::atomic<int> idle_messages{0};
};

ModalSeen &modal_seen()
{
    static ModalSeen seen;
    return seen;
}

INT_PTR CALLBACK answering_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        modal_seen().dialog = dialog;
        return TRUE;
    case WM_COMMAND:
        // Enter and Esc arrive with a zero high word, which equals BN_CLICKED, so they pass this
        // test like a click; an edit's change or focus notifications are dropped and never reach
        // commands().
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        commands().push_back(LOWORD(wParam));
        // Overwritten by each command, so the last sample is the one a test sees.
        modal_seen().owner_enabled_in_loop = IsWindowEnabled(GetWindow(dialog, GW_OWNER));
        // OK ends with 42 rather than IDOK, which is 1, so a loop that returned the button's id
        // instead of the EndDialog value would be caught.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 42 : IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

class ModalDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        modal_seen().dialog = nullptr;
        modal_seen().owner_enabled_in_loop = true;
        modal_seen().idle_messages = 0;
        // recording_procedure asks this before DefWindowProcA. It only counts: the empty answer
        // lets each message go on to its default handling.
        reaction() = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_ENTERIDLE)
                ++modal_seen().idle_messages;
            return std::nullopt;
        };
    }
};

TEST_F(ModalDialogTest, ReturnsTheEndDialogValueOfInputPostedFromAnotherThread)
{
    HWND owner = top("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    std::thread person([] {
        // Once the loop has gone idle, as a person types into a dialog that waits for them; a
        // loop that never says so still gets its keys, late.
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The deadline limits only the wait for the idle count. The handle has to be there in
        // either case, because GetDlgItem below needs it.
        while (!modal_seen().dialog || (modal_seen().idle_messages == 0 && std::chrono::steady_clock::now() < give_up))
            std::this_thread::yield();
        HWND dialog = modal_seen().dialog;
        // Posted, not sent, so the keys go through the dialog's queue and its loop gets to treat
        // Tab as navigation and Enter as the default button. Only IDOK may show up in commands().
        PostMessageA(GetDlgItem(dialog, IDC_NAME), WM_KEYDOWN, VK_TAB, 0);
        PostMessageA(GetDlgItem(dialog, IDC_NAME), WM_KEYDOWN, VK_RETURN, 0);
    });
    // Blocks here until answering_procedure calls EndDialog; the helper thread is the only source
    // of input meanwhile.
    INT_PTR answer = DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_OPTIONS), owner, answering_procedure, 0);
    person.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(commands(), (std::vector<int>{IDOK}));
    EXPECT_FALSE(modal_seen().owner_enabled_in_loop) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The handle saved in WM_INITDIALOG outlives the window on purpose, to show that the dialog
    // was destroyed.
    EXPECT_FALSE(IsWindow(modal_seen().dialog));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_GT(modal_seen().idle_messages, 0) << "WM_ENTERIDLE reaches the owner when the queue empties";
}

// Hands the creation parameter straight back as the result: the 7 given to DialogBoxParamA arrives
// as lParam of WM_INITDIALOG, goes into EndDialog and must come out as the return value.
INT_PTR CALLBACK ending_at_once(HWND dialog, UINT message, WPARAM, LPARAM param)
{
    if (message == WM_INITDIALOG)
        EndDialog(dialog, param);
    return message == WM_INITDIALOG;
}

TEST_F(ModalDialogTest, EndDialogInsideInitDialogEndsItBeforeItIsShown)
{
    HWND owner = top("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_OPTIONS), owner, ending_at_once, 7), 7);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

INT_PTR CALLBACK destroying_itself(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Enter is only queued at this point. The modal loop finds it once it runs, turns it into the
    // IDOK command, and the branch below destroys the dialog while that notification is still
    // being handled.
    if (message == WM_INITDIALOG)
        PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 0);
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        DestroyWindow(dialog);
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

TEST_F(ModalDialogTest, ADialogDestroyedInItsOwnNotificationEndsTheLoopCleanly)
{
    HWND owner = top("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // No EndDialog was called, so there is no result to return and the call reports -1; the owner
    // must be enabled all the same.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_OPTIONS), owner, destroying_itself, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// Outer dialog of the nested pair. Its own posted Enter makes it open the inner one from
// WM_COMMAND, so the inner loop runs entirely inside a message of the outer loop.
INT_PTR CALLBACK opening_another(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // Cleared so that the helper thread waits for the inner dialog. Only answering_procedure,
        // which the inner dialog uses, sets the handle again.
        modal_seen().dialog = nullptr;
        std::thread person([] {
            while (!modal_seen().dialog)
                std::this_thread::yield();
            PostMessageA(modal_seen().dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        INT_PTR inner = DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_NO_CANCEL), dialog, answering_procedure, 0);
        person.join();
        // Replaces the sample the inner procedure took while this dialog was disabled. It is taken
        // after the inner loop has ended and before this dialog ends itself.
        modal_seen().owner_enabled_in_loop = IsWindowEnabled(dialog);
        // Esc puts one IDCANCEL into commands(), so the outer result is 100 + 1 = 101. A failed
        // inner dialog gives -2 instead, which can't be mistaken for a count.
        EndDialog(dialog, inner == -1 ? -2 : 100 + static_cast<int>(commands().size()));
        return TRUE;
    }
    return FALSE;
}

TEST_F(ModalDialogTest, NestedDialogsEachDisableTheirOwnOwner)
{
    HWND owner = top("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_OPTIONS), owner, opening_another, 0), 101)
        << "the inner dialog heard Esc as IDCANCEL";
    EXPECT_EQ(commands(), (std::vector<int>{IDCANCEL}));
    EXPECT_TRUE(modal_seen().owner_enabled_in_loop) << "the outer dialog is enabled again";
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// Shared by the timer callbacks that act on a certain tick, so it must be zero before each box
// that uses one of them.
std::atomic<int> ticks{0};

void CALLBACK press_enter_on_third_tick(HWND, UINT, UINT_PTR, DWORD)
{
    // Enter waits for the third tick, so the box can't close unless its loop kept dispatching
    // timers. Later ticks do nothing, and a count left over from an earlier box would never equal
    // 3 again.
    if (++ticks == 3)
        win32::ui::deliver_input(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
}

class MessageBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        win32::ui::MessageSink::instance().clear();
        // The sink is one instance for all tests, so this setting and the recorded boxes are
        // undone in TearDown.
        win32::ui::MessageSink::instance().show_boxes(true);
        ticks = 0;
    }
    void TearDown() override
    {
        win32::ui::MessageSink::instance().show_boxes(std::nullopt);
        win32::ui::MessageSink::instance().clear();
        DialogTest::TearDown();
    }
};

TEST_F(MessageBoxTest, TimersTickWhileABoxIsOpenAndEnterTakesItsDefaultButton)
{
    HWND owner = top("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Without a window the timer belongs to the thread and the id passed in is ignored; the
    // returned id is the one KillTimer needs. Its callback runs only when a loop on this thread
    // dispatches WM_TIMER, here the box's.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, press_enter_on_third_tick);
    int answer = MessageBoxA(owner, "Dismount the volume?", "Korvana", MB_YESNOCANCEL | MB_DEFBUTTON2);
    KillTimer(nullptr, timer);
    EXPECT_EQ(answer, IDNO);
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(IsWindowEnabled(owner));
    ASSERT_EQ(win32::ui::MessageSink::instance().shown().size(), 1u) << "a shown box is recorded too";
}

// One reading of an open box. Buttons are listed in the order of the child windows, so a test that
// compares the list checks their sequence as well as their presence.
struct BoxSeen {
    std::vector<int> buttons;
    int focused = 0;
    bool topmost = false;
    std::string text;
};

BoxSeen box_seen;
UINT box_key = VK_ESCAPE;

// Reads the box open on the first tick, then presses the key; Enter if the box kept it.
void CALLBACK read_box_then_press(HWND, UINT, UINT_PTR, DWORD)
{
    // The box puts the focus on its default button, so the focus window's parent is the box itself
    // and no search by title is needed.
    HWND focus = GetFocus();
    HWND box = GetParent(focus);
    if (++ticks == 1) {
        box_seen = {};
        // The text static has id 0xFFFF and is left out. An icon static would be listed among the
        // buttons, but none of the styles tried with this callback has an icon.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) != 0xFFFF)
                box_seen.buttons.push_back(GetDlgCtrlID(child));
        box_seen.focused = GetDlgCtrlID(focus);
        box_seen.topmost = GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_TOPMOST;
        char text[128] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        box_seen.text = text;
        win32::ui::deliver_input(focus, WM_KEYDOWN, box_key, 0);
    } else {
        // Reached only if the first key left the box open, as Esc does for Yes/No, which has no
        // Cancel. Enter then presses the focused default button, so the loop still ends.
        win32::ui::deliver_input(focus, WM_KEYDOWN, VK_RETURN, 0);
    }
}

TEST_F(MessageBoxTest, EachStyleHasItsButtonsItsDefaultAndItsAnswerToEscape)
{
    struct Case {
        UINT style;
        std::vector<int> buttons;
        int focused;
        int answer; // to Esc, or to Enter where Esc does nothing
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDIGNORE},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
        {MB_RETRYCANCEL | MB_TOPMOST, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
    };
    for (const Case &c : cases) {
        // The callback reads the box only on tick 1, so each case has to start counting again.
        ticks = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 10, read_box_then_press);
        // With MB_YESNO | MB_DEFBUTTON2, Esc on tick 1 changes nothing and Enter on tick 2 gives
        // IDNO. With MB_YESNOCANCEL the focus is on Yes but Esc answers IDCANCEL at once.
        int answer = MessageBoxA(nullptr, "Text of the box", "Caption", c.style);
        KillTimer(nullptr, timer);
        EXPECT_EQ(answer, c.answer) << std::hex << c.style;
        EXPECT_EQ(box_seen.buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(box_seen.focused, c.focused) << std::hex << c.style;
        EXPECT_EQ(box_seen.topmost, (c.style & MB_TOPMOST) != 0) << std::hex << c.style;
        EXPECT_EQ(box_seen.text, "Text of the box");
    }
}

struct IconSeen {
    HICON icon = nullptr;
    // Both rectangles are in the box's client coordinates, so they can be compared with each
    // other.
    RECT icon_rect{};
    RECT text_rect{};
    bool found = false;
};

IconSeen icon_seen;

RECT rect_in_box(HWND box, HWND item)
{
    RECT rect{};
    GetWindowRect(item, &rect);
    // A RECT is laid out as two POINTs, hence the count of 2; the null source window means screen
    // coordinates, which is what GetWindowRect gives.
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// Reads the box's icon static (id 20, as Windows numbers it) and its text, then answers.
void CALLBACK read_icon_then_answer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND focus = GetFocus();
    HWND box = GetParent(focus);
    // Reset at each reading, so a box without an icon can't inherit the icon of the box before it.
    icon_seen = {};
    if (HWND icon = GetDlgItem(box, 20)) {
        // The type is a value in the low style bits, not a flag, so it is masked out before the
        // comparison.
        icon_seen.found = (GetWindowLongPtrA(icon, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        icon_seen.icon = reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
        icon_seen.icon_rect = rect_in_box(box, icon);
    }
    icon_seen.text_rect = rect_in_box(box, GetDlgItem(box, 0xFFFF));
    win32::ui::deliver_input(focus, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(MessageBoxTest, IconStylesShowTheStockIconLeftOfTheText)
{
    const std::pair<UINT, LPCSTR> cases[] = {{MB_ICONHAND, IDI_HAND},
                                             {MB_ICONQUESTION, IDI_QUESTION},
                                             {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                                             {MB_ICONASTERISK, IDI_ASTERISK}};
    for (auto [style, stock] : cases) {
        UINT_PTR timer = SetTimer(nullptr, 0, 10, read_icon_then_answer);
        MessageBoxA(nullptr, "Text beside the icon", "Caption", MB_OK | style);
        KillTimer(nullptr, timer);
        ASSERT_TRUE(icon_seen.found) << std::hex << style;
        // Stock icons are shared: loading one again gives the same handle, so comparing handles is
        // enough.
        EXPECT_EQ(icon_seen.icon, LoadIconA(nullptr, stock)) << std::hex << style;
        EXPECT_EQ(icon_seen.icon_rect.right - icon_seen.icon_rect.left, GetSystemMetrics(SM_CXICON));
        EXPECT_EQ(icon_seen.icon_rect.bottom - icon_seen.icon_rect.top, GetSystemMetrics(SM_CYICON));
        EXPECT_GT(icon_seen.text_rect.left, icon_seen.icon_rect.right) << "the text stands right of the icon";
        // Together with the check above, this puts the text beside the icon and not below it.
        EXPECT_LT(icon_seen.text_rect.top, icon_seen.icon_rect.bottom);
    }
    // Runs after the icon cases so that a stale reading would show up as found.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, read_icon_then_answer);
    MessageBoxA(nullptr, "No icon", "Caption", MB_OK);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(icon_seen.found);
}

TEST_F(MessageBoxTest, AScriptedAnswerNeedsNoLoop)
{
    // No timer is set in this test, so nothing could press a button; that the call returns at all
    // shows the scripted answer came before any loop.
    win32::ui::MessageSink::instance().script_answers({IDRETRY});
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Korvana", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(win32::ui::MessageSink::instance().shown().size(), 1u);
}

// A program's boxes and prompts often have no owner, or one that an outer modal loop keeps
// disabled (the main window under the dialog the box was opened over); when one closes, the
// window that was active under it is active again with its focus where the person left it, so
// typing goes on there.
TEST_F(MessageBoxTest, ABoxWhoseOwnerCannotTakeTheActivationGivesItBackToTheWindowUnderIt)
{
    HWND frame = top("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND dialog = options();
    ShowWindow(dialog, SW_SHOW);
    HWND name = GetDlgItem(dialog, IDC_NAME);
    SetFocus(name);
    ASSERT_EQ(GetActiveWindow(), dialog);
    // Stands for an outer modal loop's disabling. It comes after the dialog has the focus, so only
    // the box's closing can move the activation.
    EnableWindow(frame, FALSE);
    struct Case {
        const char *name;
        HWND owner;
        UINT style;
    } cases[] = {{"no owner", nullptr, MB_OK},
                 {"no owner, a question", nullptr, MB_YESNO | MB_ICONEXCLAMATION},
                 {"a disabled owner", frame, MB_OK}};
    // The dialog is not focused again between cases, so each case also relies on the one before
    // having given the focus back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ticks = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 10, press_enter_on_third_tick);
        MessageBoxA(c.owner, "Please enter Hint for the password.", "Korvana", c.style);
        KillTimer(nullptr, timer);
        EXPECT_EQ(GetActiveWindow(), dialog);
        EXPECT_EQ(GetFocus(), name);
        EXPECT_FALSE(IsWindowEnabled(frame)) << "the outer loop's disabling stays";
    }
}

HWND window_to_destroy = nullptr;

void CALLBACK destroy_window_then_press_enter(HWND, UINT, UINT_PTR, DWORD)
{
    // Runs on the test's thread, which created the window, as DestroyWindow requires. Tick 2 does
    // nothing, so the loop goes round once more without the window before Enter closes the box.
    if (++ticks == 1)
        DestroyWindow(window_to_destroy);
    else if (ticks == 3)
        win32::ui::deliver_input(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
}

// The window under the box went while the box was open: nothing is activated in its place.
TEST_F(MessageBoxTest, AnOwnerlessBoxWhoseWindowUnderItWentActivatesNothing)
{
    window_to_destroy = options();
    ShowWindow(window_to_destroy, SW_SHOW);
    SetFocus(GetDlgItem(window_to_destroy, IDC_NAME));
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, destroy_window_then_press_enter);
    EXPECT_EQ(MessageBoxA(nullptr, "Drive unmounted successfully.", "Korvana", MB_OK), IDOK);
    KillTimer(nullptr, timer);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

} // namespace
} // namespace user32_test
