/*
 * Translates between the window model's Win32 types and the station's fixed-width records, in both
 * directions. Calls from the model become requests to the station, whose failures come back as
 * Win32 error codes. Pushes from the station arrive in hear, which passes them to the installed
 * window delivery or drive server and sends back an answer where one is due. The link must be made
 * through join, since the constructor alone neither listens for pushes nor reports windows.
 */
#include "win32/user32/RemoteStationLink.h"

#include <windows.h>

namespace win32::ui {
namespace {

std::uint64_t value_of(HWND window)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

HWND window_of(std::uint64_t value)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

// The process id is read out of the handle itself, so only a handle from make_window_handle gives
// a meaningful one.
host::StationWindow station_window(const TopLevelWindow &window)
{
    return {value_of(window.window), process_of_window(window.window), window.thread_id, window.class_name,
            window.title, window.visible};
}

host::windows::MessageRecord message_record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return {value_of(window), message, 0, static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
}

// What the model answers a pushed send or show: its status and its result.
struct Answer {
    DWORD status;
    std::int64_t result;
};

// Without a delivery the push still gets an answer, an invalid handle, so the sender is not left
// to wait for its timeout.
Answer answer_of(WindowDelivery *delivery, const host::WindowPush &push)
{
    if (!delivery)
        return {ERROR_INVALID_WINDOW_HANDLE, 0};
    HWND window = window_of(push.window);
    if (push.kind == host::WindowPushKind::show) {
        BOOL was_visible = FALSE;
        // A show push carries its SW_ command in the message field; wparam, lparam and timeout are
        // not read for it.
        DWORD status = delivery->show(window, static_cast<int>(push.message), was_visible);
        return {status, was_visible};
    }
    LRESULT result = 0;
    DWORD status = delivery->deliver_sent(window, push.message, static_cast<WPARAM>(push.wparam),
                                          static_cast<LPARAM>(push.lparam), push.timeout, result);
    return {status, result};
}

} // namespace

platform::Result<std::unique_ptr<RemoteStationLink>, DWORD> RemoteStationLink::join(host::RemoteWindowStation &station)
{
    auto link = std::make_unique<RemoteStationLink>(station);
    // The callback holds a bare pointer to the link. That stays good when the link is returned,
    // because moving the unique_ptr does not move the object. On failure the link is dropped and
    // the caller gets the station's error.
    auto watch = station.join([link = link.get()](const host::WindowPush &push) { link->hear(push); });
    if (!watch)
        return platform::fail(watch.error());
    link->watch_ = std::move(watch.value());
    // Windows made before the link existed were never reported through it, so they are listed now.
    // This comes after the watch is in place, so pushes for them have somewhere to go.
    if (WindowDelivery *delivery = window_delivery())
        for (const TopLevelWindow &window : delivery->top_level_windows())
            link->window_created(window);
    return link;
}

// A post is not answered; a send and a show are, even when the window has gone meanwhile.
void RemoteStationLink::hear(const host::WindowPush &push)
{
    WindowDelivery *delivery = window_delivery();
    if (push.kind == host::WindowPushKind::post) {
        if (delivery)
            delivery->deliver_posted(window_of(push.window), push.message, static_cast<WPARAM>(push.wparam),
                                     static_cast<LPARAM>(push.lparam));
        return;
    }
    if (push.kind == host::WindowPushKind::drive) {
        answer_drive(push);
        return;
    }
    // The push's token goes back with the answer, and names the request it belongs to.
    Answer answer = answer_of(delivery, push);
    station_.answer_push(push.token, answer.status, answer.result);
}

// The request is performed here, on the thread that hears the station: the pushes that come
// meanwhile wait for it, as a tool asks for one thing at a time.
void RemoteStationLink::answer_drive(const host::WindowPush &push)
{
    std::string text;
    DriveServer *server = drive_server();
    DWORD status = server ? server->drive(window_of(push.window),
                                          {push.request.verb, push.request.first, push.request.second},
                                          push.timeout, text)
                          : ERROR_NOT_SUPPORTED;
    // The cut counts bytes, not characters, and leaves the status as the server gave it.
    if (text.size() > host::windows::max_drive_answer_bytes)
        text.resize(host::windows::max_drive_answer_bytes);
    station_.answer_drive(push.token, status, text);
}

void RemoteStationLink::window_created(const TopLevelWindow &window)
{
    station_.window_created(station_window(window));
}

void RemoteStationLink::window_changed(const TopLevelWindow &window)
{
    station_.window_changed(station_window(window));
}

void RemoteStationLink::window_destroyed(HWND window)
{
    station_.window_destroyed(value_of(window));
}

DWORD RemoteStationLink::post_remote(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return station_.post_message(message_record(window, message, wParam, lParam));
}

DWORD RemoteStationLink::send_remote(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                     UINT timeout, LRESULT &result)
{
    // On failure the caller's result is left untouched, so it means something only with
    // ERROR_SUCCESS. The same holds for was_visible and title in the two calls below.
    auto answered = station_.send_message({message_record(window, message, wParam, lParam), flags, timeout});
    if (!answered)
        return answered.error();
    result = static_cast<LRESULT>(answered.value());
    return ERROR_SUCCESS;
}

DWORD RemoteStationLink::show_remote(HWND window, int command, BOOL &was_visible)
{
    auto shown = station_.show_window(value_of(window), command);
    if (!shown)
        return shown.error();
    was_visible = shown.value() ? TRUE : FALSE;
    return ERROR_SUCCESS;
}

DWORD RemoteStationLink::text_of_remote(HWND window, std::string &title)
{
    auto described = station_.describe_window(value_of(window));
    if (!described)
        return described.error();
    title = described.value().title;
    return ERROR_SUCCESS;
}

} // namespace win32::ui
