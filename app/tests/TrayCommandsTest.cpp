// The main window's tray menu commands on a machine with the real driver: Unmount All unmounts
// every drive; Mount All asks for each saved volume's password and mounts it at the lowest free
// letter.
#include "MainFrameFixture.h"

#include "app/TrayIcon.h"
#include "ui/driver/Driver.h"
#include "win32/shell32/TrayBacking.h"

#include <gtest/gtest.h>

#include <thread>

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
    static Step answer_prompt(const char *password)
    {
        return [password](HWND prompt) {
            ::SetDlgItemTextA(prompt, IDC_TYPED_PASSWORD, password);
            // Clicked after the step, in the prompt's own loop, so the next prompt meets the
            // person's next step.
            ::PostMessageA(::GetDlgItem(prompt, IDOK), BM_CLICK, 0, 0);
        };
    }
    int drive_of(const std::string &path) { return app->GetDriverClient().FindVolumeDrive(path.c_str()); }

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

// Picked as a person picks it: a right click on the tray icon, then the item of the menu it opens.
TEST_F(TrayCommands, MountAllAsksForEachSavedVolumeAndMountsItAtTheLowestFreeLetter)
{
    // The person answers the prompts on the machine's own timers.
    win32::set_clock(nullptr);
    std::string second = make_container("second.qvd", 1, frame_volume_password, 64);
    ASSERT_TRUE(app->GetVolumeStore().Add(container.c_str(), NULL, 0));
    ASSERT_TRUE(app->GetVolumeStore().Add(second.c_str(), NULL, 0));
    set_option("ShowTrayIcon", 1);
    ASSERT_TRUE(frame->UpdateTrayIcon());

    person_does({answer_prompt(frame_volume_password), answer_prompt(frame_volume_password)});
    // The menu keeps this thread in its loop: the pick comes from beside it.
    bool picked = false;
    std::thread picker([&] { picked = ui::driver::Driver().pick_popup(window, "Mount All "); });
    EXPECT_TRUE(win32::shell::act_on_tray_icon(frame->m_pTrayIcon->m_hWnd, IDR_TRAY_MENU, host::TrayAction::right_click));
    pump();
    picker.join();
    EXPECT_TRUE(picked);
    EXPECT_EQ(drive_of(container), 'E' - 'A');
    EXPECT_EQ(drive_of(second), 'F' - 'A');
    EXPECT_TRUE(shown_texts().empty());
}

} // namespace
} // namespace app::testing
