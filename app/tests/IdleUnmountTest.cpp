// The main frame's idle unmount on a machine with the real driver, on a clock the test moves: a
// mounted container stays mounted until the user has been idle longer than UnmountTime minutes,
// and a tick that comes while another automatic operation runs stays out.
#include "app/AutomaticOperation.h"

#include "MainFrameFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD minute = 60 * 1000;

class IdleUnmount : public app::testing::MainFrameOnAMachine {
protected:
    void SetUp() override
    {
        MainFrameOnAMachine::SetUp();
        ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, "Software\\Korvana\\Option", "UnmountTime",
                                                 REG_SZ, "5"));
        container = make_container("idle.qvd", 1, app::testing::frame_volume_password, 64);
    }

    void mount()
    {
        MainFrameOnAMachine::mount(container, "E:\\");
        // The session's input clock starts at its first reading: the user's last input is now.
        LASTINPUTINFO input = {sizeof input, 0};
        ASSERT_TRUE(GetLastInputInfo(&input));
    }
    bool mounted() { return MainFrameOnAMachine::mounted("E:\\"); }
    // Time passes without input; the frame's timers fire as it passes.
    void idle_for(DWORD milliseconds) { pass(milliseconds, IDLE_UNMOUNT_PERIOD); }

    std::string container;
};

TEST_F(IdleUnmount, UnmountsAllOnceTheUserWasIdleLongerThanTheOptionsMinutes)
{
    mount();
    frame->StartIdleTimer();
    idle_for(4 * minute + 30 * 1000);
    EXPECT_TRUE(mounted());
    idle_for(minute);
    EXPECT_FALSE(mounted());
    EXPECT_EQ(std::string(frame->m_StatusBar.GetPaneText(0).GetString()), "Drive unmounted successfully.");
}

TEST_F(IdleUnmount, ATickWhileAnotherAutomaticOperationRunsStaysOut)
{
    mount();
    frame->StartIdleTimer();
    {
        // As a Mount All whose password prompt is still open would hold it.
        CAutomaticOperation prompting;
        ASSERT_TRUE(prompting.Entered());
        idle_for(10 * minute);
        EXPECT_TRUE(mounted());
    }
    idle_for(IDLE_UNMOUNT_PERIOD);
    EXPECT_FALSE(mounted());
}

} // namespace
