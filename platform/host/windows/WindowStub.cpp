/*
 * Serves the window, mutex and tray calls of the session's processes by passing them to one shared
 * station and turning its results into a status and, on success, a reply. Where ownership matters,
 * the process is taken from caller.pid and not from the request. The caller's handle table holds
 * tagged values: join puts in the process's presence, create_mutex and open_mutex put in a mutex
 * reference, and release undoes either in the station. A send or drive waits in the station until
 * the window's process answers through a separate call, answer_push or answer_drive, or the
 * timeout passes.
 */
#include "host/windows/WindowStub.h"

namespace host::windows {
namespace {

// A handle of this endpoint names either the caller's place in the station or one of its mutexes.
enum class Target : std::uint64_t { presence = 1, mutex = 2 };
// The kind sits in the bits from 56 up and the value in the 56 below.
constexpr unsigned target_kind_shift = 56;
constexpr std::uint64_t target_value_mask = (std::uint64_t{1} << target_kind_shift) - 1;

std::uint64_t target(Target kind, std::uint64_t value)
{
    // The value must fit in 56 bits, or it would run into the kind. Mutex 5 becomes
    // 0x0200000000000005, and the presence of process 1234 becomes 0x01000000000004D2.
    return (static_cast<std::uint64_t>(kind) << target_kind_shift) | value;
}

WindowMessage message_of(const MessageRecord &record)
{
    return {record.window, record.message, record.wparam, record.lparam};
}

} // namespace

using server::Caller;
using wire::Out;

KORV_SERVER_ROUTES(Stub, KORV_WINDOWS_CALLS)

void Stub::release(std::uint64_t value)
{
    // The tag decides what is undone: a presence takes the whole process out of the station, a
    // mutex gives back a single reference. A value of another kind is ignored.
    auto kind = static_cast<Target>(value >> target_kind_shift);
    if (kind == Target::presence)
        station_.leave(static_cast<pid_t>(value & target_value_mask));
    else if (kind == Target::mutex)
        station_.close_mutex(value & target_value_mask);
}

std::optional<std::uint64_t> Stub::mutex_of(Caller &caller, std::uint32_t handle) const
{
    // A presence handle lives in the same table under the same endpoint, so finding the handle is
    // not enough: without the check of its kind, a process id would be used as a mutex id.
    auto found = caller.handles.find(handle, endpoint);
    if (!found || static_cast<Target>(*found >> target_kind_shift) != Target::mutex)
        return std::nullopt;
    return *found & target_value_mask;
}

DWORD Stub::join(Caller &caller, const Nothing &, Out<Nothing> &)
{
    caller.handles.insert(endpoint, target(Target::presence, static_cast<std::uint64_t>(caller.pid)));
    return ERROR_SUCCESS;
}

DWORD Stub::window_created(Caller &caller, const StationWindow &arguments, Out<Nothing> &)
{
    return station_.add_window(caller.pid, arguments);
}

DWORD Stub::window_changed(Caller &caller, const StationWindow &arguments, Out<Nothing> &)
{
    return station_.change_window(caller.pid, arguments);
}

DWORD Stub::window_destroyed(Caller &caller, const WindowHandleRecord &arguments, Out<Nothing> &)
{
    return station_.remove_window(caller.pid, arguments.window);
}

DWORD Stub::find_window(Caller &, const WindowQuery &arguments, Out<WindowHandleRecord> &reply)
{
    auto found = station_.find(arguments);
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    reply.give({*found});
    return ERROR_SUCCESS;
}

DWORD Stub::list_windows(Caller &, const Nothing &, Out<WindowList> &reply)
{
    WindowList listed = station_.windows();
    // The station lists the topmost window first, so the cut drops the windows lowest in the
    // order.
    if (listed.size() > max_listed_windows)
        listed.resize(max_listed_windows);
    reply.give(listed);
    return ERROR_SUCCESS;
}

DWORD Stub::describe_window(Caller &, const WindowHandleRecord &arguments, Out<StationWindow> &reply)
{
    // This form of give returns the station's error without writing a reply, or writes the window
    // and returns the zero status, ERROR_SUCCESS.
    return reply.give(station_.describe(arguments.window));
}

DWORD Stub::post_message(Caller &, const MessageRecord &arguments, Out<Nothing> &)
{
    return station_.post(message_of(arguments));
}

DWORD Stub::send_message(Caller &, const SendRecord &arguments, Out<ResultRecord> &reply)
{
    auto answered = station_.send(message_of(arguments.message), arguments.timeout);
    if (!answered)
        return answered.error();
    reply.give({answered.value()});
    return ERROR_SUCCESS;
}

DWORD Stub::show_window(Caller &, const ShowRecord &arguments, Out<NumberRecord> &reply)
{
    auto shown = station_.show(arguments.window, arguments.command);
    if (!shown)
        return shown.error();
    // The number tells whether the window was visible before the call, not whether it is now.
    reply.give({shown.value() ? 1u : 0u});
    return ERROR_SUCCESS;
}

DWORD Stub::answer_push(Caller &caller, const AnswerRecord &arguments, Out<Nothing> &)
{
    // The caller's pid goes along with the token because an answer counts only from the process
    // the push went to.
    return station_.answer(caller.pid, arguments.token, arguments.status, arguments.result);
}

DWORD Stub::register_message(Caller &, const MessageName &arguments, Out<NumberRecord> &reply)
{
    auto number = station_.register_message(arguments.name);
    if (!number)
        return number.error();
    reply.give({number.value()});
    return ERROR_SUCCESS;
}

DWORD Stub::log_off(Caller &, const Nothing &, Out<WindowList> &reply)
{
    reply.give(station_.log_off());
    return ERROR_SUCCESS;
}

DWORD Stub::create_mutex(Caller &caller, const MutexRequest &arguments, Out<CreatedMutex> &reply)
{
    auto created = station_.create_mutex(caller.pid, arguments);
    if (!created)
        return created.error();
    // The new handle carries one reference to the mutex, also when the name already existed.
    std::uint32_t handle = caller.handles.insert(endpoint, target(Target::mutex, created.value().id));
    reply.give({handle, created.value().existed});
    return ERROR_SUCCESS;
}

DWORD Stub::open_mutex(Caller &caller, const MessageName &arguments, Out<HandleRecord> &reply)
{
    auto opened = station_.open_mutex(arguments.name);
    if (!opened)
        return opened.error();
    reply.give({caller.handles.insert(endpoint, target(Target::mutex, opened.value()))});
    return ERROR_SUCCESS;
}

DWORD Stub::release_mutex(Caller &caller, const MutexThreadRecord &arguments, Out<Nothing> &)
{
    auto mutex = mutex_of(caller, arguments.handle);
    // This gives up the thread's ownership only; the handle and its reference stay until
    // close_mutex or release.
    return mutex ? station_.release_mutex(*mutex, caller.pid, arguments.thread) : ERROR_INVALID_HANDLE;
}

DWORD Stub::close_mutex(Caller &caller, const HandleRecord &arguments, Out<Nothing> &)
{
    // The kind is checked before take, so that a presence handle passed here stays in the table.
    if (!mutex_of(caller, arguments.handle))
        return ERROR_INVALID_HANDLE;
    auto closed = caller.handles.take(arguments.handle, endpoint);
    // Only the call that took the handle out drops the reference, so one handle never gives back
    // two.
    if (closed)
        station_.close_mutex(*closed & target_value_mask);
    return ERROR_SUCCESS;
}

DWORD Stub::drive_window(Caller &, const DriveWindow &arguments, Out<DriveAnswer> &reply)
{
    auto answered = station_.drive(arguments.window, arguments.request, arguments.timeout);
    if (!answered)
        return answered.error();
    reply.give({std::move(answered.value())});
    return ERROR_SUCCESS;
}

DWORD Stub::answer_drive(Caller &caller, const DriveAnswerFrom &arguments, Out<Nothing> &)
{
    return station_.answer_drive(caller.pid, arguments.token, arguments.status, arguments.text);
}

} // namespace host::windows

namespace host::windows {

using server::Caller;
using wire::Out;

DWORD Stub::tray_add(Caller &caller, const TrayIcon &arguments, Out<Nothing> &)
{
    // The station compares the window's upper 32 bits with the pid: window 0x000004D200000010 can
    // get an icon only from process 1234. A second icon with the same window and id is refused
    // with ERROR_ALREADY_EXISTS.
    return station_.add_tray_icon(caller.pid, arguments);
}

DWORD Stub::tray_modify(Caller &caller, const TrayIcon &arguments, Out<Nothing> &)
{
    return station_.modify_tray_icon(caller.pid, arguments);
}

DWORD Stub::tray_delete(Caller &caller, const TrayKeyRecord &arguments, Out<Nothing> &)
{
    return station_.delete_tray_icon(caller.pid, arguments.window, arguments.id);
}

DWORD Stub::list_tray(Caller &, const Nothing &, Out<TrayList> &reply)
{
    TrayList listed = station_.tray_icons();
    // Icons come in the order they were added, so the cut drops the newest.
    if (listed.size() > max_listed_tray_icons)
        listed.resize(max_listed_tray_icons);
    reply.give(listed);
    return ERROR_SUCCESS;
}

DWORD Stub::tray_click(Caller &, const TrayClickRecord &arguments, Out<Nothing> &)
{
    // Success means the icon was found and its messages were pushed; the call does not wait for
    // the window to handle them.
    return station_.click_tray_icon(arguments.window, arguments.id, static_cast<TrayAction>(arguments.action));
}

} // namespace host::windows
