// What a thread's queue gives GetMessageA and PeekMessageA, and in which order.
#include "ModelFixture.h"

#include "win32/user32/Backing.h"

#include <chrono>
#include <thread>

namespace user32_test {
namespace {

class Queue : public ModelTest {};

struct FilterCase {
    const char *name;
    int window; // 0: none, 1: the first window, 2: the second, -1: thread messages only
    // Zero for both `first` and `last` means no limit on the message number.
    UINT first;
    UINT last;
    // What the filter should yield, in the order posted. The last case is empty because the second
    // window only gets WM_USER + 2, below the range.
    std::vector<UINT> taken;
};

TEST_F(Queue, FiltersTakeOnlyTheirMessagesAndLeaveTheRestInOrder)
{
    const FilterCase cases[] = {
        {"everything", 0, 0, 0, {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}},
        {"one window", 1, 0, 0, {WM_USER + 1, WM_USER + 3}},
        {"thread messages", -1, 0, 0, {WM_USER + 4}},
        {"a range", 0, WM_USER + 2, WM_USER + 3, {WM_USER + 2, WM_USER + 3}},
        {"a window and a range", 2, WM_USER + 3, WM_USER + 9, {}},
    };
    HWND first = top();
    HWND second = top();
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        PostMessageA(first, WM_USER + 1, 0, 0);
        PostMessageA(second, WM_USER + 2, 0, 0);
        PostMessageA(first, WM_USER + 3, 0, 0);
        PostThreadMessageA(GetCurrentThreadId(), WM_USER + 4, 0, 0);
        // A handle of -1 selects messages that belong to no window, such as those from
        // PostThreadMessageA.
        HWND filter = c.window == 1 ? first : c.window == 2 ? second : c.window == -1 ? reinterpret_cast<HWND>(-1) : nullptr;
        MSG message;
        // PM_NOREMOVE must leave the message queued, or the loop below would miss the first one.
        ASSERT_EQ(PeekMessageA(&message, filter, c.first, c.last, PM_NOREMOVE), !c.taken.empty());
        std::vector<UINT> taken;
        while (PeekMessageA(&message, filter, c.first, c.last, PM_REMOVE))
            taken.push_back(message.message);
        EXPECT_EQ(taken, c.taken);
        // Empties what the filter left behind, so that the next case starts with only its own four
        // messages.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ;
    }
}

TEST_F(Queue, FilteredGetMessageWaitsForAMatchingMessageAndLeavesTheOthers)
{
    HWND window = top();
    PostMessageA(window, WM_USER + 1, 0, 0);
    std::thread poster([&] {
        // Gives GetMessageA time to pass over WM_USER + 1 and begin waiting. The expected result
        // is the same if the posts come sooner.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // This one arrives during the wait without matching, so the waiting thread must stay in
        // GetMessageA and leave it queued.
        PostMessageA(window, WM_USER + 5, 0, 0);
        PostMessageA(window, WM_USER + 2, 0, 0);
    });
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, window, WM_USER + 2, WM_USER + 2));
    poster.join();
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
    std::vector<UINT> left;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        left.push_back(message.message);
    EXPECT_EQ(left, (std::vector<UINT>{WM_USER + 1, WM_USER + 5}));
}

TEST_F(Queue, QuitComesAfterWhatWasPostedBeforeItAndEndsGetMessage)
{
    HWND window = top();
    PostMessageA(window, WM_USER + 1, 0, 0);
    // The quit is held back until the posted messages are gone: WM_USER + 2 is posted after it and
    // still comes out first.
    PostQuitMessage(12);
    PostMessageA(window, WM_USER + 2, 0, 0);
    MSG message;
    std::vector<UINT> got;
    BOOL more;
    // GetMessageA returns -1 on failure, which is true as a BOOL. Testing for > 0 ends the loop
    // then too, and the check on `more` tells a quit from a failure.
    while ((more = GetMessageA(&message, nullptr, 0, 0)) > 0)
        got.push_back(message.message);
    EXPECT_EQ(more, FALSE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 12u);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "one quit, taken once";
}

TEST_F(Queue, QueueStatusTellsWhatIsThereAndWhatIsNew)
{
    HWND window = top();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    PostMessageA(window, WM_USER, 0, 0);
    win32::ui::deliver_input(window, WM_KEYDOWN, 'A', 0);
    DWORD status = GetQueueStatus(QS_ALLINPUT);
    // The high word holds the kinds waiting in the queue, the low word the kinds added since the
    // last call. Each call resets the kinds it reports as new, so the calls cannot be reordered.
    EXPECT_EQ(HIWORD(status), QS_POSTMESSAGE | QS_KEY);
    EXPECT_EQ(LOWORD(status), QS_POSTMESSAGE | QS_KEY);
    status = GetQueueStatus(QS_ALLINPUT);
    EXPECT_EQ(HIWORD(status), QS_POSTMESSAGE | QS_KEY);
    EXPECT_EQ(LOWORD(status), 0u) << "seen once, no longer new";
    // The mask limits the answer: the posted message still waits but is not reported.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY)), QS_KEY);
}

TEST_F(Queue, TranslatedKeyTypesItsCharacterNext)
{
    HWND window = top();
    message_log().clear();
    // All input is queued before pump() runs, so the case of each letter must come from the Shift
    // state at that point of the queue, not from the state at the end: 'K' is typed with Shift
    // down, 'v' after its release.
    win32::ui::deliver_input(window, WM_KEYDOWN, VK_SHIFT, 0);
    win32::ui::deliver_input(window, WM_KEYDOWN, 'K', 0);
    win32::ui::deliver_input(window, WM_KEYUP, VK_SHIFT, 0);
    win32::ui::deliver_input(window, WM_KEYDOWN, 'V', 0);
    win32::ui::deliver_input(window, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(window, WM_USER, 0, 0);
    pump();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Seen &s : message_log().all())
        if (s.window == window)
            seen.emplace_back(s.message, s.wparam);
    // Each WM_CHAR comes straight after its key press, ahead of input that was already queued when
    // the key was translated.
    std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'K'}, {WM_CHAR, 'K'}, {WM_KEYUP, VK_SHIFT}, {WM_KEYDOWN, 'V'},
        {WM_CHAR, 'v'},         {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}, {WM_USER, 0}};
    EXPECT_EQ(seen, expected);
}

// The pointer follows the input: its place is the last mouse message's, on the screen.
TEST_F(Queue, MouseInputMovesThePointer)
{
    HWND window = top("", WS_POPUP);
    win32::ui::deliver_input(window, WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));
    POINT at{};
    GetCursorPos(&at);
    // The message carries client coordinates. A popup has no frame here, so with its corner at
    // (10, 20) the point (7, 9) is (17, 29) on the screen.
    EXPECT_EQ(at.x, 17);
    EXPECT_EQ(at.y, 29);
}

} // namespace
} // namespace user32_test
