// The frames the host pushes on a watch socket (wire/ConnectionCalls.h), unasked, for every drive
// letter that arrives or goes and every broadcast a program sends. Event frames have a header
// like any other, an op of the event range and a sequence number that counts the events; the
// bodies of the last two are those of the calls that sent them.
#pragma once

#include "host/broadcasts/BroadcastCalls.h"
#include "host/windows/WindowCalls.h"

#include <cstddef>
#include <vector>

namespace host::broadcasts {

enum class Event : std::uint16_t {
    drive_change = 0x8001,
    device_broadcast,
    shell_change,
    window_push,
};

#pragma pack(push, 1)
struct DriveChangeRecord {
    std::uint16_t letter; // 'A'..'Z'
    std::uint16_t arrived;
};
static_assert(sizeof(DriveChangeRecord) == 4);

struct WindowPushRecord {
    std::uint32_t kind;
    std::uint32_t message;
    std::uint64_t token;
    std::uint64_t window;
    std::uint64_t wparam;
    std::int64_t lparam;
    std::uint32_t timeout;
    std::uint32_t reserved;
};
static_assert(sizeof(WindowPushRecord) == 48);
static_assert(offsetof(WindowPushRecord, window) == 16);
#pragma pack(pop)

// A push's record, and a drive's request behind it.
constexpr std::uint32_t max_window_push_body = sizeof(WindowPushRecord) + sizeof(windows::DriveTextsRecord) +
                                               windows::max_drive_verb_bytes + 2 * windows::max_drive_operand_bytes;

// The whole frame of a drive change event.
std::vector<std::byte> encode_drive_change(const DriveChange &change, std::uint32_t sequence);
// Checks an event header before its body is read, then decodes the body.
platform::Result<Event, wire::DecodeError> check_event_header(const wire::FrameHeader &header);
platform::Result<DriveChange, wire::DecodeError> decode_drive_change(std::span<const std::byte> body);
// The same for every kind of broadcast.
std::vector<std::byte> encode_event(const Broadcast &broadcast, std::uint32_t sequence);
platform::Result<Broadcast, wire::DecodeError> decode_event(Event event, std::span<const std::byte> body);

} // namespace host::broadcasts
