// The frame demonstration's icon in the notification area, on a machine whose window station
// lists it: a right-click through the station opens the icon's menu, whose Wizard item opens the
// wizard, and the icon goes with the frame.
#include "FrameDemoFixture.h"
#include "TemporaryMachine.h"

#include "win32/KernelPort.h"

namespace framedemo_test {
namespace {

class FrameDemoTray : public FrameDemoTest {
protected:
    void SetUp() override
    {
        FrameDemoTest::SetUp();
        auto port = win32::connect_remote_port(machine.layout().root);
        ASSERT_TRUE(port.ok());
        win32::install_kernel_port(port.value());
        station = port.value()->windows();
        ASSERT_NE(station, nullptr);
    }
    void TearDown() override { win32::install_kernel_port(nullptr); }

    // The station's icons of the frame's window.
    std::vector<host::TrayIcon> icons_of(HWND window)
    {
        std::vector<host::TrayIcon> found;
        auto listed = station->tray_icons();
        EXPECT_TRUE(listed.ok());
        if (listed)
            for (const host::TrayIcon &icon : listed.value())
                if (icon.window == static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)))
                    found.push_back(icon);
        return found;
    }

    DWORD right_click_icon() const
    {
        return station->tray_click(reinterpret_cast<std::uintptr_t>(main), framedemo::tray_icon_id,
                                   host::TrayAction::right_click);
    }

    host::testing::TemporaryMachine machine;
    host::RemoteWindowStation *station = nullptr;
};

TEST_F(FrameDemoTray, TheIconsMenuOpensTheWizardAndTheIconGoesWithTheFrame)
{
    PopupWatch popups;
    HWND shown = nullptr;
    drive([&] {
        shown = main;
        auto icons = icons_of(main);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].tip, "Frame Demo");
        EXPECT_EQ(icons[0].id, framedemo::tray_icon_id);
        ASSERT_EQ(station->tray_click(reinterpret_cast<std::uintptr_t>(main), framedemo::tray_icon_id,
                                      host::TrayAction::right_click),
                  ERROR_SUCCESS);
        // The menu's loop runs the pick; the wizard's own loop follows it on the frame's thread.
        JoinedThread picker([&] { popups.pick(main, 1, driver); });
        HWND sheet = window_titled("Frame Demo Wizard");
        ASSERT_NE(sheet, nullptr) << "the menu's second item opens the wizard";
        ASSERT_TRUE(driver.press(sheet, "Esc"));
        picker.join();
    });
    for (int tries = 0; tries < 500 && !icons_of(shown).empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(icons_of(shown).empty()) << "the frame took its icon away";
}

// The menu picked by its item's text, as `machine ui popup` picks it: the menu the icon's
// right-click opened through the station is the one the frame's thread is tracking.
TEST_F(FrameDemoTray, AnItemOfTheIconsMenuIsPickedByItsText)
{
    drive([&] {
        ASSERT_EQ(right_click_icon(), ERROR_SUCCESS);
        JoinedThread picker([&] { EXPECT_TRUE(driver.pick_popup(main, "Wizard...")); });
        HWND sheet = window_titled("Frame Demo Wizard");
        ASSERT_NE(sheet, nullptr) << "the menu's Wizard item opens the wizard";
        ASSERT_TRUE(driver.press(sheet, "Esc"));
        picker.join();
    });
}

TEST_F(FrameDemoTray, NoItemOfAnotherTextIsPickedAndTheMenuStaysOpenForExit)
{
    drive([&] {
        ASSERT_EQ(right_click_icon(), ERROR_SUCCESS);
        EXPECT_FALSE(driver.pick_popup(main, "Mount All"));
        EXPECT_TRUE(driver.pick_popup(main, "Exit"));
        EXPECT_TRUE(driver.settle(main));
        EXPECT_FALSE(IsWindow(main)) << "Exit closed the frame";
    });
}

} // namespace
} // namespace framedemo_test
