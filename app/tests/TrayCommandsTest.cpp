// The main window's tray menu commands on a machine with the real driver: Unmount All unmounts
// every drive.
#include "MainFrameFixture.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

class TrayCommands : public MainFrameOnAMachine {
protected:
    void SetUp() override
    {
        MainFrameOnAMachine::SetUp();
        container = make_container("tray.qvd", 1, frame_volume_password, 64);
    }
    void command(UINT id) { ::SendMessageA(window, WM_COMMAND, id, 0); }

    std::string container;
};

TEST_F(TrayCommands, UnmountAllUnmountsEveryDrive)
{
    mount(container, "E:\\");
    mount(make_container("second.qvd", 1, frame_volume_password, 64), "H:\\");
    command(ID_TRAY_UNMOUNT_ALL);
    EXPECT_FALSE(mounted("E:\\"));
    EXPECT_FALSE(mounted("H:\\"));
    EXPECT_EQ(app->GetDriverClient().GetMountedDrives(), 0u);
}

} // namespace
} // namespace app::testing
