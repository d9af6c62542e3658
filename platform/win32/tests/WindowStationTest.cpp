/*
 * Runs probe programs with one window each on a temporary machine and checks that this process can
 * find, message, show and log off windows it does not own. A typical test starts a probe, finds
 * its window by title, acts on it through the ordinary window calls and compares the line the
 * probe prints. Those lines come in the order of the deliveries, so none may be skipped before a
 * later one is read. Other tests check what the calls return once a window or its process is gone.
 */
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "win32/KernelPort.h"
#include "win32/user32/StationLink.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::testing::Subprocess;

// Has to match the constant of the same name in WindowProbe.cpp. On this message the probe sleeps
// for twice the timeout it is handed.
constexpr UINT unanswered_message = WM_USER + 13;

// A machine whose host this process is connected to, and a second program with one window on it.
class WindowStation : public ::testing::Test {
protected:
    WindowStation()
    {
        auto port = win32::connect_remote_port(machine.layout().root);
        if (port.ok())
            win32::install_kernel_port(port.value());
    }
    // This runs before the members are destroyed, so the port goes while the machine is still
    // there.
    ~WindowStation() override { win32::install_kernel_port(nullptr); }

    // A probe program with a window of this title; its "ready" line read.
    std::unique_ptr<Subprocess> start_probe(const std::string &title, bool agree_to_end = true)
    {
        auto probe = std::make_unique<Subprocess>(std::vector<std::string>{
            KORVANA_WINDOW_PROBE, machine.layout().root.string(), title, agree_to_end ? "1" : "0"});
        // The probe sets up its window before it connects and prints this line afterwards, so the
        // window can be found once this returns. Each new probe overwrites the line.
        ready_line = probe->read_line();
        return probe;
    }

    static std::string title_of(HWND window)
    {
        // The zeroed buffer makes the title empty if the call fails. Titles of more than 63
        // characters would be cut.
        char title[64] = {};
        GetWindowTextA(window, title, sizeof(title));
        return title;
    }

    // The directory changes when the host has seen a process go, which is a little after it went.
    static bool wait_until_gone(HWND window)
    {
        // Looks up to 500 times with 10 ms between, at least five seconds in all, and a null
        // window counts as gone at once.
        for (int tries = 0; tries < 500 && IsWindow(window); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !IsWindow(window);
    }

    host::testing::TemporaryMachine machine;
    std::string ready_line;
};

TEST_F(WindowStation, AnotherProgramsWindowIsFoundByTitleAndClass)
{
    auto probe = start_probe("Probe Window");
    ASSERT_EQ(ready_line.rfind("ready ", 0), 0u) << ready_line;
    HWND found = FindWindowA(nullptr, "Probe Window");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(win32::ui::process_of_window(found), static_cast<DWORD>(probe->pid()));
    // Class names match whatever their case, while the title has to match exactly, as the
    // lower-case lookup below shows.
    EXPECT_EQ(FindWindowA("koRVANAprobeclass", nullptr), found);
    EXPECT_EQ(FindWindowA("KorvanaProbeClass", "Probe Window"), found);
    // With neither name given, any top-level window matches, and the probe's is the only one on
    // this machine.
    EXPECT_EQ(FindWindowA(nullptr, nullptr), found);
    EXPECT_EQ(FindWindowA(nullptr, "probe window"), nullptr);
    EXPECT_EQ(FindWindowA("OtherClass", "Probe Window"), nullptr);
    EXPECT_TRUE(IsWindow(found));
    EXPECT_EQ(title_of(found), "Probe Window");
}

TEST_F(WindowStation, EnumerationListsTheNewestFirstAndStopsWhenTold)
{
    auto first = start_probe("First");
    auto second = start_probe("Second");
    std::vector<std::string> titles;
    // EnumWindows takes a plain function pointer, so the lambda captures nothing and the vector's
    // address travels in the LPARAM.
    auto collect = [](HWND window, LPARAM into) -> BOOL {
        reinterpret_cast<std::vector<std::string> *>(into)->push_back(title_of(window));
        return TRUE;
    };
    ASSERT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&titles)));
    EXPECT_EQ(titles, (std::vector<std::string>{"Second", "First"}));
    int visited = 0;
    auto stop_at_once = [](HWND, LPARAM count) -> BOOL {
        ++*reinterpret_cast<int *>(count);
        return FALSE;
    };
    // EnumWindows itself returns FALSE when the callback stops it, so this is the expected result
    // and not an error.
    EXPECT_FALSE(EnumWindows(stop_at_once, reinterpret_cast<LPARAM>(&visited)));
    EXPECT_EQ(visited, 1);
}

TEST_F(WindowStation, PostsAndShowsReachTheOwningProgram)
{
    auto probe = start_probe("Target");
    HWND target = FindWindowA(nullptr, "Target");
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(PostMessageA(target, WM_USER + 1, 0x1234, -2));
    // The probe prints in hexadecimal: WM_USER + 1 is 401, and -2 widened to 64 bits is
    // fffffffffffffffe.
    EXPECT_EQ(probe->read_line(), "posted 401 1234 fffffffffffffffe");
    // ShowWindow tells whether the window was visible before. The probe starts hidden, so the
    // first call gives FALSE and the hiding after it TRUE.
    EXPECT_FALSE(ShowWindow(target, SW_SHOW));
    EXPECT_EQ(probe->read_line(), "shown 5");
    EXPECT_TRUE(ShowWindow(target, SW_HIDE));
    EXPECT_EQ(probe->read_line(), "shown 0");
}

TEST_F(WindowStation, SendingWaitsForTheAnswerOrTheTimeout)
{
    auto probe = start_probe("Target");
    HWND target = FindWindowA(nullptr, "Target");
    ASSERT_NE(target, nullptr);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(target, WM_USER + 2, 7, 8, SMTO_NORMAL, 2000, &answer));
    // The probe answers an ordinary message with its number plus one, so 0x402 brings back 0x403.
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(WM_USER + 3));
    EXPECT_EQ(probe->read_line(), "sent 402 7 8");

    auto started = std::chrono::steady_clock::now();
    SetLastError(0);
    // The probe is still asleep when the sender's 200 ms are over, so the call has to give up by
    // itself.
    EXPECT_FALSE(SendMessageTimeoutA(target, unanswered_message, 0, 0, SMTO_NORMAL, 200, &answer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // Only a lower bound is checked, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
}

TEST_F(WindowStation, RegisteredMessagesAgreeAcrossProgramsWhateverTheCase)
{
    auto probe = start_probe("Target");
    UINT here = RegisterWindowMessageA("kORVANApROBE");
    // Registered messages are numbered from 0xC000 to 0xFFFF, apart from WM_USER and WM_APP
    // messages.
    EXPECT_GE(here, 0xC000u);
    EXPECT_LE(here, 0xFFFFu);
    // The probe registered "KorvanaProbe" in its own process, so equal numbers show that both
    // programs share one table of names that ignores case.
    EXPECT_EQ(ready_line, "ready " + std::to_string(here));
    UINT other = RegisterWindowMessageA("Another name");
    EXPECT_NE(other, here);
    EXPECT_EQ(RegisterWindowMessageA("ANOTHER NAME"), other);
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// What `machine logoff` asks of the station.
TEST_F(WindowStation, LoggingOffAsksEveryWindowAndNamesTheRefuser)
{
    auto agreeing = start_probe("Agrees", true);
    auto refusing = start_probe("Refuses", false);
    // The result lists the windows that refused, so an empty list means that the session may end.
    auto refused = win32::kernel_port()->windows()->log_off();
    ASSERT_TRUE(refused.ok()) << refused.error();
    ASSERT_EQ(refused.value().size(), 1u);
    EXPECT_EQ(refused.value()[0].title, "Refuses");
    EXPECT_EQ(refused.value()[0].process, static_cast<std::uint32_t>(refusing->pid()));
    for (Subprocess *probe : {agreeing.get(), refusing.get()}) {
        // 11 is WM_QUERYENDSESSION in hexadecimal, and 80000000 in lParam marks a logoff. The 16
        // that follows is WM_ENDSESSION, with wParam 0 because one window refused.
        EXPECT_EQ(probe->read_line(), "sent 11 0 80000000");
        // The session goes on, and every window is told so.
        EXPECT_EQ(probe->read_line(), "sent 16 0 80000000");
    }
    refusing->kill_now();
    refusing->wait();
    // The station must have dropped the dead program's window before the second logoff asks again.
    // If it is already gone, FindWindowA gives null and the wait ends at once.
    ASSERT_TRUE(wait_until_gone(FindWindowA(nullptr, "Refuses")));
    refused = win32::kernel_port()->windows()->log_off();
    ASSERT_TRUE(refused.ok());
    EXPECT_TRUE(refused.value().empty());
    EXPECT_EQ(agreeing->read_line(), "sent 11 0 80000000");
    // Nobody refuses this time, so wParam is 1: the session really ends.
    EXPECT_EQ(agreeing->read_line(), "sent 16 1 80000000");
}

TEST_F(WindowStation, AProgramsWindowsLeaveWithIt)
{
    auto probe = start_probe("Short-lived");
    HWND window = FindWindowA(nullptr, "Short-lived");
    ASSERT_NE(window, nullptr);
    // Killed, the program has no chance to report its window's end, so the removal must come from
    // the host noticing that the process is gone.
    probe->kill_now();
    probe->wait();
    EXPECT_TRUE(wait_until_gone(window));
    EXPECT_EQ(FindWindowA(nullptr, "Short-lived"), nullptr);
}

TEST_F(WindowStation, ForeignAndDeadHandlesAreRefused)
{
    // Stays alive through the test, so that the second handle below pairs a running process with a
    // window it does not have.
    auto probe = start_probe("Target");
    HWND live = FindWindowA(nullptr, "Target");
    ASSERT_NE(live, nullptr);
    const HWND bad[] = {
        nullptr,
        win32::ui::make_window_handle(static_cast<DWORD>(probe->pid()), 99), // a window that program never made
        win32::ui::make_window_handle(0x7ffffff0, 1),                        // a process that is not there
        win32::ui::make_window_handle(GetCurrentProcessId(), 0xfffffff0),    // ours, a window this program never made
    };
    for (HWND window : bad) {
        // A post to no window at all is a post to the calling thread, as on Windows.
        if (window != nullptr) {
            SetLastError(0);
            EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0)) << window;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << window;
        }
        // Cleared before each call, as they all set the same error and an earlier one could
        // otherwise stand in for a missing one.
        SetLastError(0);
        EXPECT_FALSE(SendMessageTimeoutA(window, WM_USER, 0, 0, SMTO_NORMAL, 100, nullptr)) << window;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << window;
        SetLastError(0);
        EXPECT_FALSE(ShowWindow(window, SW_SHOW)) << window;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << window;
        EXPECT_FALSE(IsWindow(window)) << window;
        char title[8] = "x";
        SetLastError(0);
        EXPECT_EQ(GetWindowTextA(window, title, sizeof(title)), 0) << window;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << window;
    }
}

} // namespace
