// The one "automatic operation running" state, and the idle time after which everything is
// unmounted as the option's text gives it.
#include "app/AutomaticOperation.h"
#include "app/Options.h"

#include "OnAMachineForTheDataFiles.h"

#include "engine/RegistryAccess.h"

#include <gtest/gtest.h>

namespace {

// A timer tick or a tray command that arrives while a prompt of an earlier operation waits in
// its own loop finds the state taken and stays out; once the first ends, the next may run.
TEST(AutomaticOperation, ASecondEntryStaysOutUntilTheFirstHasEnded)
{
    EXPECT_FALSE(CAutomaticOperation::IsRunning());
    {
        CAutomaticOperation first;
        ASSERT_TRUE(first.Entered());
        EXPECT_TRUE(CAutomaticOperation::IsRunning());
        {
            CAutomaticOperation nested;
            EXPECT_FALSE(nested.Entered());
        }
        // The refused entry's end does not free the state the first one holds.
        EXPECT_TRUE(CAutomaticOperation::IsRunning());
        CAutomaticOperation another;
        EXPECT_FALSE(another.Entered());
    }
    EXPECT_FALSE(CAutomaticOperation::IsRunning());
    CAutomaticOperation next;
    EXPECT_TRUE(next.Entered());
}

class IdleUnmountOption : public engine::testing::OnAMachineForTheDataFiles {};

// Only the Options dialog's range counts; anything else would unmount on every 30-second tick.
TEST_F(IdleUnmountOption, MinutesOutsideOneToFortyNineMeanFive)
{
    struct Case {
        const char *text; // nullptr: no value at all
        DWORD minutes;
    };
    const Case cases[] = {
        {nullptr, 5}, {"", 5}, {"0", 5}, {"abc", 5}, {"50", 5}, {"-3", 5},
        {"1", 1},     {"7", 7}, {"49", 49}, {"12 minutes", 12},
    };
    for (const Case &c : cases) {
        CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, "Software\\Korvana\\Option", "UnmountTime");
        if (c.text != nullptr) {
            ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, "Software\\Korvana\\Option", "UnmountTime",
                                                     REG_SZ, c.text));
        }
        EXPECT_EQ(IdleUnmountLimit(), c.minutes * 60 * 1000) << (c.text ? c.text : "(missing)");
    }
}

} // namespace
