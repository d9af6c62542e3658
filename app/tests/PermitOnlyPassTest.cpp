// "Permit only registered drive" on a machine with the real driver and plugged sticks: an
// unregistered stick that arrives is queued and ejected by the drive-poll pass 5 s later, a
// registered one stays, and a stick pulled before the pass leaves only its own place in the queue.
#include "MainFrameFixture.h"

#include "engine/RegisteredDrives.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

class PermitOnlyPass : public MainFrameOnAMachine {
protected:
    void SetUp() override
    {
        MainFrameOnAMachine::SetUp();
        RegisteredDriveList::SetPermitOnlyRegistered(1);
    }

    // A stick plugged in and the shell's arrival event for it.
    std::string arrive(const std::string &image, DWORD serial)
    {
        std::string root = plug(make_stick(image, serial, {}), true);
        media_event(SHCNE_DRIVEADD, root);
        return root;
    }
    // The stick plugged `index`-th pulled out by its person, and the shell's removal event.
    void pull(size_t index, const std::string &root)
    {
        ASSERT_EQ(kernel().detach_disk(disks[index], false), STATUS_SUCCESS);
        disks.erase(disks.begin() + static_cast<std::ptrdiff_t>(index));
        media_event(SHCNE_DRIVEREMOVED, root);
    }
    static bool present(const std::string &root) { return ::GetDriveTypeA(root.c_str()) != DRIVE_NO_ROOT_DIR; }
    std::vector<std::string> pending() const
    {
        std::vector<std::string> roots;
        for (INT_PTR index = 0; index < app->PendingDrives.GetSize(); ++index)
            roots.push_back(app->PendingDrives[index].GetString());
        return roots;
    }
    bool polling() const { return frame->m_DrivePollTimer != 0; }
};

TEST_F(PermitOnlyPass, AnUnregisteredStickIsEjectedWhenThePollTimerFiresAndARegisteredOneStays)
{
    RegisteredDriveList::Add("Kept", 0x0BADF00D);
    std::string kept = arrive("kept.img", 0x0BADF00D);
    EXPECT_FALSE(polling()) << "a registered stick was queued";
    std::string stranger = arrive("stranger.img", 0x1234ABCD);
    EXPECT_EQ(pending(), std::vector<std::string>{stranger});
    ASSERT_TRUE(polling());

    pass(DRIVE_POLL_PERIOD - 100, 100);
    EXPECT_TRUE(present(stranger)) << "ejected before the poll timer fired";
    pass(100, 100);
    EXPECT_FALSE(present(stranger));
    EXPECT_TRUE(present(kept));

    // The shell tells the program the drive is gone: the queue empties and the polling stops.
    media_event(SHCNE_DRIVEREMOVED, stranger);
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(polling());
    disks.pop_back(); // the ejected stick is attached no more
    unplug_all();
}

TEST_F(PermitOnlyPass, AStickPulledBeforeThePassLeavesTheQueueAndTheOtherPendingStickIsStillEjected)
{
    std::string first = arrive("first.img", 0x11111111);
    std::string second = arrive("second.img", 0x22222222);
    ASSERT_EQ(pending(), (std::vector<std::string>{first, second}));

    pull(1, second);
    EXPECT_EQ(pending(), std::vector<std::string>{first}) << "the removal dropped another drive's entry";
    EXPECT_TRUE(polling());

    pass(DRIVE_POLL_PERIOD, 100);
    EXPECT_FALSE(present(first));
}

} // namespace
} // namespace app::testing
