// Animation controls on the test clock: clips opened from the program's resources, played
// over a range a number of times or for ever, stopped, and what is refused. The frames'
// pixels are looked at under the Qt backing, where device contexts draw (ui/qt/tests).
#include "ControlFixture.h"

#include "win32/Clock.h"

#include <commctrl.h>

namespace user32_test {
namespace {

constexpr int sweep_clip = 1; // four frames, 100 ms each, 20 x 8
constexpr int broken_clip = 3;

class AnimateTest : public ControlTest {
protected:
    static constexpr int animation_id = 30;

    void SetUp() override
    {
        win32::set_clock(&clock_);
        ControlTest::SetUp();
    }

    void TearDown() override
    {
        ControlTest::TearDown();
        win32::set_clock(nullptr);
    }

    HWND animation(DWORD style = 0)
    {
        return CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | style, 5, 5, 100, 60, parent(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(animation_id)), nullptr, nullptr);
    }

    static BOOL open(HWND control, int clip)
    {
        return Animate_Open(control, MAKEINTRESOURCEA(clip));
    }

    // A timer due many times over fires once per look at the queue, as on Windows, so the
    // clock moves in steps shorter than a frame.
    void wait(DWORD milliseconds)
    {
        constexpr DWORD step = 10;
        for (DWORD passed = 0; passed < milliseconds; passed += step) {
            clock_.advance(std::min(step, milliseconds - passed));
            pump();
        }
    }

    static bool playing(HWND control) { return SendMessageA(control, ACM_ISPLAYING, 0, 0) != 0; }

    static SIZE size_of(HWND control)
    {
        RECT rect{};
        GetWindowRect(control, &rect);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

private:
    win32::TestClock clock_{50'000};
};

TEST_F(AnimateTest, OpeningTakesTheClipsSizeOrRefusesWhatIsNoClip)
{
    HWND sized = animation();
    EXPECT_TRUE(open(sized, sweep_clip));
    EXPECT_EQ(size_of(sized).cx, 20);
    EXPECT_EQ(size_of(sized).cy, 8);
    HWND centred = animation(ACS_CENTER);
    EXPECT_TRUE(open(centred, sweep_clip));
    EXPECT_EQ(size_of(centred).cx, 100); // a centred clip leaves the control as it is

    EXPECT_FALSE(open(sized, broken_clip));
    EXPECT_FALSE(Animate_Play(sized, 0, -1, 1)); // the failed open closed the clip before
    EXPECT_FALSE(open(sized, 99));
    EXPECT_TRUE(Animate_Close(sized));
    EXPECT_TRUE(notifications().empty());
}

TEST_F(AnimateTest, PlayRunsItsRepeatsOnTheClockAndTellsStartAndStop)
{
    HWND control = animation();
    open(control, sweep_clip);
    ASSERT_TRUE(Animate_Play(control, 0, -1, 2));
    EXPECT_EQ(notifications(), (Notifications{{animation_id, ACN_START}}));
    EXPECT_TRUE(playing(control));
    // Two passes over four frames of 100 ms: the last frame is shown until 800 ms.
    wait(799);
    EXPECT_TRUE(playing(control));
    wait(1);
    EXPECT_FALSE(playing(control));
    EXPECT_EQ(notifications(), (Notifications{{animation_id, ACN_START}, {animation_id, ACN_STOP}}));
    wait(1000);
    EXPECT_EQ(notifications().size(), 2u);
}

TEST_F(AnimateTest, StopEndsAPlayForEverAndTellsItOnce)
{
    HWND control = animation();
    open(control, sweep_clip);
    Animate_Play(control, 1, 2, -1);
    wait(60'000);
    EXPECT_TRUE(playing(control));
    EXPECT_TRUE(Animate_Stop(control));
    EXPECT_TRUE(Animate_Stop(control));
    EXPECT_FALSE(playing(control));
    EXPECT_EQ(notifications(), (Notifications{{animation_id, ACN_START}, {animation_id, ACN_STOP}}));
}

TEST_F(AnimateTest, AutoplayStartsAsTheClipOpensAndClosingStopsIt)
{
    HWND control = animation(ACS_AUTOPLAY);
    ASSERT_TRUE(open(control, sweep_clip));
    EXPECT_TRUE(playing(control));
    wait(1000);
    EXPECT_TRUE(playing(control));
    Animate_Close(control);
    EXPECT_FALSE(playing(control));
    EXPECT_EQ(notifications(), (Notifications{{animation_id, ACN_START}, {animation_id, ACN_STOP}}));
}

TEST_F(AnimateTest, BadRangesAndRepeatsAreRefusedAndASeekPlaysNothing)
{
    HWND control = animation();
    EXPECT_FALSE(Animate_Play(control, 0, -1, 1)); // no clip yet
    open(control, sweep_clip);
    struct Case {
        int from, to, repeat;
    } refused[] = {{2, 1, 1}, {0, 4, 1}, {4, 4, 1}, {0, 3, 0}, {0, 3, -2}};
    for (const Case &one : refused)
        EXPECT_FALSE(Animate_Play(control, one.from, one.to, one.repeat)) << one.from << " " << one.to << " " << one.repeat;
    EXPECT_TRUE(Animate_Seek(control, 2));
    EXPECT_FALSE(playing(control));
    EXPECT_TRUE(notifications().empty());
}

} // namespace
} // namespace user32_test
