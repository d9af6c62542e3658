// Tool tips on the test clock: shown after the initial delay while the mouse rests on a tool,
// gone when it leaves, is pressed or has shown long enough; texts given, asked for and
// changed; the mouse heard by relay or by subclassing the tool's window.
#include "ControlFixture.h"

#include "win32/Clock.h"

#include <commctrl.h>

#include <cstring>

namespace user32_test {
namespace {

// Each test drives one tip window by hand: add() registers a tool, relay() stands in for the
// mouse, and wait() moves the clock and lets what came due run. The notifications come back
// through the reaction installed in SetUp, which logs them in told_ and passes requests for text
// to dispinfo_.
class ToolTipTest : public ControlTest {
protected:
    static constexpr UINT_PTR tool_id = 5;

    void SetUp() override
    {
        // The test clock is in place before the base set-up and the tip window, so both live on it
        // from the start. TearDown undoes this in reverse: tip, base, clock.
        win32::set_clock(&clock_);
        ControlTest::SetUp();
        tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent(),
                               nullptr, nullptr, nullptr);
        ASSERT_NE(tip_, nullptr);
        reaction() = [this](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // Only WM_NOTIFY is answered here; nullopt declines any other message.
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto *header = reinterpret_cast<NMHDR *>(lParam);
            // Holds for every notification, so a test that adds another notifying control fails
            // here.
            EXPECT_EQ(header->hwndFrom, tip_);
            told_.emplace_back(window, header->code);
            // dispinfo_ is empty unless a test sets it, and calling an empty std::function throws.
            if (header->code == TTN_GETDISPINFOA && dispinfo_)
                dispinfo_(reinterpret_cast<NMTTDISPINFOA *>(lParam));
            return 0;
        };
    }

    void TearDown() override
    {
        DestroyWindow(tip_);
        ControlTest::TearDown();
        win32::set_clock(nullptr);
    }

    // The text is only pointed at, so it may also be LPSTR_TEXTCALLBACKA or, as in text_for(), a
    // buffer to be written to. With the default rectangle (10, 10) lies on the tool and (10, 80)
    // lies below it.
    static TTTOOLINFOA tool(HWND window, UINT_PTR id, const char *text, UINT flags = 0, RECT rect = {0, 0, 100, 50})
    {
        TTTOOLINFOA info{};
        info.cbSize = sizeof info;
        info.uFlags = flags;
        info.hwnd = window;
        info.uId = id;
        info.rect = rect;
        info.lpszText = const_cast<LPSTR>(text);
        return info;
    }

    // The record is taken by value so that its address can go in the LPARAM; it needs to live only
    // until SendMessageA returns.
    BOOL add(TTTOOLINFOA info) { return static_cast<BOOL>(SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info))); }

    // Hands the tip a message as a message loop would. The coordinates are those of the window's
    // client area, packed in lParam; the fields of the MSG not set here stay zero.
    void relay(HWND window, UINT message, int x, int y)
    {
        MSG relayed{};
        relayed.hwnd = window;
        relayed.message = message;
        relayed.lParam = MAKELPARAM(x, y);
        SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }

    // Moving the clock only makes timers due; pump() is what lets them be handled. A test that
    // checks both sides of a limit therefore waits in two calls.
    void wait(DWORD milliseconds)
    {
        clock_.advance(milliseconds);
        pump();
    }

    bool shown() const { return IsWindowVisible(tip_) != FALSE; }

    std::string tip_text() const { return text_of(tip_); }

    std::vector<UINT> told_codes() const
    {
        std::vector<UINT> codes;
        for (auto &[window, code] : told_)
            codes.push_back(code);
        return codes;
    }

    // `room` goes to the tip as the size of the buffer and must not exceed its 64 characters. The
    // buffer starts zeroed, so a tool that is not found reads as an empty string.
    std::string text_for(HWND window, UINT_PTR id, WPARAM room = 64)
    {
        char buffer[64] = {};
        TTTOOLINFOA info = tool(window, id, buffer);
        SendMessageA(tip_, TTM_GETTEXTA, room, reinterpret_cast<LPARAM>(&info));
        return buffer;
    }

    HWND tip() const { return tip_; }
    std::function<void(NMTTDISPINFOA *)> dispinfo_;
    // The window that received each notification and its code, in order of arrival.
    std::vector<std::pair<HWND, UINT>> told_;

private:
    // Private, so tests can move it only through wait().
    win32::TestClock clock_{10'000};
    HWND tip_ = nullptr;
};

TEST_F(ToolTipTest, ShowsAfterTheInitialDelayAndPopsAfterTheAutomaticOne)
{
    ASSERT_TRUE(add(tool(parent(), tool_id, "Mount the volume")));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    // 499 ms is one short of the 500 ms initial delay, and the next millisecond completes it.
    wait(499);
    EXPECT_FALSE(shown());
    wait(1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip_text(), "Mount the volume");
    EXPECT_EQ(told_codes(), (std::vector<UINT>{TTN_SHOW}));
    EXPECT_EQ(told_.front().first, parent());
    // Below the pointer, in screen coordinates.
    POINT pointer{10, 10};
    ClientToScreen(parent(), &pointer);
    RECT placed{};
    GetWindowRect(tip(), &placed);
    EXPECT_EQ(placed.left, pointer.x);
    EXPECT_GT(placed.top, pointer.y);
    // Moving within the tool keeps the tip.
    relay(parent(), WM_MOUSEMOVE, 20, 12);
    // The clock has not moved since the tip came up, so 4999 + 1 makes exactly the 5000 ms after
    // which it goes by itself.
    wait(4999);
    EXPECT_TRUE(shown());
    wait(1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(told_codes(), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

TEST_F(ToolTipTest, LeavingOrPressingTheToolEndsTheTip)
{
    // The two tools share one window and meet at x = 50: x = 10 is on the left one, x = 60 on the
    // right one, and y = 80 is below both.
    add(tool(parent(), 1, "left", 0, {0, 0, 50, 50}));
    add(tool(parent(), 2, "right", 0, {50, 0, 100, 50}));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    // 300 of the 500 ms are over when the mouse leaves; a show still pending would come up within
    // the 1000 ms that follow.
    wait(300);
    relay(parent(), WM_MOUSEMOVE, 10, 80); // off every tool before the delay is over
    wait(1000);
    EXPECT_FALSE(shown());

    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    ASSERT_TRUE(shown());
    relay(parent(), WM_LBUTTONDOWN, 10, 10);
    EXPECT_FALSE(shown());
    relay(parent(), WM_MOUSEMOVE, 12, 10);
    wait(1000);
    EXPECT_FALSE(shown()); // pressed: not again until the mouse comes to another tool

    relay(parent(), WM_MOUSEMOVE, 60, 10);
    wait(500);
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip_text(), "right");
    SendMessageA(tip(), TTM_POP, 0, 0);
    EXPECT_FALSE(shown());
    // One pair for the press and one for TTM_POP. The hover that was broken off at the start
    // leaves no notification.
    EXPECT_EQ(told_codes(), (std::vector<UINT>{TTN_SHOW, TTN_POP, TTN_SHOW, TTN_POP}));
}

TEST_F(ToolTipTest, MovingFromAShownTipToAnotherToolWaitsOnlyTheReshowDelay)
{
    add(tool(parent(), 1, "left", 0, {0, 0, 50, 50}));
    add(tool(parent(), 2, "right", 0, {50, 0, 100, 50}));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    relay(parent(), WM_MOUSEMOVE, 60, 10);
    EXPECT_FALSE(shown());
    // 100 ms would be too short for the initial delay of 500, so the tip can only have come by the
    // reshow delay.
    wait(100);
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip_text(), "right");
}

TEST_F(ToolTipTest, SubclassedWindowIsHeardWithoutRelayAndGetsItsMessagesStill)
{
    HWND button = child(parent(), 12, WS_CHILD | WS_VISIBLE);
    // TTF_IDISHWND makes the id a window handle, so the whole button is the tool. TTF_SUBCLASS
    // makes the tip listen in the button's own window procedure, which is why relay() is not
    // called here.
    ASSERT_TRUE(add(tool(parent(), reinterpret_cast<UINT_PTR>(button), "Browse", TTF_IDISHWND | TTF_SUBCLASS)));
    EXPECT_NE(GetWindowLongPtrA(button, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(recording_procedure));
    input(button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    wait(500);
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip_text(), "Browse");
    auto heard = messages_of(button);
    // Exactly one: the subclass passes the move on to the original procedure, neither swallowing
    // nor repeating it.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), static_cast<UINT>(WM_MOUSEMOVE)), 1);

    // The window and the id are enough to name the tool; the flags it was added with are not
    // repeated.
    TTTOOLINFOA gone = tool(parent(), reinterpret_cast<UINT_PTR>(button), nullptr);
    SendMessageA(tip(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&gone));
    EXPECT_FALSE(shown());
    EXPECT_EQ(SendMessageA(tip(), TTM_GETTOOLCOUNT, 0, 0), 0);
    // Deleting the tool must also put the button's own procedure back.
    EXPECT_EQ(GetWindowLongPtrA(button, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(recording_procedure));
}

TEST_F(ToolTipTest, CallbackTextIsAskedOfTheToolsWindowAndKeptWhenItSaysSo)
{
    int asked = 0;
    bool keep = false;
    dispinfo_ = [&](NMTTDISPINFOA *info) {
        ++asked;
        EXPECT_EQ(info->hdr.idFrom, tool_id);
        std::strcpy(info->szText, "asked");
        if (keep)
            info->uFlags |= TTF_DI_SETITEM;
    };
    add(tool(parent(), tool_id, LPSTR_TEXTCALLBACKA));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    EXPECT_EQ(tip_text(), "asked");
    // The text is asked for before the tip is announced as shown.
    EXPECT_EQ(told_codes(), (std::vector<UINT>{TTN_GETDISPINFOA, TTN_SHOW}));
    EXPECT_EQ(text_for(parent(), tool_id), "asked");
    // One request came from showing the tip, the other from text_for().
    EXPECT_EQ(asked, 2);
    keep = true;
    text_for(parent(), tool_id);
    text_for(parent(), tool_id);
    // The first of these two readings asks and is answered with TTF_DI_SETITEM, so the text
    // becomes the tool's own and the second reading does not ask: 2 + 1 = 3.
    EXPECT_EQ(asked, 3);
}

TEST_F(ToolTipTest, TextCanChangeWhileShownAndIsCopiedWithinTheRoomGiven)
{
    add(tool(parent(), tool_id, "first"));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    TTTOOLINFOA changed = tool(parent(), tool_id, "second text");
    SendMessageA(tip(), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&changed));
    EXPECT_EQ(tip_text(), "second text");
    EXPECT_EQ(text_for(parent(), tool_id), "second text");
    // The room includes the terminating null, so 4 leaves three characters.
    EXPECT_EQ(text_for(parent(), tool_id, 4), "sec");
    EXPECT_EQ(text_for(parent(), 99), ""); // no such tool
}

TEST_F(ToolTipTest, InactiveTipShowsNothingUntilActivatedAgain)
{
    add(tool(parent(), tool_id, "hint"));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    SendMessageA(tip(), TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(shown());
    // Going out and back makes the mouse enter the tool anew, so the missing tip is due to the
    // inactive state and not to a mouse that never left.
    relay(parent(), WM_MOUSEMOVE, 10, 80);
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(1000);
    EXPECT_FALSE(shown());
    SendMessageA(tip(), TTM_ACTIVATE, TRUE, 0);
    relay(parent(), WM_MOUSEMOVE, 10, 80);
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    EXPECT_TRUE(shown());
}

TEST_F(ToolTipTest, DelaysAreSetOneByOneOrTogetherAndRestored)
{
    // Each row sets one delay and lists all three as they must stand afterwards. The rows build on
    // one another, so their order matters. TTDT_AUTOMATIC derives the others from one value: 200
    // gives an autopop of 200 * 10 = 2000 and a reshow of 200 / 5 = 40, while -1 restores 500,
    // 5000 and 100.
    struct Case {
        WPARAM which;
        int value;
        int initial, autopop, reshow;
    } cases[] = {
        {TTDT_AUTOMATIC, 200, 200, 2000, 40},  {TTDT_INITIAL, 50, 50, 2000, 40},
        {TTDT_AUTOPOP, 9000, 50, 9000, 40},    {TTDT_RESHOW, 7, 50, 9000, 7},
        {TTDT_AUTOMATIC, -1, 500, 5000, 100},
    };
    for (const Case &one : cases) {
        // MAKELPARAM keeps 16 bits, so -1 travels as 0xFFFF and must still be taken as negative.
        SendMessageA(tip(), TTM_SETDELAYTIME, one.which, MAKELPARAM(one.value, 0));
        EXPECT_EQ(SendMessageA(tip(), TTM_GETDELAYTIME, TTDT_INITIAL, 0), one.initial) << one.which << " " << one.value;
        EXPECT_EQ(SendMessageA(tip(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), one.autopop) << one.which << " " << one.value;
        EXPECT_EQ(SendMessageA(tip(), TTM_GETDELAYTIME, TTDT_RESHOW, 0), one.reshow) << one.which << " " << one.value;
    }
    // The last row left 500 ms; a tip after 50 ms shows that the stored delay is the one really
    // waited for.
    SendMessageA(tip(), TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(50, 0));
    add(tool(parent(), tool_id, "quick"));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(50);
    EXPECT_TRUE(shown());
}

TEST_F(ToolTipTest, MaximumWidthBreaksTheTipIntoLines)
{
    // Setting the width returns the former one; -1 stands for no limit.
    EXPECT_EQ(SendMessageA(tip(), TTM_SETMAXTIPWIDTH, 0, 60), -1);
    EXPECT_EQ(SendMessageA(tip(), TTM_GETMAXTIPWIDTH, 0, 0), 60);
    add(tool(parent(), tool_id, "a text of many words that cannot stand on one short line"));
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    RECT wrapped{};
    GetWindowRect(tip(), &wrapped);
    SendMessageA(tip(), TTM_POP, 0, 0);
    SendMessageA(tip(), TTM_SETMAXTIPWIDTH, 0, -1);
    // The tip was popped, so the mouse leaves and returns to bring it up again, now unwrapped.
    relay(parent(), WM_MOUSEMOVE, 10, 80);
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    RECT single{};
    GetWindowRect(tip(), &single);
    // The limit binds the text; the window may be 4 pixels wider.
    EXPECT_LE(wrapped.right - wrapped.left, 60 + 4);
    EXPECT_GT(single.right - single.left, 60 + 4);
    // Taking those 4 pixels as edges in the height too, a 17-pixel single-line tip holds a
    // 13-pixel line, and two lines would need 30 = 2 * 17 - 4. Being higher than that takes a
    // third line.
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top) - 4);
}

TEST_F(ToolTipTest, ToolsAreRefusedWithoutASizeOrTwiceAndDeletingAShownOnePopsIt)
{
    TTTOOLINFOA sizeless = tool(parent(), 1, "x");
    sizeless.cbSize = 0;
    EXPECT_FALSE(add(sizeless));
    EXPECT_TRUE(add(tool(parent(), 1, "x")));
    // A tool is the same one if window and id match, even though the text differs.
    EXPECT_FALSE(add(tool(parent(), 1, "again")));
    TTTOOLINFOA unknown = tool(parent(), 77, nullptr);
    SendMessageA(tip(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&unknown));
    SendMessageA(tip(), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&unknown));
    // An unknown tool, or a relay without a message, must change nothing: the count below is still
    // 1.
    SendMessageA(tip(), TTM_RELAYEVENT, 0, 0);
    EXPECT_EQ(SendMessageA(tip(), TTM_GETTOOLCOUNT, 0, 0), 1);
    relay(parent(), WM_MOUSEMOVE, 10, 10);
    wait(500);
    ASSERT_TRUE(shown());
    TTTOOLINFOA gone = tool(parent(), 1, nullptr);
    SendMessageA(tip(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&gone));
    EXPECT_FALSE(shown());
    // Longer than the initial and the automatic delay together, so a timer left over from the
    // deleted tool would show itself.
    wait(10000);
    EXPECT_FALSE(shown());
}

} // namespace
} // namespace user32_test
