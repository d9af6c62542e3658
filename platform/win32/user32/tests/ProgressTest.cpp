// Progress bars: ranges, positions kept inside them, stepping round, and the common controls'
// initialisation.
#include "ControlFixture.h"

#include <commctrl.h>

namespace user32_test {
namespace {

class Progress : public ControlTest {};

TEST_F(Progress, ClassIsThereBeforeAndAfterInitialisation)
{
    INITCOMMONCONTROLSEX wanted{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    EXPECT_TRUE(InitCommonControlsEx(&wanted));
    // A cbSize of 0 fails the call even though the class bit beside it is valid.
    INITCOMMONCONTROLSEX wrong_size{0, ICC_PROGRESS_CLASS};
    EXPECT_FALSE(InitCommonControlsEx(&wrong_size));
    // Class names match whatever their case, so the capitals must find the same class as the
    // constant.
    for (const char *name : {PROGRESS_CLASSA, "MSCTLS_PROGRESS32"})
        EXPECT_NE(control(name, PBS_SMOOTH, 1), nullptr) << name;
}

struct MoveCase {
    const char *name;
    UINT message;
    WPARAM wParam;
    // What the message itself returns, the position before the move; `now` is what PBM_GETPOS
    // gives after it.
    LRESULT previous;
    LRESULT now;
};

TEST_F(Progress, PositionStaysInsideTheRangeWhateverMovesIt)
{
    // The cases share one bar, so each `previous` is the `now` of the case before and their order
    // matters. In the default range of 0 to 100, 500 becomes 100, and 25 - 40 = -15 becomes 0.
    const MoveCase cases[] = {
        {"set inside", PBM_SETPOS, 30, 0, 30},         {"set above", PBM_SETPOS, 500, 30, 100},
        {"set below", PBM_SETPOS, static_cast<WPARAM>(-5), 100, 0},
        {"delta", PBM_DELTAPOS, 25, 0, 25},            {"negative delta", PBM_DELTAPOS, static_cast<WPARAM>(-40), 25, 0},
        {"step", PBM_STEPIT, 0, 0, 10},
    };
    HWND bar = control(PROGRESS_CLASSA, 0, 1);
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessageA(bar, c.message, c.wParam, 0), c.previous);
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), c.now);
    }
}

TEST_F(Progress, RangesAnswerThePreviousOneAndPullThePositionIn)
{
    HWND bar = control(PROGRESS_CLASSA, 0, 1);
    SendMessageA(bar, PBM_SETPOS, 80, 0);
    // The old range comes back packed, low limit in the low word. Position 80 lies above the new
    // top and drops to 50.
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(10, 50)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 50);
    // Now the position of 50 lies below the new bottom and rises to 1000.
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE32, 1000, 200000), MAKELONG(10, 50));
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 1000);
    PBRANGE range{};
    // wParam picks the returned limit, TRUE the low and FALSE the high; a record, when given,
    // receives both.
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 1000);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 200000);
    EXPECT_EQ(range.iLow, 1000);
    EXPECT_EQ(range.iHigh, 200000);
}

TEST_F(Progress, SteppingPastTheTopStartsAgainFromTheBottom)
{
    HWND bar = control(PROGRESS_CLASSA, 0, 1);
    SendMessageA(bar, PBM_SETRANGE32, 0, 10);
    EXPECT_EQ(SendMessageA(bar, PBM_SETSTEP, 4, 0), 10);
    std::vector<LRESULT> seen;
    for (int step = 0; step < 4; ++step) {
        SendMessageA(bar, PBM_STEPIT, 0, 0);
        seen.push_back(SendMessageA(bar, PBM_GETPOS, 0, 0));
    }
    // The third step reaches 12, past the top of 10, and comes round to 2.
    EXPECT_EQ(seen, (std::vector<LRESULT>{4, 8, 2, 6}));
}

} // namespace
} // namespace user32_test
