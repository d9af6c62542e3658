// Where this process's window model meets the session's window station. The model tells the
// station about its top-level windows and hands it what is meant for another process's windows;
// the station hands the model what other processes post and send to this one's. Neither side
// knows how the other is built: the model runs alone (a null link) and the station can be
// driven by a test's own delivery.
#pragma once

#include <windef.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win32::ui {

// A window handle names its process, so a handle is unique across the session without asking
// the station, and a message to it goes to the right process without a lookup. The low half is
// the process's own serial number of the window; zero is never a window.
constexpr unsigned window_serial_bits = 32;

inline HWND make_window_handle(DWORD process_id, std::uint32_t serial)
{
    auto value = (static_cast<std::uint64_t>(process_id) << window_serial_bits) | serial;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

inline DWORD process_of_window(HWND window)
{
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    return static_cast<DWORD>(value >> window_serial_bits);
}

inline std::uint32_t serial_of_window(HWND window)
{
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    return static_cast<std::uint32_t>(value);
}

// What the station lists of a top-level window.
struct TopLevelWindow {
    HWND window = nullptr;
    DWORD thread_id = 0;
    std::string class_name;
    std::string title;
    bool visible = false;
};

// The model's way out: implemented by the station's client side. Every call may come from any
// thread that owns a window; errors are Win32 error codes.
class StationLink {
public:
    virtual ~StationLink() = default;

    virtual void window_created(const TopLevelWindow &window) = 0;
    virtual void window_changed(const TopLevelWindow &window) = 0;
    virtual void window_destroyed(HWND window) = 0;

    // A message for a window of another process. Only scalar messages cross: a pointer in
    // wParam or lParam means nothing in the other process.
    virtual DWORD post_remote(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Waits at most `timeout` ms (SendMessageTimeoutA's flags in `flags`); the answer, or the
    // error (ERROR_TIMEOUT, ERROR_INVALID_WINDOW_HANDLE).
    virtual DWORD send_remote(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                              UINT timeout, LRESULT &result) = 0;
    virtual DWORD show_remote(HWND window, int command, BOOL &was_visible) = 0;
    virtual DWORD text_of_remote(HWND window, std::string &title) = 0;
};

// The model's way in: implemented by the window model, called by the station's client side on
// whatever thread hears the host. Posting never blocks; sending returns once the window's
// thread has answered, or with ERROR_TIMEOUT.
class WindowDelivery {
public:
    virtual ~WindowDelivery() = default;

    virtual DWORD deliver_posted(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual DWORD deliver_sent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                               LRESULT &result) = 0;
    virtual DWORD show(HWND window, int command, BOOL &was_visible) = 0;
    virtual DWORD text_of(HWND window, std::string &title) = 0;
    // The process's top-level windows, for a station that starts after them.
    virtual std::vector<TopLevelWindow> top_level_windows() = 0;
};

// A tool's request to drive a window of this process (`machine ui click ...`): a verb and its
// operands, as a person at the window would act.
struct DriveCommand {
    std::string verb;
    std::string first;
    std::string second;
};

// What performs such requests: the test driver, in a program that serves them. Called on the
// thread that hears the station; it acts on the window's own thread and answers in text, within
// `timeout` ms.
class DriveServer {
public:
    virtual ~DriveServer() = default;
    virtual DWORD drive(HWND window, const DriveCommand &command, DWORD timeout, std::string &answer) = 0;
};

// Both default to none: a model alone keeps its messages to itself, and a station with no
// model in the process answers ERROR_INVALID_WINDOW_HANDLE.
void set_station_link(StationLink *link);
StationLink *station_link();
void set_window_delivery(WindowDelivery *delivery);
WindowDelivery *window_delivery();
// None by default: a program without one answers every drive request ERROR_NOT_SUPPORTED.
void set_drive_server(DriveServer *server);
DriveServer *drive_server();

} // namespace win32::ui
