/*
 * Carries out window station operations by sending each one through the proxy and turning the
 * answer into Win32 terms. Methods that return a DWORD reduce the answer to its error, others hand
 * on the whole reply, and number_of picks a single field out of it. Joining differs: it also opens
 * a watch on the connection, over which the pushes for windows arrive.
 */
#include "host/windows/RemoteWindowStation.h"

#include "host/client/DriveWatchReceiver.h"
#include "host/client/WinAnswers.h"

namespace host {
namespace {

using client::error_of;
using client::win_reply_of;

// Unwraps a reply record that matters for one field only. The pointer to member fixes the result
// type, so &WindowHandleRecord::window gives a WinResult of std::uint64_t. An error is passed on
// unchanged and the field is not read.
template <typename Reply, typename Value>
WinResult<Value> number_of(client::WinAnswered<Reply> answer, Value Reply::*field)
{
    auto reply = win_reply_of(std::move(answer));
    if (!reply)
        return platform::fail(reply.error());
    return reply.value().*field;
}

} // namespace

WinResult<std::unique_ptr<DriveWatch>> RemoteWindowStation::join(std::function<void(const WindowPush &)> listener)
{
    auto socket = connection_.open_watch();
    if (!socket)
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    // The watch hears the machine's broadcasts too; this one serves the windows alone.
    auto watch = std::make_unique<DriveWatchReceiver>(std::move(socket.value()), [listener](const Broadcast &heard) {
        // get_if yields null for any other kind of broadcast, which is dropped here.
        if (const auto *push = std::get_if<WindowPush>(&heard))
            listener(*push);
    });
    // The receiver exists before the host is told of the join, so a push sent right after it finds
    // a listener. If the join fails, the watch is destroyed on return.
    if (DWORD error = error_of(proxy_.join({})); error != ERROR_SUCCESS)
        return platform::fail(error);
    return std::unique_ptr<DriveWatch>(std::move(watch));
}

DWORD RemoteWindowStation::window_created(const StationWindow &window)
{
    return error_of(proxy_.window_created(window));
}

DWORD RemoteWindowStation::window_changed(const StationWindow &window)
{
    return error_of(proxy_.window_changed(window));
}

DWORD RemoteWindowStation::window_destroyed(std::uint64_t window)
{
    return error_of(proxy_.window_destroyed({window}));
}

WinResult<std::uint64_t> RemoteWindowStation::find_window(const WindowQuery &query)
{
    return number_of(proxy_.find_window(query), &windows::WindowHandleRecord::window);
}

// An empty list and a failed call stay distinct, as the error travels beside the vector.
WinResult<std::vector<StationWindow>> RemoteWindowStation::windows()
{
    return win_reply_of(proxy_.list_windows({}));
}

WinResult<StationWindow> RemoteWindowStation::describe_window(std::uint64_t window)
{
    return win_reply_of(proxy_.describe_window({window}));
}

DWORD RemoteWindowStation::post_message(const windows::MessageRecord &message)
{
    return error_of(proxy_.post_message(message));
}

// The message's result is kept apart from the call's error, so a result of 0 is still a success.
WinResult<std::int64_t> RemoteWindowStation::send_message(const windows::SendRecord &message)
{
    return number_of(proxy_.send_message(message), &windows::ResultRecord::result);
}

WinResult<bool> RemoteWindowStation::show_window(std::uint64_t window, int command)
{
    auto was_visible = number_of(proxy_.show_window({window, command, 0}), &wire::NumberRecord::number);
    // The error has to be checked before the number is read, or a failed call could pass for
    // false. Any number other than 0 becomes true.
    if (!was_visible)
        return platform::fail(was_visible.error());
    return was_visible.value() != 0;
}

// The status passed in is part of the answer being delivered; the value returned tells whether
// delivering it worked. The result is sent whatever the status is.
DWORD RemoteWindowStation::answer_push(std::uint64_t token, DWORD status, std::int64_t result)
{
    return error_of(proxy_.answer_push({token, status, 0, result}));
}

WinResult<std::uint32_t> RemoteWindowStation::register_message(const std::string &name)
{
    return number_of(proxy_.register_message({name}), &wire::NumberRecord::number);
}

WinResult<std::vector<StationWindow>> RemoteWindowStation::log_off()
{
    return win_reply_of(proxy_.log_off({}));
}

WinResult<CreatedMutex> RemoteWindowStation::create_mutex(const MutexRequest &request)
{
    return win_reply_of(proxy_.create_mutex(request));
}

WinResult<std::uint32_t> RemoteWindowStation::open_mutex(const std::string &name)
{
    return client::win_handle_of(proxy_.open_mutex({name}));
}

DWORD RemoteWindowStation::release_mutex(std::uint32_t handle, std::uint32_t thread)
{
    return error_of(proxy_.release_mutex({handle, thread}));
}

DWORD RemoteWindowStation::close_mutex(std::uint32_t handle)
{
    return error_of(proxy_.close_mutex({handle}));
}

DWORD RemoteWindowStation::tray_add(const TrayIcon &icon)
{
    return error_of(proxy_.tray_add(icon));
}

DWORD RemoteWindowStation::tray_modify(const TrayIcon &icon)
{
    return error_of(proxy_.tray_modify(icon));
}

// An icon is named by its window and id together, so both go along.
DWORD RemoteWindowStation::tray_delete(std::uint64_t window, std::uint32_t id)
{
    return error_of(proxy_.tray_delete({window, id, 0}));
}

WinResult<std::vector<TrayIcon>> RemoteWindowStation::tray_icons()
{
    return win_reply_of(proxy_.list_tray({}));
}

// The action crosses as its numeric value, so renumbering TrayAction changes what the host
// receives.
DWORD RemoteWindowStation::tray_click(std::uint64_t window, std::uint32_t id, TrayAction action)
{
    return error_of(proxy_.tray_click({window, id, static_cast<std::uint32_t>(action)}));
}

WinResult<std::string> RemoteWindowStation::drive_window(std::uint64_t window, const DriveRequest &request,
                                                         std::uint32_t timeout)
{
    // The record takes the timeout before the request, the reverse of this method's parameters.
    // The timeout is only sent along; nothing is timed here.
    return number_of(proxy_.drive_window({window, timeout, request}), &windows::DriveAnswer::text);
}

// As with answer_push, the status describes the answer, and the return value describes its
// delivery.
DWORD RemoteWindowStation::answer_drive(std::uint64_t token, DWORD status, const std::string &text)
{
    return error_of(proxy_.answer_drive({token, status, text}));
}

} // namespace host
