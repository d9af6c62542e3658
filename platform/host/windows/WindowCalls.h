// The window station's calls. Their replies carry Win32 errors. Window handles are the 64-bit
// values a process's window model gives (they name their process); class names, titles and
// message names are UTF-8.
#pragma once

#include "host/windows/Station.h"
#include "host/wire/Call.h"

#include <windef.h>

#include <cstddef>

namespace host {

using WindowList = std::vector<StationWindow>;

void put(wire::Writer &out, const StationWindow &window);
wire::Fault take(wire::Reader &in, StationWindow &window);
void put(wire::Writer &out, const WindowList &windows);
wire::Fault take(wire::Reader &in, WindowList &windows);
void put(wire::Writer &out, const WindowQuery &query);
wire::Fault take(wire::Reader &in, WindowQuery &query);
void put(wire::Writer &out, const MutexRequest &request);
wire::Fault take(wire::Reader &in, MutexRequest &request);
void put(wire::Writer &out, const CreatedMutex &created);
wire::Fault take(wire::Reader &in, CreatedMutex &created);
// A drive request's three texts, as a call's body and behind a drive push's record.
void put(wire::Writer &out, const DriveRequest &request);
wire::Fault take(wire::Reader &in, DriveRequest &request);

using TrayList = std::vector<TrayIcon>;

void put(wire::Writer &out, const TrayIcon &icon);
wire::Fault take(wire::Reader &in, TrayIcon &icon);
void put(wire::Writer &out, const TrayList &icons);
wire::Fault take(wire::Reader &in, TrayList &icons);

} // namespace host

namespace host::windows {

constexpr std::uint8_t endpoint = 5;
using EndpointStatus = DWORD;

constexpr std::uint32_t max_text_bytes = 1024;
// The most windows a listing answers with; a session with more is out of bounds for its tools.
constexpr std::uint32_t max_listed_windows = 4096;
// A tip is at most 128 bytes with its terminator; an icon list no longer than a window list.
constexpr std::uint32_t max_tip_bytes = 127;
constexpr std::uint32_t max_listed_tray_icons = max_listed_windows;
// A drive request's verb and operands (text to type, a menu path, a file name) and its answer (a
// window's controls, one line each) are bounded: a tool asks what a person could do in one go.
constexpr std::uint32_t max_drive_verb_bytes = 32;
constexpr std::uint32_t max_drive_operand_bytes = 4096;
constexpr std::uint32_t max_drive_answer_bytes = 64 * 1024;
// How long a tool's request may keep the window's process at it, in ms.
constexpr std::uint32_t max_drive_timeout = 60 * 1000;

#pragma pack(push, 1)
// Followed by the class name and the title.
struct WindowRecord {
    std::uint64_t window;
    std::uint32_t process;
    std::uint32_t thread;
    std::uint32_t visible;
    std::uint32_t class_bytes;
    std::uint32_t title_bytes;
};
static_assert(sizeof(WindowRecord) == 28);
static_assert(offsetof(WindowRecord, class_bytes) == 20);

struct WindowHandleRecord {
    std::uint64_t window;
};
static_assert(sizeof(WindowHandleRecord) == 8);

// Followed by the class name and the title.
struct WindowQueryRecord {
    std::uint32_t by_class;
    std::uint32_t by_title;
    std::uint32_t class_bytes;
    std::uint32_t title_bytes;
};
static_assert(sizeof(WindowQueryRecord) == 16);

struct MessageRecord {
    std::uint64_t window;
    std::uint32_t message;
    std::uint32_t reserved;
    std::uint64_t wparam;
    std::int64_t lparam;
};
static_assert(sizeof(MessageRecord) == 32);
static_assert(offsetof(MessageRecord, wparam) == 16);

struct SendRecord {
    MessageRecord message;
    std::uint32_t flags;
    std::uint32_t timeout;
};
static_assert(sizeof(SendRecord) == 40);

struct ShowRecord {
    std::uint64_t window;
    std::int32_t command;
    std::uint32_t reserved;
};
static_assert(sizeof(ShowRecord) == 16);

struct ResultRecord {
    std::int64_t result;
};
static_assert(sizeof(ResultRecord) == 8);

// A pushed send's or show's answer from the window's process.
struct AnswerRecord {
    std::uint64_t token;
    std::uint32_t status;
    std::uint32_t reserved;
    std::int64_t result;
};
static_assert(sizeof(AnswerRecord) == 24);

// Followed by the name.
struct MutexRecord {
    std::uint32_t initial_owner;
    std::uint32_t thread;
    std::uint32_t name_bytes;
};
static_assert(sizeof(MutexRecord) == 12);

struct CreatedMutexRecord {
    std::uint32_t handle;
    std::uint32_t existed;
};
static_assert(sizeof(CreatedMutexRecord) == 8);

// Followed by the verb and the two operands.
struct DriveTextsRecord {
    std::uint32_t verb_bytes;
    std::uint32_t first_bytes;
    std::uint32_t second_bytes;
};
static_assert(sizeof(DriveTextsRecord) == 12);

// Followed by the request's texts.
struct DriveWindowRecord {
    std::uint64_t window;
    std::uint32_t timeout;
    std::uint32_t reserved;
};
static_assert(sizeof(DriveWindowRecord) == 16);

// Followed by the answer's text.
struct DriveAnswerRecord {
    std::uint64_t token;
    std::uint32_t status;
    std::uint32_t text_bytes;
};
static_assert(sizeof(DriveAnswerRecord) == 16);
static_assert(offsetof(DriveAnswerRecord, text_bytes) == 12);

struct MutexThreadRecord {
    std::uint32_t handle;
    std::uint32_t thread;
};
static_assert(sizeof(MutexThreadRecord) == 8);

// The notification area's icons. Followed by the tip.
struct TrayIconRecord {
    std::uint64_t window;
    std::uint64_t icon;
    std::uint32_t id;
    std::uint32_t process;
    std::uint32_t callback_message;
    std::uint32_t version;
    std::uint32_t fields;
    std::uint32_t tip_bytes;
};
static_assert(sizeof(TrayIconRecord) == 40);
static_assert(offsetof(TrayIconRecord, id) == 16 && offsetof(TrayIconRecord, tip_bytes) == 36);

struct TrayKeyRecord {
    std::uint64_t window;
    std::uint32_t id;
    std::uint32_t reserved;
};
static_assert(sizeof(TrayKeyRecord) == 16);

struct TrayClickRecord {
    std::uint64_t window;
    std::uint32_t id;
    std::uint32_t action; // TrayAction
};
static_assert(sizeof(TrayClickRecord) == 16);
#pragma pack(pop)

KORV_WIRE_PLAIN_RECORD(WindowHandleRecord)
KORV_WIRE_PLAIN_RECORD(ResultRecord)
KORV_WIRE_PLAIN_RECORD(MutexThreadRecord)

using wire::Fault;

// A record whose reserved field must be zero.
#define KORV_WINDOWS_RESERVED_RECORD(Record, reserved_field)                                                   \
    inline void put(::host::wire::Writer &out, const Record &record)                                        \
    {                                                                                                        \
        out.put(record);                                                                                     \
    }                                                                                                        \
    inline Fault take(::host::wire::Reader &in, Record &record)                                             \
    {                                                                                                        \
        if (!in.take(record))                                                                                \
            return ::host::wire::DecodeError::truncated;                                                     \
        return record.reserved_field == 0 ? Fault{} : Fault{::host::wire::DecodeError::bad_field};          \
    }

KORV_WINDOWS_RESERVED_RECORD(MessageRecord, reserved)
KORV_WINDOWS_RESERVED_RECORD(SendRecord, message.reserved)
KORV_WINDOWS_RESERVED_RECORD(ShowRecord, reserved)
KORV_WINDOWS_RESERVED_RECORD(AnswerRecord, reserved)
KORV_WINDOWS_RESERVED_RECORD(TrayKeyRecord, reserved)

void put(wire::Writer &out, const TrayClickRecord &click);
Fault take(wire::Reader &in, TrayClickRecord &click);

struct MessageName {
    std::string name;
};

void put(wire::Writer &out, const MessageName &name);
Fault take(wire::Reader &in, MessageName &name);

struct DriveWindow {
    std::uint64_t window = 0;
    std::uint32_t timeout = 0; // ms
    DriveRequest request;
};

void put(wire::Writer &out, const DriveWindow &drive);
Fault take(wire::Reader &in, DriveWindow &drive);

// What the window's process said: its text, or the error the call's status carries.
struct DriveAnswer {
    std::string text;
};

void put(wire::Writer &out, const DriveAnswer &answer);
Fault take(wire::Reader &in, DriveAnswer &answer);

// A drive push's answer from the window's process.
struct DriveAnswerFrom {
    std::uint64_t token = 0;
    std::uint32_t status = 0;
    std::string text;
};

void put(wire::Writer &out, const DriveAnswerFrom &answer);
Fault take(wire::Reader &in, DriveAnswerFrom &answer);

using wire::HandleRecord;
using wire::Nothing;
using wire::NumberRecord;

#define KORV_WINDOWS_CALLS(CALL)                                                                               \
    CALL(join, Nothing, Nothing, socket)                                                                     \
    CALL(window_created, StationWindow, Nothing, socket)                                                     \
    CALL(window_changed, StationWindow, Nothing, socket)                                                     \
    CALL(window_destroyed, WindowHandleRecord, Nothing, socket)                                              \
    CALL(find_window, WindowQuery, WindowHandleRecord, socket)                                               \
    CALL(list_windows, Nothing, WindowList, socket)                                                          \
    CALL(describe_window, WindowHandleRecord, StationWindow, socket)                                         \
    CALL(post_message, MessageRecord, Nothing, socket)                                                       \
    CALL(send_message, SendRecord, ResultRecord, socket)                                                     \
    CALL(show_window, ShowRecord, NumberRecord, socket)                                                      \
    CALL(answer_push, AnswerRecord, Nothing, socket)                                                         \
    CALL(register_message, MessageName, NumberRecord, socket)                                                \
    CALL(log_off, Nothing, WindowList, socket)                                                               \
    CALL(create_mutex, MutexRequest, CreatedMutex, socket)                                                   \
    CALL(open_mutex, MessageName, HandleRecord, socket)                                                      \
    CALL(release_mutex, MutexThreadRecord, Nothing, socket)                                                  \
    CALL(close_mutex, HandleRecord, Nothing, socket)                                                         \
    CALL(tray_add, TrayIcon, Nothing, socket)                                                                \
    CALL(tray_modify, TrayIcon, Nothing, socket)                                                             \
    CALL(tray_delete, TrayKeyRecord, Nothing, socket)                                                        \
    CALL(list_tray, Nothing, TrayList, socket)                                                               \
    CALL(tray_click, TrayClickRecord, Nothing, socket)                                                       \
    CALL(drive_window, DriveWindow, DriveAnswer, socket)                                                     \
    CALL(answer_drive, DriveAnswerFrom, Nothing, socket)

KORV_WIRE_DECLARE_CALLS(KORV_WINDOWS_CALLS)

} // namespace host::windows
