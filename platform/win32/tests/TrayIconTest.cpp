/*
 * Starts tray probes as separate programs on a temporary machine and checks what the machine's
 * station knows of their icons. The fixture connects this process to the same station, so a test
 * can list icons and click them directly, while commands and answers pass through each probe's
 * input and output. A probe's lines must be read in the order it prints them, since an unread one
 * would be taken for the next answer. Some tests add icons from this process instead, and the last
 * one checks only how click messages are built.
 */
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "host/windows/TrayClicks.h"
#include "win32/KernelPort.h"

#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::testing::Subprocess;

constexpr const char *heard_prefix = "heard ";

// A machine whose station this process reaches, and tray probes started on it.
class TrayIcons : public ::testing::Test {
protected:
    // A constructor cannot end a test, so a failed connection just leaves station null. Tests that
    // need the station therefore assert it first.
    TrayIcons()
    {
        auto port = win32::connect_remote_port(machine.layout().root);
        if (port.ok()) {
            win32::install_kernel_port(port.value());
            station = port.value()->windows();
        }
    }
    // This runs before the members are destroyed, so the port is uninstalled while the machine
    // still exists.
    ~TrayIcons() override { win32::install_kernel_port(nullptr); }

    // The probe prints "ready" only after its icon was added, so the icon can be looked up as soon
    // as this returns.
    std::unique_ptr<Subprocess> start_probe(int id, const std::string &tip)
    {
        auto probe = std::make_unique<Subprocess>(
            std::vector<std::string>{KORVANA_TRAY_PROBE, machine.layout().root.string(), std::to_string(id), tip});
        EXPECT_EQ(probe->read_line(), "ready");
        return probe;
    }

    std::vector<host::TrayIcon> icons()
    {
        auto listed = station->tray_icons();
        EXPECT_TRUE(listed.ok());
        return listed ? listed.value() : std::vector<host::TrayIcon>{};
    }

    // The pointer leads into listed_, which the next call replaces. Finish with one icon before
    // asking for another, or copy what is needed.
    const host::TrayIcon *icon(std::uint32_t id)
    {
        listed_ = icons();
        for (const host::TrayIcon &each : listed_)
            if (each.id == id)
                return &each;
        return nullptr;
    }

    // The station drops a process's icons once it has seen the process go, a little after it went.
    bool wait_until_no_icon(std::uint32_t id)
    {
        // Up to 500 tries 10 ms apart give the station at least five seconds.
        for (int tries = 0; tries < 500 && icon(id); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return icon(id) == nullptr;
    }

    // The line a probe prints for one callback: heard(WM_LBUTTONDOWN) is "heard 7 513", the id
    // from wParam and the event from lParam.
    static std::string heard(UINT event, UINT id = 7) { return heard_prefix + std::to_string(id) + " " + std::to_string(event); }

    host::testing::TemporaryMachine machine;
    host::RemoteWindowStation *station = nullptr;

private:
    // Keeps the last listing alive for the pointer that icon() returned.
    std::vector<host::TrayIcon> listed_;
};

TEST_F(TrayIcons, IconsOfTwoProgramsAreListedWithTheirProcessWindowAndTip)
{
    ASSERT_NE(station, nullptr);
    auto first = start_probe(7, "Korvana");
    auto second = start_probe(8, "Other program");
    const host::TrayIcon *seven = icon(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->process, static_cast<std::uint32_t>(first->pid()));
    EXPECT_EQ(seven->tip, "Korvana");
    EXPECT_NE(seven->icon, 0u);
    // The upper 32 bits of a window handle carry the number of the process that owns the window.
    EXPECT_EQ(seven->window >> 32, static_cast<std::uint64_t>(first->pid())) << "the probe's own window";
    const host::TrayIcon *eight = icon(8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->process, static_cast<std::uint32_t>(second->pid()));
    EXPECT_EQ(icons().size(), 2u);
}

TEST_F(TrayIcons, TipIsModifiedAndTheIconDeleted)
{
    ASSERT_NE(station, nullptr);
    auto probe = start_probe(7, "Korvana");
    probe->write_line("tip Korvana - 2 volumes mounted");
    // The probe answers after its call has returned, so reading this line first makes the listing
    // below show the new tip.
    ASSERT_EQ(probe->read_line(), "changed");
    ASSERT_NE(icon(7), nullptr);
    EXPECT_EQ(icon(7)->tip, "Korvana - 2 volumes mounted");
    probe->write_line("delete");
    ASSERT_EQ(probe->read_line(), "deleted");
    EXPECT_EQ(icon(7), nullptr);
    // The icon is already gone, so the second delete fails in the probe and is reported as such.
    probe->write_line("delete");
    EXPECT_EQ(probe->read_line(), "not deleted");
}

TEST_F(TrayIcons, ClicksThroughTheStationReachTheWindowAsWindowsTellsThem)
{
    ASSERT_NE(station, nullptr);
    auto probe = start_probe(7, "Korvana");
    const host::TrayIcon *seven = icon(7);
    ASSERT_NE(seven, nullptr);
    ASSERT_EQ(station->tray_click(seven->window, 7, host::TrayAction::click), ERROR_SUCCESS);
    EXPECT_EQ(probe->read_line(), heard(WM_LBUTTONDOWN));
    EXPECT_EQ(probe->read_line(), heard(WM_LBUTTONUP));
    ASSERT_EQ(station->tray_click(seven->window, 7, host::TrayAction::double_click), ERROR_SUCCESS);
    // The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, and its
    // release follows as usual.
    for (UINT event : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        EXPECT_EQ(probe->read_line(), heard(event));
    // The window is real but has no icon 9. The station returns the error itself and does not go
    // through GetLastError.
    EXPECT_EQ(station->tray_click(seven->window, 9, host::TrayAction::click), ERROR_FILE_NOT_FOUND);
}

TEST_F(TrayIcons, RightClickOpensTheProgramsPopupAndAnItemIsPicked)
{
    ASSERT_NE(station, nullptr);
    auto probe = start_probe(7, "Korvana");
    const host::TrayIcon *seven = icon(7);
    ASSERT_NE(seven, nullptr);
    ASSERT_EQ(station->tray_click(seven->window, 7, host::TrayAction::right_click), ERROR_SUCCESS);
    EXPECT_EQ(probe->read_line(), heard(WM_RBUTTONDOWN));
    EXPECT_EQ(probe->read_line(), heard(WM_RBUTTONUP));
    // The probe opens its menu on WM_RBUTTONUP, so this line comes after both heard lines. The 2
    // is the number of items.
    EXPECT_EQ(probe->read_line(), "popup 2");
    probe->write_line("pick 1");
    // Items count from 0, so item 1 is the second one, whose command is 102.
    EXPECT_EQ(probe->read_line(), "command 102");
}

TEST_F(TrayIcons, IconsGoWithTheirProcess)
{
    ASSERT_NE(station, nullptr);
    auto staying = start_probe(8, "Staying");
    auto leaving = start_probe(7, "Leaving");
    ASSERT_NE(icon(7), nullptr);
    // The probe exits at once without deleting its icon, which leaves the removal to the station.
    leaving->write_line("quit");
    leaving->wait();
    EXPECT_TRUE(wait_until_no_icon(7));
    EXPECT_NE(icon(8), nullptr);
}

TEST_F(TrayIcons, ARecordOfAnUnknownSizeOrAForeignWindowIsRefused)
{
    ASSERT_NE(station, nullptr);
    HWND window = CreateWindowExA(0, "Static", "tray owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    NOTIFYICONDATAA data{};
    data.hWnd = window;
    data.uID = 3;
    data.uFlags = NIF_TIP;
    // No terminator is left in the tip, so the length that is listed shows where the station cut
    // it.
    std::memset(data.szTip, 'x', sizeof data.szTip);
    struct Case {
        DWORD size;
        bool taken;
        std::size_t tip_length;
    };
    // The first form has room for 64 characters of tip and the later ones for 128, each less one
    // for the terminator: 63 and 127. The last two sizes match no form.
    for (const Case &c : {Case{NOTIFYICONDATAA_V1_SIZE, true, 63}, Case{NOTIFYICONDATAA_V2_SIZE, true, 127},
                          Case{NOTIFYICONDATAA_V3_SIZE, true, 127}, Case{sizeof(NOTIFYICONDATAA), true, 127},
                          Case{NOTIFYICONDATAA_V1_SIZE - 1, false, 0}, Case{200, false, 0}}) {
        SCOPED_TRACE(c.size);
        data.cbSize = c.size;
        EXPECT_EQ(Shell_NotifyIconA(NIM_ADD, &data), c.taken ? TRUE : FALSE);
        if (!c.taken) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            continue;
        }
        ASSERT_NE(icon(3), nullptr);
        EXPECT_EQ(icon(3)->tip.size(), c.tip_length) << "the tip is cut to its form's room, terminated or not";
        EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data)) << "an icon is added once";
        // Frees the id again, since the next row adds the same window and id.
        EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    }
    data.cbSize = sizeof data;
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &data)) << "no icon to change";
    // The upper half names process 0x7777 and the lower half its window 1, so the handle does not
    // belong to the caller.
    data.hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7777'0000'0001ull));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(window);
}

TEST_F(TrayIcons, IconsGoWithTheirWindow)
{
    ASSERT_NE(station, nullptr);
    HWND window = CreateWindowExA(0, "Static", "tray owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 4;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    ASSERT_NE(icon(4), nullptr);
    DestroyWindow(window);
    // No waiting is needed here, unlike after a process's end: the icon is gone by the time
    // DestroyWindow returns.
    EXPECT_EQ(icon(4), nullptr);
}

TEST_F(TrayIcons, VersionFourPacksTheEventAndIdIntoLParam)
{
    // This record is filled in by hand and never added to a station, as tray_messages works from
    // its fields alone.
    host::TrayIcon modern;
    modern.id = 7;
    modern.callback_message = WM_APP;
    modern.version = NOTIFYICON_VERSION_4;
    auto messages = host::tray_messages(modern, host::TrayAction::right_click);
    ASSERT_EQ(messages.size(), 3u);
    // The event is in the low word and the id in the high word: WM_CONTEXTMENU is 0x7B, so with id
    // 7 the value is 0x0007007B.
    EXPECT_EQ(messages[2].lparam, static_cast<std::int64_t>(MAKELPARAM(WM_CONTEXTMENU, 7)));
    modern.version = NOTIFYICON_VERSION;
    messages = host::tray_messages(modern, host::TrayAction::click);
    ASSERT_EQ(messages.size(), 3u);
    // Before version 4 lParam holds the event alone, and the id travels in wParam.
    EXPECT_EQ(messages[2].lparam, NIN_SELECT);
    EXPECT_EQ(messages[2].wparam, 7u);
    modern.callback_message = 0;
    EXPECT_TRUE(host::tray_messages(modern, host::TrayAction::click).empty()) << "no callback, nothing heard";
}

} // namespace
