// The notification area on a desktop that has a tray: an X server of its own (Xvfb) with trayer
// as the tray, the program's icon shown in it and clicked there with xdotool as a person clicks,
// the click reaching the icon's window.
#include "BackedWindowFixture.h"
#include "TrayIconData.h"
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "ui/qt/TrayIcons.h"
#include "win32/KernelPort.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace ui_qt_test {
namespace {

using host::testing::Subprocess;

constexpr UINT icon_message = WM_APP + 9;
constexpr UINT icon_id = 3;

// The display is the X server's own choice, told on its output; the tray docks on it.
class DesktopTray : public BackedWindowTest {
protected:
    void SetUp() override
    {
        server = std::make_unique<Subprocess>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        // Appended rather than concatenated: GCC 12's optimised build misreads the operator+ copy.
        display = ":";
        display.append(server->read_line());
        ASSERT_NE(display, ":");
        tray = std::make_unique<Subprocess>(std::vector<std::string>{
            "/usr/bin/env", "DISPLAY=" + display, "/usr/bin/trayer", "--edge", "top", "--align", "right",
            "--widthtype", "pixel", "--width", "100", "--heighttype", "pixel", "--height", "24"});
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        BackedWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        auto port = win32::connect_remote_port(machine.layout().root);
        ASSERT_TRUE(port.ok());
        win32::install_kernel_port(port.value());
    }

    void TearDown() override
    {
        BackedWindowTest::TearDown();
        win32::install_kernel_port(nullptr);
    }

static bool wait_for(const std::function<bool()> &done, std::chrono::milliseconds longest = std::chrono::seconds(10))
    {
        auto until = std::chrono::steady_clock::now() + longest;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            pump();
            QThread::msleep(10);
        }
        return true;
    }

    int xdotool(const std::string &arguments)
    {
        return std::system(("DISPLAY=" + display + " /usr/bin/xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }

    host::testing::TemporaryMachine machine;
    std::unique_ptr<Subprocess> server;
    std::unique_ptr<Subprocess> tray;
    std::string display;
};

TEST_F(DesktopTray, TheIconIsShownInTheTrayAndAClickOnItReachesItsWindow)
{
    ASSERT_TRUE(wait_for([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "trayer docks";
    HWND window = top(WS_POPUP);
    NOTIFYICONDATAA data = tray_icon_data(window, icon_id, icon_message);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_EQ(ui::qt::shown_tray_icons(), 1u);
    QRect where;
    ASSERT_TRUE(wait_for([&] {
        where = ui::qt::tray_icon_geometry(window, icon_id);
        // Until the tray has docked it, the icon stands at the screen's corner; the tray is at the right.
        return where.width() > 0 && where.x() > 0;
    })) << "the icon docks in the tray";
    ASSERT_EQ(xdotool("mousemove " + std::to_string(where.center().x()) + " " + std::to_string(where.center().y()) +
                      " click 1"),
              0);
    ASSERT_TRUE(wait_for([&] { return heard_of(window, {icon_message}).size() >= 2; }));
    auto heard = heard_of(window, {icon_message});
    EXPECT_EQ(heard[0].lparam, WM_LBUTTONDOWN);
    EXPECT_EQ(heard[1].lparam, WM_LBUTTONUP);
    EXPECT_EQ(heard[0].wparam, icon_id);

    data.uFlags = 0;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_TRUE(wait_for([] { return ui::qt::shown_tray_icons() == 0; }));
}

} // namespace
} // namespace ui_qt_test
