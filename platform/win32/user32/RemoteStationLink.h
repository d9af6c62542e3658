// The station link of a process connected to its machine: what the window model reports goes to
// the session's window station, and what the station pushes for this process's windows is handed
// to the model's delivery (window_delivery()) on the thread of the station's watch.
#pragma once

#include "base/Result.h"
#include "host/windows/RemoteWindowStation.h"
#include "win32/user32/StationLink.h"

#include <memory>

namespace win32::ui {

class RemoteStationLink final : public StationLink {
public:
    // Joins the station and tells it of the windows the model has already made.
    static platform::Result<std::unique_ptr<RemoteStationLink>, DWORD> join(host::RemoteWindowStation &station);

    void window_created(const TopLevelWindow &window) override;
    void window_changed(const TopLevelWindow &window) override;
    void window_destroyed(HWND window) override;
    DWORD post_remote(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    DWORD send_remote(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                      LRESULT &result) override;
    DWORD show_remote(HWND window, int command, BOOL &was_visible) override;
    DWORD text_of_remote(HWND window, std::string &title) override;

    explicit RemoteStationLink(host::RemoteWindowStation &station) : station_(station) {}

private:
    void hear(const host::WindowPush &push);
    void answer_drive(const host::WindowPush &push);

    host::RemoteWindowStation &station_;
    std::unique_ptr<host::DriveWatch> watch_;
};

} // namespace win32::ui
