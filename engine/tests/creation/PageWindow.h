// The creation page as the engine sees it: a window of its own thread that hands every message
// posted to it to the test, in the order posted, until the page goes.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class PageWindow {
public:
    using Receiver = std::function<void(UINT message, WPARAM wparam, LPARAM lparam)>;

    explicit PageWindow(Receiver receiver) : receiver_(std::move(receiver))
    {
        std::unique_lock guard(lock_);
        thread_ = std::thread([this] { run(); });
        made_.wait(guard, [this] { return handle_ != nullptr; });
    }

    ~PageWindow()
    {
        PostMessageA(handle_, WM_CLOSE, 0, 0);
        thread_.join();
    }

    HWND handle() const { return handle_; }

    void receive_with(Receiver receiver)
    {
        std::lock_guard guard(lock_);
        receiver_ = std::move(receiver);
    }

    // Returns once the page has received everything posted to it before the call.
    void drain()
    {
        std::unique_lock guard(lock_);
        unsigned long long mark = ++marks_posted_;
        PostMessageA(handle_, drain_mark, static_cast<WPARAM>(mark), 0);
        made_.wait(guard, [&] { return marks_seen_ >= mark; });
    }

private:
    static constexpr UINT drain_mark = WM_APP + 0x3FFF;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto *page = reinterpret_cast<PageWindow *>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_DESTROY)
            PostQuitMessage(0);
        if (page && message >= WM_USER && message != drain_mark)
            page->receive(message, wparam, lparam);
        if (page && message == drain_mark)
            page->mark_seen(wparam);
        return DefWindowProcA(window, message, wparam, lparam);
    }

    void receive(UINT message, WPARAM wparam, LPARAM lparam)
    {
        std::lock_guard guard(lock_);
        receiver_(message, wparam, lparam);
    }

    void mark_seen(WPARAM mark)
    {
        {
            std::lock_guard guard(lock_);
            marks_seen_ = mark;
        }
        made_.notify_all();
    }

    void run()
    {
        static ATOM registered = [] {
            WNDCLASSA page_class{};
            page_class.lpfnWndProc = &PageWindow::procedure;
            page_class.lpszClassName = "KorvanaTestCreationPage";
            return RegisterClassA(&page_class);
        }();
        (void)registered;
        HWND window = CreateWindowExA(0, "KorvanaTestCreationPage", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            std::lock_guard guard(lock_);
            handle_ = window;
        }
        made_.notify_all();
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
    }

    std::mutex lock_;
    std::condition_variable made_;
    Receiver receiver_;                    // guarded by lock_
    HWND handle_ = nullptr;                // guarded by lock_ until made
    unsigned long long marks_posted_ = 0;  // guarded by lock_
    unsigned long long marks_seen_ = 0;    // guarded by lock_
    std::thread thread_;
};
