// The notification area under the offscreen plugin, which has no system tray: Qt shows nothing,
// and the window station's list is still the notification area, clicked through the station.
#include "BackedWindowFixture.h"
#include "TrayIconData.h"
#include "TemporaryMachine.h"

#include "ui/qt/TrayIcons.h"
#include "win32/KernelPort.h"
#include "win32/shell32/TrayBacking.h"

#include <QSystemTrayIcon>

#include <chrono>

namespace ui_qt_test {
namespace {

constexpr UINT icon_message = WM_APP + 7;
constexpr UINT icon_id = 5;

class TrayWithoutDesktop : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        auto port = win32::connect_remote_port(machine.layout().root);
        ASSERT_TRUE(port.ok());
        win32::install_kernel_port(port.value());
        station = port.value()->windows();
        ASSERT_NE(station, nullptr);
        window = top(WS_POPUP);
        NOTIFYICONDATAA data = tray_icon_data(window, icon_id, icon_message);
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
        pump();
    }

    void TearDown() override
    {
        BackedWindowTest::TearDown();
        win32::install_kernel_port(nullptr);
    }

    // What the window heard of its icon, once it has heard `count` messages or a while has passed.
    std::vector<LPARAM> icon_events(std::size_t count)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<LPARAM> events;
        while (std::chrono::steady_clock::now() < until) {
            pump();
            events.clear();
            for (const Heard &one : heard_of(window, {icon_message}))
                events.push_back(one.lparam);
            if (events.size() >= count)
                break;
        }
        return events;
    }

    host::testing::TemporaryMachine machine;
    host::RemoteWindowStation *station = nullptr;
    HWND window = nullptr;
};

TEST_F(TrayWithoutDesktop, QtShowsNothingAndTheStationListsTheIcon)
{
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(ui::qt::shown_tray_icons(), 0u);
    auto icons = station->tray_icons();
    ASSERT_TRUE(icons.ok());
    ASSERT_EQ(icons.value().size(), 1u);
    EXPECT_EQ(icons.value()[0].tip, "Korvana");
    EXPECT_EQ(icons.value()[0].window, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)));
}

TEST_F(TrayWithoutDesktop, AClickThroughTheStationReachesTheWindow)
{
    ASSERT_EQ(station->tray_click(reinterpret_cast<std::uintptr_t>(window), icon_id, host::TrayAction::click),
              ERROR_SUCCESS);
    EXPECT_EQ(icon_events(2), (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(heard_of(window, {icon_message}).front().wparam, icon_id);
}

// What the desktop's tray hands back when a person right-clicks the icon.
TEST_F(TrayWithoutDesktop, TheTraysOwnClickReachesTheWindowUntilItGoes)
{
    EXPECT_TRUE(win32::shell::act_on_tray_icon(window, icon_id, host::TrayAction::right_click));
    EXPECT_EQ(icon_events(2), (std::vector<LPARAM>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    DestroyWindow(window);
    EXPECT_FALSE(win32::shell::act_on_tray_icon(window, icon_id, host::TrayAction::click));
    auto icons = station->tray_icons();
    ASSERT_TRUE(icons.ok());
    EXPECT_TRUE(icons.value().empty()) << "the icon went with its window";
}

} // namespace
} // namespace ui_qt_test
