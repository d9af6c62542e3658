// The window model's side of the station link: what other processes post, send and ask of
// this process's windows, delivered as if it came from a thread of this process.
#include "win32/user32/StationDelivery.h"

#include "win32/user32/Delivery.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/WindowModel.h"

namespace win32::ui {
namespace {

class ModelDelivery final : public WindowDelivery {
public:
    DWORD deliver_posted(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return post_to_window(window, message, wParam, lParam, QS_POSTMESSAGE);
    }

    DWORD deliver_sent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                       LRESULT &result) override
    {
        // The station's thread has no windows: nothing is sent to it while it waits.
        return send_to_window(window, message, wParam, lParam, SMTO_BLOCK, timeout, result);
    }

    DWORD show(HWND window, int command, BOOL &was_visible) override
    {
        if (!IsWindow(window))
            return ERROR_INVALID_WINDOW_HANDLE;
        was_visible = ShowWindow(window, command);
        return ERROR_SUCCESS;
    }

    // Read without a message, as Windows reads another process's window title.
    DWORD text_of(HWND window, std::string &title) override
    {
        auto guard = lock_model();
        auto found = WindowModel::instance().find(window);
        if (!found)
            return ERROR_INVALID_WINDOW_HANDLE;
        title = found->text;
        return ERROR_SUCCESS;
    }

    std::vector<TopLevelWindow> top_level_windows() override
    {
        auto guard = lock_model();
        auto &model = WindowModel::instance();
        std::vector<TopLevelWindow> listed;
        for (HWND handle : model.desktop_window().children)
            if (auto window = model.find(handle); window && window->life == Life::alive)
                listed.push_back({handle, window->thread_id, window->window_class->name, window->text,
                                  (window->style & WS_VISIBLE) != 0});
        return listed;
    }
};

} // namespace

void install_window_delivery()
{
    static ModelDelivery delivery;
    set_window_delivery(&delivery);
}

} // namespace win32::ui
