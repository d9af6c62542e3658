// A window's life from CreateWindowExA to the last message it gets.
#include "ModelFixture.h"

#include <string>

namespace user32_test {
namespace {



// Follows windows through creation, refusal, destruction and class registration by comparing the
// messages they receive with exact expected sequences. The fixture's recording procedure fills a
// shared log, and a test may install a reaction that runs inside a message to answer it or to call
// back into the window functions. Tests clear the log after their setup, so that the messages of
// building the windows do not mix with those under examination. Handles serve as keys into the log
// even after their windows are gone.
class WindowLife : public ModelTest {};

// Both lists are compared whole and in order, so an extra message fails a case just as a missing
// one does. An empty parent_gets means that the parent must hear nothing.
struct CreationCase {
    const char *name;
    DWORD style;
    DWORD ex_style;
    bool child;
    std::vector<UINT> window_gets;
    std::vector<UINT> parent_gets;
};

TEST_F(WindowLife, CreationSendsItsMessagesInWindowsOrder)
{
    const CreationCase cases[] = {
        {"hidden top-level", WS_OVERLAPPEDWINDOW, 0, false, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}, {}},
        {"hidden child", WS_CHILD, 0, true, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}, {WM_PARENTNOTIFY}},
        {"child without parent notification", WS_CHILD, WS_EX_NOPARENTNOTIFY, true, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}, {}},
        {"visible child",
         WS_CHILD | WS_VISIBLE,
         0,
         true,
         {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
         {WM_PARENTNOTIFY}},
    };
    for (const CreationCase &c : cases) {
        SCOPED_TRACE(c.name);
        HWND parent = top();
        // The parent has just been created through the same log; without this its own creation
        // messages would show up in parent_gets.
        message_log().clear();
        HWND window = CreateWindowExA(c.ex_style, recorder_class, "made", c.style, 1, 2, 30, 40, c.child ? parent : nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(messages_of(window), c.window_gets);
        EXPECT_EQ(messages_of(parent), c.parent_gets);
        // Comes after the comparisons, because destroying the window logs further messages for it
        // and may notify the parent.
        DestroyWindow(window);
    }
}

TEST_F(WindowLife, CreateStructCarriesTheCallersArguments)
{
    int parameter = 0;
    CREATESTRUCTA seen{};
    std::string name_seen;
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
        if (message == WM_CREATE) {
            // The structure is copied because the pointer is good only while WM_CREATE is being
            // handled. The copy still holds a borrowed lpszName, so the text is saved separately
            // in a string.
            seen = *reinterpret_cast<CREATESTRUCTA *>(lparam);
            name_seen = seen.lpszName;
        }
        return std::nullopt;
    };
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, recorder_class, "Caption", WS_POPUP, 7, 8, 90, 60, nullptr, nullptr,
                                  nullptr, &parameter);
    EXPECT_EQ(seen.lpCreateParams, &parameter);
    EXPECT_EQ(seen.x, 7);
    EXPECT_EQ(seen.y, 8);
    EXPECT_EQ(seen.cx, 90);
    EXPECT_EQ(seen.cy, 60);
    EXPECT_EQ(static_cast<DWORD>(seen.style), static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(seen.dwExStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(name_seen, "Caption");
    char title[16];
    // The returned length leaves out the terminator: 7 for "Caption".
    EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 7);
    EXPECT_STREQ(title, "Caption");
    DestroyWindow(window);
}

// Children go below their elder siblings, so GW_CHILD and GW_HWNDNEXT walk them in the order
// made; all get WM_DESTROY from the top down before any gets WM_NCDESTROY from the bottom up.
TEST_F(WindowLife, DestroyingATreeSendsDestroyTopDownAndFinalMessagesBottomUp)
{
    HWND parent = top();
    HWND first = child(parent, 1);
    HWND grandchild = child(first, 11);
    HWND second = child(parent, 2);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    message_log().clear();

    ASSERT_TRUE(DestroyWindow(parent));

    // Siblings keep their order in both passes. WM_DESTROY visits a window, then its descendants,
    // then the next sibling; WM_NCDESTROY visits descendants before the window itself, so
    // grandchild precedes first and parent comes last.
    Order expected{{parent, WM_DESTROY},      {first, WM_DESTROY},     {grandchild, WM_DESTROY},
                   {second, WM_DESTROY},      {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY},
                   {second, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
    EXPECT_EQ(sequence({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND gone : {parent, first, grandchild, second})
        EXPECT_FALSE(IsWindow(gone));
}

TEST_F(WindowLife, DestroyingAChildTellsItsParentFirst)
{
    HWND parent = top();
    HWND item = child(parent, 7);
    // Creating the child notifies the parent as well, and that WM_PARENTNOTIFY would otherwise
    // head the sequence.
    message_log().clear();
    DestroyWindow(item);
    Order expected{{parent, WM_PARENTNOTIFY}, {item, WM_DESTROY}, {item, WM_NCDESTROY}};
    EXPECT_EQ(sequence({WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY}), expected);
    auto log = message_log().all();
    // The low word names the event and the high word the child's id, 7. Taking the front of the
    // whole log also proves that nothing was sent ahead of the notification.
    EXPECT_EQ(log.front().wparam, MAKEWPARAM(WM_DESTROY, 7));
    EXPECT_EQ(log.front().lparam, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

TEST_F(WindowLife, OwnedWindowsGoBeforeTheirOwner)
{
    HWND owner = top();
    HWND owned = top("owned", WS_POPUP, owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    // For an owned popup GetParent answers with the owner, although the popup is not its child.
    EXPECT_EQ(GetParent(owned), owner);
    message_log().clear();
    DestroyWindow(owner);
    // Unlike a child, an owned window gets both of its final messages before the owner gets its
    // first.
    Order expected{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {owner, WM_DESTROY}, {owner, WM_NCDESTROY}};
    EXPECT_EQ(sequence({WM_DESTROY, WM_NCDESTROY}), expected);
}

// The handle still answers during WM_DESTROY and WM_NCDESTROY and names nothing once
// DestroyWindow returns.
TEST_F(WindowLife, HandleLastsThroughTheFinalMessagesAndNoLonger)
{
    HWND window = top("going");
    // Gains one entry for each final message, so comparing with two TRUE values also checks that
    // both messages came exactly once.
    std::vector<BOOL> alive_during;
    reaction() = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY || message == WM_NCDESTROY)
            alive_during.push_back(IsWindow(hwnd));
        return std::nullopt;
    };
    DestroyWindow(window);
    EXPECT_EQ(alive_during, (std::vector<BOOL>{TRUE, TRUE}));
    EXPECT_FALSE(IsWindow(window));
    // Resets the error so that the code read below must come from the failing call.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// The refusing answer differs by message: FALSE for WM_NCCREATE, -1 for WM_CREATE. A window
// refused at WM_NCCREATE gets WM_NCDESTROY without WM_DESTROY, while one refused at WM_CREATE gets
// both.
struct FailedCreation {
    const char *name;
    UINT refused;
    LRESULT answer;
    std::vector<UINT> window_gets;
};

TEST_F(WindowLife, RefusedCreationCleansUp)
{
    const FailedCreation cases[] = {
        {"WM_NCCREATE refused", WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE refused", WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const FailedCreation &c : cases) {
        SCOPED_TRACE(c.name);
        // The class is registered afresh for each case and removed at its end, so a half-made
        // window still counted against it would make the final unregistering fail.
        WNDCLASSA refusing{};
        refusing.lpfnWndProc = recording_procedure;
        refusing.lpszClassName = "KorvanaTestRefusing";
        ASSERT_NE(RegisterClassA(&refusing), 0);
        HWND parent = top();
        HWND made = nullptr;
        reaction() = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == c.refused && window != parent) {
                // CreateWindowExA will return null, so the handle has to be caught here for the
                // later checks on its messages and validity.
                made = window;
                return c.answer;
            }
            return std::nullopt;
        };
        message_log().clear();
        EXPECT_EQ(CreateWindowExA(0, "KorvanaTestRefusing", "", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr),
                  nullptr);
        // The handler refers to variables of this loop pass, so it must be removed before they go
        // out of scope.
        reaction() = nullptr;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(messages_of(made), c.window_gets);
        EXPECT_FALSE(IsWindow(made));
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
        // No window of the class is left to keep it registered.
        EXPECT_TRUE(UnregisterClassA("KorvanaTestRefusing", nullptr));
    }
}

TEST_F(WindowLife, DestroyingAWindowInsideItsOwnMessageIsSafe)
{
    HWND window = top("clicked");
    HWND item = child(window, 3);
    std::vector<UINT> after_destroy;
    // Runs nested: DestroyWindow in the button branch sends WM_DESTROY, which enters this handler
    // again before the outer call has returned. The inner DestroyWindow reports TRUE without
    // starting the sequence over.
    reaction() = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == window && message == WM_LBUTTONDOWN) {
            EXPECT_TRUE(DestroyWindow(hwnd));
            EXPECT_FALSE(IsWindow(hwnd));
            // Calls on the gone window from inside its own handling fail cleanly.
            SetLastError(0);
            EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 5), 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
            EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
            EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
            return 0;
        }
        // A second DestroyWindow from WM_DESTROY finds the first one's work under way.
        if (hwnd == window && message == WM_DESTROY) {
            EXPECT_TRUE(DestroyWindow(hwnd));
        }
        return std::nullopt;
    };
    // Posted and then pumped, so that the window vanishes while its message is being dispatched
    // from the queue.
    PostMessageA(window, WM_LBUTTONDOWN, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(item));
    // WM_NCDESTROY as the last entry shows that the WM_USER sent and posted to the dead handle
    // never arrived.
    EXPECT_EQ(messages_of(window).back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowLife, CloseDestroysThroughTheDefaultProcedure)
{
    HWND window = top();
    // No reaction is installed, so the message falls through to default handling, whose answer to
    // WM_CLOSE is to destroy the window.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLife, ClassesAreRegisteredOnceAndKeptWhileTheyHaveWindows)
{
    WNDCLASSEXA described{};
    described.cbSize = sizeof described;
    described.style = CS_DBLCLKS;
    described.lpfnWndProc = recording_procedure;
    described.cbWndExtra = 8;
    described.lpszClassName = "KorvanaTestLasting";
    ATOM atom = RegisterClassExA(&described);
    ASSERT_NE(atom, 0);
    SetLastError(0);
    // A second registration under the same name fails and returns 0, leaving the first in place.
    EXPECT_EQ(RegisterClassExA(&described), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    WNDCLASSA found{};
    // Class names are matched without regard to case, so this spelling finds the same class.
    ASSERT_TRUE(GetClassInfoA(nullptr, "koRVANAtestlasting", &found));
    EXPECT_EQ(found.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(found.cbWndExtra, 8);
    EXPECT_EQ(found.lpfnWndProc, &recording_procedure);

    HWND window = CreateWindowExA(0, "KorvanaTestLasting", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetLastError(0);
    // A living window of the class blocks its removal; the same call succeeds once that window is
    // destroyed.
    EXPECT_FALSE(UnregisterClassA("KorvanaTestLasting", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassA("KorvanaTestLasting", nullptr));
    EXPECT_FALSE(GetClassInfoA(nullptr, "KorvanaTestLasting", &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "KorvanaTestLasting", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Creating a window of an unknown class reports a different error from looking the class up.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

} // namespace
} // namespace user32_test
