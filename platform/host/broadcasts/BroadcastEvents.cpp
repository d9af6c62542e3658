/*
 * Turns broadcasts into event frames and back. encode_event puts an empty header first, then the
 * body for the alternative held, and completes the header last. On the receiving side the order is
 * fixed: check_event_header judges op and length, the body is read at that length, and
 * decode_event takes the event so returned together with the body. A body with bytes left over is
 * refused.
 */
#include "host/broadcasts/BroadcastEvents.h"

namespace host::broadcasts {
namespace {

using wire::DecodeError;

std::uint16_t op_of(const Broadcast &broadcast)
{
    if (std::holds_alternative<DriveChange>(broadcast))
        return static_cast<std::uint16_t>(Event::drive_change);
    if (std::holds_alternative<DeviceBroadcast>(broadcast))
        return static_cast<std::uint16_t>(Event::device_broadcast);
    if (std::holds_alternative<WindowPush>(broadcast))
        return static_cast<std::uint16_t>(Event::window_push);
    // Whatever the tests above did not match counts as a shell change, so a new alternative of
    // Broadcast needs a test here as well as a branch in encode_event, where std::get would throw
    // for it.
    return static_cast<std::uint16_t>(Event::shell_change);
}

// The record of an event, all of the body and nothing more.
template <typename Shape>
platform::Result<Broadcast, DecodeError> read_whole(std::span<const std::byte> body)
{
    wire::Reader reader(body);
    Shape shape{};
    wire::Fault fault = take(reader, shape);
    // Bytes left behind a record that read well are reported as truncated, the same as a body that
    // ends too soon; other faults pass through unchanged below.
    if (fault == DecodeError::truncated || (!fault && !reader.at_end()))
        return platform::fail(DecodeError::truncated);
    if (fault)
        return platform::fail(*fault);
    return Broadcast{std::move(shape)};
}

constexpr auto last_push_kind = static_cast<std::uint32_t>(WindowPushKind::drive);

// A drive push carries its request's texts behind the record.
void put_push(wire::Writer &out, const WindowPush &push)
{
    out.put(WindowPushRecord{static_cast<std::uint32_t>(push.kind), push.message, push.token, push.window, push.wparam,
                             push.lparam, push.timeout, 0});
    if (push.kind == WindowPushKind::drive)
        put(out, push.request);
}

// The receiving process is the one the push was written to; the frame does not name it.
platform::Result<Broadcast, DecodeError> read_push(std::span<const std::byte> body)
{
    wire::Reader reader(body);
    WindowPushRecord record{};
    if (!reader.take(record))
        return platform::fail(DecodeError::truncated);
    // Accepted kinds run from 1 up to drive, so a zeroed record is refused, as is one with no
    // window or with its reserved field in use.
    if (record.kind == 0 || record.kind > last_push_kind || record.reserved != 0 || record.window == 0)
        return platform::fail(DecodeError::bad_field);
    // Filled by position, in another order than the record's: message follows window here but
    // precedes token there.
    WindowPush push{0, static_cast<WindowPushKind>(record.kind), record.token, record.window, record.message,
                    record.timeout, record.wparam, record.lparam, {}};
    if (push.kind == WindowPushKind::drive)
        if (wire::Fault fault = take(reader, push.request))
            return platform::fail(*fault);
    // For a kind without a request the body has to end with the record's 48 bytes; a 49th is
    // refused.
    if (!reader.at_end())
        return platform::fail(DecodeError::truncated);
    return Broadcast{std::move(push)};
}

} // namespace

std::vector<std::byte> encode_drive_change(const DriveChange &change, std::uint32_t sequence)
{
    return encode_event(change, sequence);
}

std::vector<std::byte> encode_event(const Broadcast &broadcast, std::uint32_t sequence)
{
    wire::Writer out;
    out.put(wire::FrameHeader{});
    if (const auto *change = std::get_if<DriveChange>(&broadcast))
        out.put(DriveChangeRecord{static_cast<std::uint16_t>(change->letter),
                                  change->arrived ? std::uint16_t{1} : std::uint16_t{0}});
    else if (const auto *device = std::get_if<DeviceBroadcast>(&broadcast))
        put(out, *device);
    else if (const auto *push = std::get_if<WindowPush>(&broadcast))
        put_push(out, *push);
    else
        put(out, std::get<ShellChange>(broadcast));
    wire::finish_frame(out, op_of(broadcast), sequence);
    return out.take_buffer();
}

platform::Result<Event, DecodeError> check_event_header(const wire::FrameHeader &header)
{
    if (header.version != wire::protocol_version)
        return platform::fail(DecodeError::bad_version);
    // A fixed record allows a single length, so a drive change of 3 bytes is truncated and one of
    // 5 oversized. A push may have from 48 bytes up to the limit with a request; whether its kind
    // calls for one is left to read_push.
    std::uint32_t least = 0, most = 0;
    switch (static_cast<Event>(header.op)) {
    case Event::drive_change:
        least = most = sizeof(DriveChangeRecord);
        break;
    case Event::device_broadcast:
        least = most = sizeof(DeviceBroadcastRecord);
        break;
    case Event::shell_change:
        least = sizeof(ShellChangeRecord);
        most = max_shell_body;
        break;
    case Event::window_push:
        least = sizeof(WindowPushRecord);
        most = max_window_push_body;
        break;
    default:
        return platform::fail(DecodeError::unknown_operation);
    }
    // The receiver sizes its buffer by body_length, so the upper limit has to hold before the body
    // is read.
    if (header.body_length > most)
        return platform::fail(DecodeError::oversized);
    if (header.body_length < least)
        return platform::fail(DecodeError::truncated);
    return static_cast<Event>(header.op);
}

platform::Result<DriveChange, DecodeError> decode_drive_change(std::span<const std::byte> body)
{
    wire::Reader reader(body);
    DriveChangeRecord record{};
    reader.take(record);
    if (!reader.at_end())
        return platform::fail(DecodeError::truncated);
    // Only capitals pass, so 'a' is a bad field, and so is an arrived of 2, which the conversion
    // to bool below would otherwise take for true.
    if (record.letter < u'A' || record.letter > u'Z' || record.arrived > 1)
        return platform::fail(DecodeError::bad_field);
    return DriveChange{static_cast<char16_t>(record.letter), record.arrived != 0};
}

platform::Result<Broadcast, DecodeError> decode_event(Event event, std::span<const std::byte> body)
{
    switch (event) {
    case Event::drive_change: {
        auto change = decode_drive_change(body);
        if (!change)
            return platform::fail(change.error());
        return Broadcast{change.value()};
    }
    case Event::device_broadcast:
        return read_whole<DeviceBroadcast>(body);
    case Event::shell_change:
        return read_whole<ShellChange>(body);
    case Event::window_push:
        return read_push(body);
    }
    return platform::fail(DecodeError::unknown_operation);
}

} // namespace host::broadcasts
