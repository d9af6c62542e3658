/*
 * Turns the window station's requests and answers into wire bytes and back. Each put writes a
 * fixed-size record that carries the byte lengths of the texts, then the texts in the same order;
 * the matching take reads the record, checks its fields and only then reads the texts against
 * their limits. The two must change together, since nothing on the wire marks where a field
 * begins. A default Fault means success, and a take that fails may leave its output partly filled,
 * so the caller must discard it.
 */
#include "host/windows/WindowCalls.h"

namespace host {
namespace {

using wire::DecodeError;
using wire::Fault;

// Reads two texts in the order their put wrote them, each limited to 1024 bytes. The second is not
// tried once the first fails, so the reader's fault tells of the one that stopped it.
Fault take_texts(wire::Reader &in, std::string &first, std::uint32_t first_bytes, std::string &second,
                 std::uint32_t second_bytes)
{
    if (!in.take_text(first, first_bytes, windows::max_text_bytes) ||
        !in.take_text(second, second_bytes, windows::max_text_bytes))
        return in.text_fault();
    return {};
}

// Wire flags are 32 bits wide but only 0 and 1 are accepted, so a bool has one encoding and a 2 is
// a bad field.
bool is_flag(std::uint32_t value)
{
    return value <= 1;
}

} // namespace

void put(wire::Writer &out, const StationWindow &w)
{
    out.put(windows::WindowRecord{w.window, w.process, w.thread, w.visible ? 1u : 0u, wire::byte_size(w.class_name),
                                  wire::byte_size(w.title)});
    out.put_text(w.class_name);
    out.put_text(w.title);
}

Fault take(wire::Reader &in, StationWindow &w)
{
    windows::WindowRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Zero stands for no window, so no entry may carry it.
    if (!is_flag(record.visible) || record.window == 0)
        return DecodeError::bad_field;
    w.window = record.window;
    w.process = record.process;
    w.thread = record.thread;
    w.visible = record.visible != 0;
    return take_texts(in, w.class_name, record.class_bytes, w.title, record.title_bytes);
}

void put(wire::Writer &out, const WindowList &windows)
{
    out.put(wire::CountRecord{static_cast<std::uint32_t>(windows.size())});
    for (const StationWindow &window : windows)
        put(out, window);
}

Fault take(wire::Reader &in, WindowList &windows)
{
    wire::CountRecord count{};
    if (!in.take(count))
        return DecodeError::truncated;
    // The limit is tested before assign sizes the list; a count of 4097 is refused without
    // allocating anything.
    if (count.count > windows::max_listed_windows)
        return DecodeError::bad_field;
    windows.assign(count.count, {});
    // The first bad entry ends the read, as the start of the next one is known only after this
    // one's texts are taken.
    for (StationWindow &window : windows)
        if (Fault fault = take(in, window))
            return fault;
    return {};
}

void put(wire::Writer &out, const WindowQuery &q)
{
    out.put(windows::WindowQueryRecord{q.by_class ? 1u : 0u, q.by_title ? 1u : 0u, wire::byte_size(q.class_name),
                                       wire::byte_size(q.title)});
    out.put_text(q.class_name);
    out.put_text(q.title);
}

Fault take(wire::Reader &in, WindowQuery &q)
{
    windows::WindowQueryRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // A text may come only with its flag: by_class 0 with class_bytes 5 is refused, while by_class
    // 1 with class_bytes 0 passes and asks for an empty class name. A sender must therefore leave
    // the text empty when its flag is off.
    if (!is_flag(record.by_class) || !is_flag(record.by_title) || (!record.by_class && record.class_bytes) ||
        (!record.by_title && record.title_bytes))
        return DecodeError::bad_field;
    q.by_class = record.by_class != 0;
    q.by_title = record.by_title != 0;
    return take_texts(in, q.class_name, record.class_bytes, q.title, record.title_bytes);
}

void put(wire::Writer &out, const MutexRequest &r)
{
    out.put(windows::MutexRecord{r.initial_owner ? 1u : 0u, r.thread, wire::byte_size(r.name)});
    out.put_text(r.name);
}

Fault take(wire::Reader &in, MutexRequest &r)
{
    windows::MutexRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    if (!is_flag(record.initial_owner))
        return DecodeError::bad_field;
    r.initial_owner = record.initial_owner != 0;
    r.thread = record.thread;
    // An empty name is valid here and asks for a mutex without a name.
    if (!in.take_text(r.name, record.name_bytes, windows::max_text_bytes))
        return in.text_fault();
    return {};
}

void put(wire::Writer &out, const CreatedMutex &c)
{
    out.put(windows::CreatedMutexRecord{c.handle, c.existed ? 1u : 0u});
}

Fault take(wire::Reader &in, CreatedMutex &c)
{
    windows::CreatedMutexRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    if (!is_flag(record.existed))
        return DecodeError::bad_field;
    c = {record.handle, record.existed != 0};
    return {};
}

void put(wire::Writer &out, const DriveRequest &r)
{
    out.put(windows::DriveTextsRecord{wire::byte_size(r.verb), wire::byte_size(r.first), wire::byte_size(r.second)});
    out.put_text(r.verb);
    out.put_text(r.first);
    out.put_text(r.second);
}

Fault take(wire::Reader &in, DriveRequest &r)
{
    windows::DriveTextsRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // A request must have a verb, but either operand may be empty: "click" with "OK" and nothing
    // more has the lengths 5, 2 and 0.
    if (record.verb_bytes == 0)
        return DecodeError::bad_field;
    if (!in.take_text(r.verb, record.verb_bytes, windows::max_drive_verb_bytes) ||
        !in.take_text(r.first, record.first_bytes, windows::max_drive_operand_bytes) ||
        !in.take_text(r.second, record.second_bytes, windows::max_drive_operand_bytes))
        return in.text_fault();
    return {};
}

} // namespace host

namespace host::windows {

void put(wire::Writer &out, const DriveWindow &d)
{
    out.put(DriveWindowRecord{d.window, d.timeout, 0});
    // Found through the argument's namespace, host, because the put overloads of this inner
    // namespace hide the outer ones from plain lookup.
    put(out, d.request);
}

Fault take(wire::Reader &in, DriveWindow &d)
{
    DriveWindowRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // A timeout of 60000 ms is still accepted and 60001 is not; 0 passes too.
    if (record.reserved != 0 || record.window == 0 || record.timeout > max_drive_timeout)
        return DecodeError::bad_field;
    d.window = record.window;
    d.timeout = record.timeout;
    return take(in, d.request);
}

void put(wire::Writer &out, const DriveAnswer &a)
{
    out.put(wire::TextRecord{wire::byte_size(a.text)});
    out.put_text(a.text);
}

Fault take(wire::Reader &in, DriveAnswer &a)
{
    wire::TextRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    if (!in.take_text(a.text, record.bytes, max_drive_answer_bytes))
        return in.text_fault();
    return {};
}

void put(wire::Writer &out, const DriveAnswerFrom &a)
{
    out.put(DriveAnswerRecord{a.token, a.status, wire::byte_size(a.text)});
    out.put_text(a.text);
}

Fault take(wire::Reader &in, DriveAnswerFrom &a)
{
    DriveAnswerRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Token and status are taken as they come; whether anyone waits for the token is settled by
    // the station, not by the codec.
    a.token = record.token;
    a.status = record.status;
    if (!in.take_text(a.text, record.text_bytes, max_drive_answer_bytes))
        return in.text_fault();
    return {};
}

void put(wire::Writer &out, const MessageName &n)
{
    out.put(wire::TextRecord{wire::byte_size(n.name)});
    out.put_text(n.name);
}

Fault take(wire::Reader &in, MessageName &n)
{
    wire::TextRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // An empty name decodes without a fault. WindowStation answers it itself: register_message
    // with ERROR_INVALID_PARAMETER, open_mutex with ERROR_FILE_NOT_FOUND.
    if (!in.take_text(n.name, record.bytes, max_text_bytes))
        return in.text_fault();
    return {};
}

KORV_WIRE_DEFINE_CODEC(KORV_WINDOWS_CALLS)

} // namespace host::windows
