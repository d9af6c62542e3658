// The program's common mount and unmount calls, made as the frame, the creation page and the
// start-up switches make them: through dialog objects that have no window, on any thread.
#include "OnAMachineForTheEngine.h"

#include "app/DlgMountVol.h"
#include "app/DlgUnmountVol.h"
#include "engine/VolumeStore.h"

#include <thread>

namespace app::testing {
namespace {

constexpr const char *password = "correct horse";
constexpr int chain_aes = 1;
constexpr uint64_t volume_sectors = 64;

class MountCallsWithoutAWindow : public engine::testing::OnAMachineWithTheClient {
protected:
    CVolumeStore store;
};

TEST_F(MountCallsWithoutAWindow, MountWithPasswordMountsAndTellsAWrongPassword)
{
    std::string path = make_container("Data/v.qvd", chain_aes, password, volume_sectors);
    CDlgMountVol mounter(client, store);
    DriverQuietFlag = 1;
    EXPECT_FALSE(mounter.MountWithPassword(path.c_str(), "G:\\", "wrong horse"));
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_TRUE(mounter.MountWithPassword(path.c_str(), "G:\\", password));
    DriverQuietFlag = 0;
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_EQ(client.FindVolumeDrive(path.c_str()), 6);
}

TEST_F(MountCallsWithoutAWindow, UnmountEntryWithoutARowUnmountsTheRootItIsGiven)
{
    std::string first = make_container("Data/a.qvd", chain_aes, password, volume_sectors);
    std::string second = make_container("Data/b.qvd", chain_aes, password, volume_sectors);
    ASSERT_TRUE(client.Mount(first.c_str(), "F:\\", password));
    ASSERT_TRUE(client.Mount(second.c_str(), "G:\\", password));
    CDlgUnmountVol unmounter(client);
    EXPECT_TRUE(unmounter.UnmountEntry(-1, "G:\\"));
    EXPECT_EQ(client.GetMountedDrives(), 1u << 5);
    EXPECT_FALSE(unmounter.UnmountEntry(-1, "H:\\"));
    EXPECT_EQ(client.GetMountedDrives(), 1u << 5);
    EXPECT_TRUE(shown_texts().empty());
}

// The creation worker mounts its new volume and Unmount All may run off the UI thread.
TEST_F(MountCallsWithoutAWindow, BothCallsWorkFromAWorkerThread)
{
    std::string path = make_container("Data/w.qvd", chain_aes, password, volume_sectors);
    BOOL mounted = FALSE, unmounted = FALSE;
    DWORD drivesBetween = 0;
    std::thread worker([&] {
        CDlgMountVol mounter(client, store);
        mounted = mounter.MountWithPassword(path.c_str(), "Z:\\", password);
        drivesBetween = client.GetMountedDrives();
        CDlgUnmountVol unmounter(client);
        unmounted = unmounter.UnmountEntry(-1, "Z:\\");
    });
    worker.join();
    EXPECT_TRUE(mounted);
    EXPECT_EQ(drivesBetween, 1u << 25);
    EXPECT_TRUE(unmounted);
    EXPECT_EQ(client.GetMountedDrives(), 0u);
}

} // namespace
} // namespace app::testing
