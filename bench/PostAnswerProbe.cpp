// The other program of the post benchmark: one window of a stand-in window model on the machine,
// and a Unix socket to the benchmark on descriptor 3. A message posted to the window is answered
// by one byte on the socket as it arrives; a byte the benchmark writes is echoed back. It says
// it is ready with one byte once its window is on the machine, and ends when the socket closes.
//   post_answer_probe MACHINE TITLE
#include "win32/KernelPort.h"
#include "win32/user32/StationLink.h"

#include <windows.h>

#include <unistd.h>

namespace {

constexpr int bench_socket = 3;

void answer(char byte)
{
    (void)::write(bench_socket, &byte, 1);
}

class AnsweringWindow final : public win32::ui::WindowDelivery {
public:
    explicit AnsweringWindow(std::string title) : title_(std::move(title)) {}

    DWORD deliver_posted(HWND window, UINT, WPARAM, LPARAM) override
    {
        if (window != window_)
            return ERROR_INVALID_WINDOW_HANDLE;
        answer('p');
        return ERROR_SUCCESS;
    }
    DWORD deliver_sent(HWND, UINT, WPARAM, LPARAM, UINT, LRESULT &) override { return ERROR_INVALID_WINDOW_HANDLE; }
    DWORD show(HWND, int, BOOL &) override { return ERROR_INVALID_WINDOW_HANDLE; }
    DWORD text_of(HWND window, std::string &title) override
    {
        title = title_;
        return window == window_ ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE;
    }
    std::vector<win32::ui::TopLevelWindow> top_level_windows() override
    {
        return {{window_, GetCurrentThreadId(), "KorvanaBenchClass", title_, false}};
    }

private:
    HWND window_ = win32::ui::make_window_handle(GetCurrentProcessId(), 1);
    std::string title_;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    AnsweringWindow window(argv[2]);
    win32::ui::set_window_delivery(&window);
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    answer('r');
    char byte = 0;
    while (::read(bench_socket, &byte, 1) == 1)
        answer(byte);
    win32::install_kernel_port(nullptr);
    win32::ui::set_window_delivery(nullptr);
    return 0;
}
