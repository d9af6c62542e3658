// A second program for the window station tests: one top-level window of a stand-in window
// model, reported to the machine's station. It says "ready N" (N the number its session gives the
// message name "KorvanaProbe"), prints a line for every message posted or sent to its window and
// every show, and runs until its input ends.
//   window_probe MACHINE TITLE AGREE_TO_END(0|1)
#include "win32/KernelPort.h"
#include "win32/user32/StationLink.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Sent this message, the window takes longer than any sender waits.
constexpr UINT unanswered_message = WM_USER + 13;

class ProbeWindow final : public win32::ui::WindowDelivery {
public:
    ProbeWindow(std::string title, bool agree_to_end)
        : window_(win32::ui::make_window_handle(GetCurrentProcessId(), 1)), title_(std::move(title)),
          agree_to_end_(agree_to_end)
    {
    }

    DWORD deliver_posted(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (window != window_)
            return ERROR_INVALID_WINDOW_HANDLE;
        say("posted %x %llx %llx", message, wParam, lParam);
        return ERROR_SUCCESS;
    }

    DWORD deliver_sent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, LRESULT &result) override
    {
        if (window != window_)
            return ERROR_INVALID_WINDOW_HANDLE;
        say("sent %x %llx %llx", message, wParam, lParam);
        if (message == unanswered_message) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout) * 2);
            return ERROR_TIMEOUT;
        }
        result = message == WM_QUERYENDSESSION ? (agree_to_end_ ? TRUE : FALSE) : static_cast<LRESULT>(message + 1);
        return ERROR_SUCCESS;
    }

    DWORD show(HWND window, int command, BOOL &was_visible) override
    {
        if (window != window_)
            return ERROR_INVALID_WINDOW_HANDLE;
        std::lock_guard guard(lock_);
        was_visible = visible_;
        visible_ = command != SW_HIDE;
        say("shown %d", command);
        return ERROR_SUCCESS;
    }

    DWORD text_of(HWND window, std::string &title) override
    {
        if (window != window_)
            return ERROR_INVALID_WINDOW_HANDLE;
        title = title_;
        return ERROR_SUCCESS;
    }

    std::vector<win32::ui::TopLevelWindow> top_level_windows() override
    {
        return {{window_, GetCurrentThreadId(), "KorvanaProbeClass", title_, false}};
    }

private:
    template <typename... Values>
    static void say(const char *format, Values... values)
    {
        std::printf(format, static_cast<unsigned long long>(values)...);
        std::printf("\n");
        std::fflush(stdout);
    }

    HWND window_;
    std::string title_;
    bool agree_to_end_;
    std::mutex lock_;
    bool visible_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    ProbeWindow window(argv[2], std::atoi(argv[3]) != 0);
    // The model is there before the machine is reached, as the station expects of a program.
    win32::ui::set_window_delivery(&window);
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    std::printf("ready %u\n", RegisterWindowMessageA("KorvanaProbe"));
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    win32::install_kernel_port(nullptr);
    win32::ui::set_window_delivery(nullptr);
    return 0;
}
