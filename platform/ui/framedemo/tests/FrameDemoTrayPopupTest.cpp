// The tray icon's menu picked by its item's text, as `machine ui popup` picks it: the menu the
// icon's right-click opened through the station is the one the frame's thread is tracking.
#include "FrameDemoFixture.h"
#include "TemporaryMachine.h"

#include "win32/KernelPort.h"

namespace framedemo_test {
namespace {

class FrameDemoTrayPopup : public FrameDemoTest {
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

    DWORD right_click_icon() const
    {
        return station->tray_click(reinterpret_cast<std::uintptr_t>(main), framedemo::tray_icon_id,
                                   host::TrayAction::right_click);
    }

    host::testing::TemporaryMachine machine;
    host::RemoteWindowStation *station = nullptr;
};

TEST_F(FrameDemoTrayPopup, AnItemOfTheIconsMenuIsPickedByItsText)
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

TEST_F(FrameDemoTrayPopup, NoItemOfAnotherTextIsPickedAndTheMenuStaysOpenForExit)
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
