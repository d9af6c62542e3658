/*
 * Turns kernel, service control and registry calls into request frames for the host and turns the
 * replies back into the caller's types. A typical method fills an argument struct and passes it to
 * call or call_into, which hold lock_ for the whole exchange, so one request is in flight at a
 * time, and choose the shared-memory lane or the socket. Requests answered with a descriptor go
 * through call_for_descriptor, on the socket. A broken exchange resets connection_, and nothing
 * here opens it again: later calls come back with `received` false, which the methods report as
 * connection_lost_status, as ERROR_DEVICE_NOT_CONNECTED or as an empty list.
 */
#include "host/RemoteKernel.h"

#include "host/DriveWatchReceiver.h"
#include "host/Wire.h"

#include "base/Wipe.h"

#include <winerror.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

using namespace wire;

// Handles of the protocol are 32-bit client numbers; a wider value cannot be one of them.
std::uint32_t wire_handle(KernelHandle handle)
{
    // Plain truncation could name somebody else's file: 0x100000005 would become 5, a number that
    // may well be open. Such a value is sent as 0 instead, and the host decides what to answer.
    return handle > UINT32_MAX ? 0 : static_cast<std::uint32_t>(handle);
}

// The argument structs hold strings of their own, and a view does not convert to a string
// implicitly, so the copy is spelled out here once.
std::u16string owned(std::u16string_view text)
{
    return std::u16string(text);
}

// Sends a request's frame, wiped once sent as its operation asks.
bool send_request(int fd, const Request &request, std::uint32_t sequence)
{
    auto frame = encode_request(request, sequence);
    // The result is kept rather than returned at once because the wipe has to run after a failed
    // write as well as after a good one.
    bool sent = write_fully(fd, frame);
    if (wiped_after_use(request.op))
        base::wipe(std::span(frame));
    return sent;
}

} // namespace

// How long a client sleeps on the lane before it looks whether the host is still there.
constexpr std::chrono::milliseconds host_check_interval{50};

RemoteKernel::RemoteKernel(UniqueFd connection) : connection_(std::move(connection))
{
    // The lane is set up before the constructor returns, so the first ordinary request can already
    // use it. A failure here is not reported: channel_ just stays unset.
    open_channel();
}

// Without a lane every request goes over the socket, which is only slower.
void RemoteKernel::open_channel()
{
    UniqueFd file;
    Reply reply = call_for_descriptor({Op::open_channel, NoArguments{}}, file);
    // call_for_descriptor takes lock_ itself and has released it by now; the guard here covers
    // only the change of channel_.
    std::lock_guard guard(lock_);
    // The host reports the size of the file it made, and it must equal channel_size before the
    // file is mapped. A host with another layout therefore leaves the client on the socket instead
    // of sharing memory the two sides would read differently.
    if (reply.received && NT_SUCCESS(reply.head.status) && file && reply.head.value == channel_size)
        channel_ = Channel::map(std::move(file));
}

// Sends a request whose reply brings a file descriptor. Descriptors travel only over the socket,
// so the lane is passed by even when it is open. `received` tells whether a well-formed reply
// came; the caller must still look at its status and at whether `descriptor` was filled.
RemoteKernel::Reply RemoteKernel::call_for_descriptor(const Request &request, UniqueFd &descriptor)
{
    std::lock_guard guard(lock_);
    Reply reply;
    if (!connection_)
        return reply;
    std::uint32_t sequence = ++sequence_;
    // Raised before the frame is written, so a host that sees the frame can already see the flag.
    // The flag is only ever set here, and call_on_socket does the same for its own frames.
    if (channel_)
        channel_.control().socket_frame_pending.store(1, std::memory_order_seq_cst);
    int fd = connection_.get();
    FrameHeader header{};
    // The descriptor comes attached to the reply's bytes, so header and head are received
    // together, 12 + 8 = 20 bytes, instead of the header first. That works only because these
    // replies have no payload, which the body_length check below insists on.
    std::byte frame[sizeof(FrameHeader) + sizeof(ReplyHead)];
    if (!write_fully(fd, encode_request(request, sequence)) || !receive_with_descriptor(fd, frame, descriptor)) {
        // After a failed write or a partial read nobody knows where the next frame begins, so the
        // connection is given up rather than used again.
        connection_.reset();
        return reply;
    }
    std::memcpy(&header, frame, sizeof(header));
    std::memcpy(&reply.head, frame + sizeof(header), sizeof(reply.head));
    // The sequence and the op must both echo the request. Anything else means the two sides no
    // longer agree on which reply belongs to which request, and every later reply would be wrong
    // too.
    if (header.version != protocol_version || header.body_length != sizeof(ReplyHead) || header.sequence != sequence ||
        header.op != static_cast<std::uint16_t>(request.op)) {
        connection_.reset();
        return reply;
    }
    reply.received = true;
    return reply;
}

NtResult<std::unique_ptr<DriveWatch>> RemoteKernel::watch_drives(DriveChangeListener listener)
{
    // Built on watch_broadcasts: the wrapper passes on only the DriveChange alternative and drops
    // the other kinds without a word. The listener is moved into the wrapper, so it lives as long
    // as the watch does.
    return watch_broadcasts([listener = std::move(listener)](const Broadcast &broadcast) {
        if (const auto *change = std::get_if<DriveChange>(&broadcast))
            listener(*change);
    });
}

DWORD RemoteKernel::send_device_broadcast(const DeviceBroadcast &broadcast)
{
    Reply reply = call({Op::send_device_broadcast, broadcast});
    // The status of a broadcast is a Win32 error and is passed on as it is; a lost connection has
    // no reply to take one from, so it gets an error code of its own.
    return reply.received ? static_cast<DWORD>(reply.head.status) : ERROR_DEVICE_NOT_CONNECTED;
}

DWORD RemoteKernel::notify_shell_change(const ShellChange &change)
{
    Reply reply = call({Op::notify_shell_change, change});
    return reply.received ? static_cast<DWORD>(reply.head.status) : ERROR_DEVICE_NOT_CONNECTED;
}

// Asks for a watch and wraps the socket that comes with the reply. Events then arrive on that
// socket and not on connection_, which keeps the rule call_on_channel depends on: nothing but
// replies and the host's end is ever readable on connection_.
NtResult<std::unique_ptr<DriveWatch>> RemoteKernel::watch_broadcasts(BroadcastListener listener)
{
    UniqueFd socket;
    Reply reply = call_for_descriptor({Op::watch_drives, NoArguments{}}, socket);
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    // A success status without a descriptor leaves nothing to listen on, so it is turned into a
    // failure here instead of a watch that could never report.
    if (!socket)
        return platform::fail(STATUS_UNSUCCESSFUL);
    // The receiver owns the socket from here on and reads it on its own thread, without lock_.
    // Destroying the watch joins that thread, so it must not be destroyed from inside the
    // listener.
    return std::unique_ptr<DriveWatch>(std::make_unique<DriveWatchReceiver>(std::move(socket), std::move(listener)));
}

RemoteKernel::Reply RemoteKernel::call(Request request)
{
    // With an empty `data` the reply's payload always lands in reply.payload, which is where the
    // callers of this method look for it.
    return call_into(request, {});
}

// Does one exchange under lock_. A payload that fits into a non-empty `data` is written there and
// reply.payload stays empty; otherwise it goes to reply.payload. read uses this to have the bytes
// put straight into the caller's buffer.
RemoteKernel::Reply RemoteKernel::call_into(const Request &request, std::span<std::byte> data)
{
    std::lock_guard guard(lock_);
    if (!connection_)
        return {};
    if (channel_ && uses_channel(request.op))
        return call_on_channel(request, data);
    return call_on_socket(request, data);
}

// Puts the request into shared memory, publishes its number, wakes the host if it sleeps, then
// spins and sleeps by turns until the reply's number appears. The caller must hold lock_, as the
// lane has room for one request and one reply.
RemoteKernel::Reply RemoteKernel::call_on_channel(const Request &request, std::span<std::byte> data)
{
    Reply reply;
    std::uint32_t sequence = ++sequence_;
    auto frame = encode_request(request, sequence);
    // A frame too big for the lane goes over the socket. call_on_socket takes a fresh sequence
    // number, so the one taken above is skipped, which is harmless because replies are matched by
    // equality with the number sent.
    if (frame.size() > channel_request_size)
        return call_on_socket(request, data);
    // The bytes must be in place before request_sequence changes, since the new number is what
    // tells the host that a request is there to be read.
    std::memcpy(channel_.request_area().data(), frame.data(), frame.size());
    ChannelControl &control = channel_.control();
    // The lane counts its own requests, apart from sequence_, which socket frames advance too.
    // With lane_sequence_ at 6, previous is 6 and 7 is published; reply_sequence should then read
    // 6 while the host works and 7 once it has answered.
    std::uint32_t previous = lane_sequence_++;
    control.request_sequence.store(lane_sequence_, std::memory_order_seq_cst);
    // The number is published first and host_sleeping read second, both sequentially consistent.
    // In the other order the host could go to sleep between the two steps and the request would
    // wait with nobody ringing. The doorbell carries sequence 0 and is not waited for, as it has
    // no reply.
    if (control.host_sleeping.load(std::memory_order_seq_cst) &&
        !write_fully(connection_.get(), encode_request({Op::channel_doorbell, NoArguments{}}, 0))) {
        connection_.reset();
        return reply;
    }
    // The acquire load makes the reply's bytes visible once its number is seen; the reply area
    // must not be read before this holds.
    auto answered = [&] { return control.reply_sequence.load(std::memory_order_acquire) == lane_sequence_; };
    while (!answered()) {
        if (spin_until(answered))
            break;
        // The flag goes up before the last look at reply_sequence. A reply published before the
        // flag could be noticed is caught by that look, and one that slips in after it makes
        // futex_wait return at once, because the value is no longer `previous`. The time limit
        // bounds the sleep when no wake comes at all.
        control.client_sleeping.store(1, std::memory_order_seq_cst);
        if (control.reply_sequence.load(std::memory_order_seq_cst) == previous)
            futex_wait(control.reply_sequence, previous, host_check_interval);
        control.client_sleeping.store(0, std::memory_order_seq_cst);
        // The host never writes to the socket unasked: anything there now is its end.
        pollfd check{connection_.get(), POLLIN, 0};
        // The reply is looked at once more before the socket, so an answer the host left just
        // before it went away is still used. poll reports a hang-up or an error even though only
        // POLLIN is asked for, and the zero timeout keeps this a quick look.
        if (control.reply_sequence.load(std::memory_order_acquire) == previous && poll(&check, 1, 0) > 0) {
            connection_.reset();
            return reply;
        }
    }
    FrameHeader header{};
    auto area = channel_.reply_area();
    std::memcpy(&header, area.data(), sizeof(header));
    // Both length limits protect the arithmetic below: a body shorter than ReplyHead would make
    // the payload size wrap around, and one longer than the area would reach past the shared
    // memory.
    if (header.sequence != sequence || header.op != static_cast<std::uint16_t>(request.op) ||
        header.body_length < sizeof(ReplyHead) || header.body_length > area.size() - sizeof(FrameHeader)) {
        connection_.reset();
        return reply;
    }
    std::memcpy(&reply.head, area.data() + sizeof(FrameHeader), sizeof(reply.head));
    // For a body_length of 20 the payload starts at offset 12 + 8 = 20 of the area and is 20 - 8 =
    // 12 bytes long. It is copied out before returning because the next request on the lane reuses
    // the area.
    auto payload = area.subspan(sizeof(FrameHeader) + sizeof(ReplyHead), header.body_length - sizeof(ReplyHead));
    if (!data.empty() && payload.size() <= data.size())
        std::memcpy(data.data(), payload.data(), payload.size());
    else
        reply.payload.assign(payload.begin(), payload.end());
    reply.received = true;
    return reply;
}

// The same exchange as call_on_channel, over the stream. It needs lock_ held and connection_ open,
// both of which call_into sees to.
RemoteKernel::Reply RemoteKernel::call_on_socket(const Request &request, std::span<std::byte> data)
{
    Reply reply;
    std::uint32_t sequence = ++sequence_;
    if (channel_)
        channel_.control().socket_frame_pending.store(1, std::memory_order_seq_cst);
    int fd = connection_.get();
    FrameHeader header{};
    // The order of these conditions is the order of the protocol: each part is read only after the
    // one before it has passed. The limits on body_length come before anything is sized from it,
    // so a nonsensical length can neither wrap the subtraction below nor ask for an enormous
    // buffer.
    if (!send_request(fd, request, sequence) ||
        !read_fully(fd, std::as_writable_bytes(std::span(&header, 1))) || header.version != protocol_version ||
        header.sequence != sequence || header.op != static_cast<std::uint16_t>(request.op) ||
        header.body_length < sizeof(ReplyHead) || header.body_length > max_reply_body ||
        !read_fully(fd, std::as_writable_bytes(std::span(&reply.head, 1)))) {
        connection_.reset();
        return reply;
    }
    std::size_t rest = header.body_length - sizeof(ReplyHead);
    // A reply of 108 body bytes leaves 100 after the head. They go directly into `data` if it
    // holds at least 100 bytes, otherwise into reply.payload, so an unexpectedly long payload
    // never overruns the caller's buffer.
    bool direct = !data.empty() && rest <= data.size();
    if (!direct)
        reply.payload.resize(rest);
    if (!read_fully(fd, direct ? data.first(rest) : std::span(reply.payload))) {
        // `received` is still false here although head is already filled in, so callers must test
        // `received` before they trust the status.
        connection_.reset();
        return reply;
    }
    reply.received = true;
    return reply;
}

NtResult<OpenedFile> RemoteKernel::create_file(const CreateFileRequest &request)
{
    Reply reply = call({Op::create_file, CreateFileArguments{request}});
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    Reader reader(reply.payload);
    NumberRecord information{};
    // A payload too short for the record is reported like a lost connection, but connection_ stays
    // open: the whole frame has been consumed, so the stream still stands at the start of the next
    // one.
    if (!reader.take(information))
        return platform::fail(connection_lost_status);
    return OpenedFile{reply.head.value, information.number};
}

NTSTATUS RemoteKernel::close(KernelHandle handle)
{
    Reply reply = call({Op::close, HandleArgument{wire_handle(handle)}});
    return reply.received ? reply.head.status : connection_lost_status;
}

// Reads in pieces until the buffer is full, a piece comes back short or a piece fails. An empty
// buffer sends nothing and gives 0.
NtResult<ULONG> RemoteKernel::read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into)
{
    ULONG total = 0;
    // One request moves at most max_transfer bytes; a short piece is the end of the data.
    while (total < into.size()) {
        // A buffer of 2.5 MiB is asked for as 1 MiB, 1 MiB and 0.5 MiB, each at `offset` plus what
        // is already there. If the second piece gives only 300 bytes, the loop stops with a total
        // of 1048876.
        auto piece = into.subspan(total, std::min<std::size_t>(into.size() - total, max_transfer));
        Reply reply = call_into({Op::read, TransferArguments{wire_handle(handle), static_cast<std::uint32_t>(piece.size()),
                                                             offset + total, {}}},
                                piece);
        if (!reply.received)
            return platform::fail(connection_lost_status);
        if (!NT_SUCCESS(reply.head.status)) {
            // Bytes already read are not thrown away: the call succeeds with the shorter count,
            // and the failing status is not reported.
            if (total > 0)
                break;
            return platform::fail(reply.head.status);
        }
        // A count above what was asked for cannot be true and would push `total` past the buffer,
        // so the reply is refused.
        if (reply.head.value > piece.size())
            return platform::fail(connection_lost_status);
        total += reply.head.value;
        if (reply.head.value < piece.size())
            break;
    }
    return total;
}

NtResult<ULONG> RemoteKernel::write(KernelHandle handle, LONGLONG offset, std::span<const std::byte> from)
{
    ULONG total = 0;
    // The test comes last so that an empty write still sends one request of length 0, and the
    // caller gets the host's verdict on the handle instead of an assumed success.
    do {
        auto piece = from.subspan(total, std::min<std::size_t>(from.size() - total, max_transfer));
        Reply reply = call({Op::write, TransferArguments{wire_handle(handle), static_cast<std::uint32_t>(piece.size()),
                                                         offset + total, piece}});
        if (!reply.received)
            return platform::fail(connection_lost_status);
        if (!NT_SUCCESS(reply.head.status)) {
            // As in read, a failure after some progress yields the count written so far; only a
            // failure of the first piece is returned as an error.
            if (total > 0)
                break;
            return platform::fail(reply.head.status);
        }
        // The count is capped at the piece's size, so `total` never passes from.size() and the
        // next subspan stays in range.
        total += std::min<ULONG>(reply.head.value, static_cast<ULONG>(piece.size()));
        if (reply.head.value < piece.size())
            break;
    } while (total < from.size());
    return total;
}

NTSTATUS RemoteKernel::flush(KernelHandle handle)
{
    Reply reply = call({Op::flush, HandleArgument{wire_handle(handle)}});
    return reply.received ? reply.head.status : connection_lost_status;
}

// The shared path of the device, file system and volume information requests, which differ only in
// op and in what `code` means.
ControlResult RemoteKernel::control(Op op, KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                    ULONG output_length)
{
    // Unlike reads and writes, a control request cannot be cut into pieces, so one above 1 MiB in
    // either direction is refused before anything is sent.
    if (input.size() > max_transfer || output_length > max_transfer)
        return {STATUS_INVALID_PARAMETER, {}};
    Reply reply = call({op, ControlArguments{wire_handle(handle), code, output_length, input}});
    // head.value is the number of output bytes, so it has to match the payload that really came
    // and stay within what the caller made room for.
    if (!reply.received || reply.payload.size() != reply.head.value || reply.head.value > output_length)
        return {connection_lost_status, {}};
    // Status and data are returned together even when the status is no success, since a control
    // operation can give partial output along with a warning.
    return {reply.head.status, {reply.payload.begin(), reply.payload.end()}};
}

ControlResult RemoteKernel::query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                                    ULONG output_length)
{
    return control(Op::query_volume_information, handle, static_cast<ULONG>(type), {}, output_length);
}

NTSTATUS RemoteKernel::set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                              std::span<const std::byte> record)
{
    // A set expects no output, so output_length is 0, and a reply that carries data anyway is
    // reported as connection_lost_status.
    return control(Op::set_volume_information, handle, static_cast<ULONG>(type), record, 0).status;
}

ControlResult RemoteKernel::device_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                           ULONG output_length)
{
    return control(Op::device_control, handle, code, input, output_length);
}

ControlResult RemoteKernel::file_system_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                                ULONG output_length)
{
    return control(Op::file_system_control, handle, code, input, output_length);
}

NtResult<BasicInformation> RemoteKernel::query_basic_information(KernelHandle handle)
{
    Reply reply = call({Op::query_basic_information, HandleArgument{wire_handle(handle)}});
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    Reader reader(reply.payload);
    BasicRecord b{};
    if (!reader.take(b))
        return platform::fail(connection_lost_status);
    return BasicInformation{b.creation_time, b.last_access_time, b.last_write_time, b.change_time, b.file_attributes};
}

NTSTATUS RemoteKernel::set_basic_information(KernelHandle handle, const BasicInformation &information)
{
    Reply reply = call({Op::set_basic_information, SetBasicArguments{wire_handle(handle), information}});
    return reply.received ? reply.head.status : connection_lost_status;
}

NtResult<StandardInformation> RemoteKernel::query_standard_information(KernelHandle handle)
{
    Reply reply = call({Op::query_standard_information, HandleArgument{wire_handle(handle)}});
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    Reader reader(reply.payload);
    StandardRecord s{};
    if (!reader.take(s))
        return platform::fail(connection_lost_status);
    return StandardInformation{s.allocation_size, s.end_of_file, s.number_of_links, s.delete_pending != 0,
                               s.directory != 0};
}

NTSTATUS RemoteKernel::set_delete_on_close(KernelHandle handle, bool delete_file)
{
    Reply reply = call({Op::set_delete_on_close, FlagArguments{wire_handle(handle), delete_file}});
    return reply.received ? reply.head.status : connection_lost_status;
}

NTSTATUS RemoteKernel::rename(KernelHandle handle, std::u16string_view new_path, bool replace_existing)
{
    // The path is copied into the request, so the caller's view is needed only for the duration of
    // this call.
    Reply reply = call({Op::rename, HandleTextArguments{wire_handle(handle), replace_existing, owned(new_path)}});
    return reply.received ? reply.head.status : connection_lost_status;
}

NtResult<std::vector<DirectoryEntry>> RemoteKernel::query_directory(KernelHandle handle, std::u16string_view pattern,
                                                                    bool restart_scan)
{
    Reply reply = call({Op::query_directory, HandleTextArguments{wire_handle(handle), restart_scan, owned(pattern)}});
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    Reader reader(reply.payload);
    CountRecord count{};
    // The result is not tested here: a failed take leaves the zero count or stops the loop through
    // reader.ok(), and the at_end test below has the last word.
    reader.take(count);
    std::vector<DirectoryEntry> entries;
    // The count only bounds the loop and sizes no allocation. A count larger than the data ends at
    // the first entry that cannot be read.
    for (std::uint32_t i = 0; i < count.count && reader.ok(); ++i) {
        DirectoryEntryRecord r{};
        DirectoryEntry e;
        if (reader.take(r) && reader.take_text(e.name, r.name_bytes, max_path_bytes) &&
            reader.take_text(e.short_name, r.short_name_bytes, max_path_bytes)) {
            e.creation_time = r.creation_time;
            e.last_access_time = r.last_access_time;
            e.last_write_time = r.last_write_time;
            e.change_time = r.change_time;
            e.end_of_file = r.end_of_file;
            e.allocation_size = r.allocation_size;
            e.file_attributes = r.file_attributes;
            entries.push_back(std::move(e));
        }
    }
    // The list is returned whole or not at all. Leftover bytes mean the entries were not read as
    // the host meant them, so even those that parsed are dropped.
    if (!reader.at_end())
        return platform::fail(connection_lost_status);
    return entries;
}

NTSTATUS RemoteKernel::define_dos_device(std::u16string_view name, std::u16string_view target)
{
    Reply reply = call({Op::define_dos_device, DosDeviceArguments{owned(name), owned(target), false}});
    return reply.received ? reply.head.status : connection_lost_status;
}

NTSTATUS RemoteKernel::remove_dos_device(std::u16string_view name, const std::u16string *exact_target)
{
    // The flag, not the text, tells the two cases apart: a null exact_target sends an empty target
    // with exact_match false, while a pointer to an empty string sends the same text with
    // exact_match true.
    Reply reply = call({Op::remove_dos_device,
                        DosDeviceArguments{owned(name), exact_target ? *exact_target : u"", exact_target != nullptr}});
    return reply.received ? reply.head.status : connection_lost_status;
}

// Serves both DOS device queries, whose payloads have one form: a count, then for each text its
// length in bytes and the text itself. The rules for a bad count or leftover bytes are those of
// query_directory.
NtResult<std::vector<std::u16string>> RemoteKernel::text_list(Request request)
{
    Reply reply = call(std::move(request));
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    Reader reader(reply.payload);
    CountRecord count{};
    reader.take(count);
    std::vector<std::u16string> texts;
    for (std::uint32_t i = 0; i < count.count && reader.ok(); ++i) {
        TextRecord length{};
        std::u16string text;
        if (reader.take(length) && reader.take_text(text, length.bytes, max_path_bytes))
            texts.push_back(std::move(text));
    }
    if (!reader.at_end())
        return platform::fail(connection_lost_status);
    return texts;
}

NtResult<std::vector<std::u16string>> RemoteKernel::query_dos_device(std::u16string_view name)
{
    return text_list({Op::query_dos_device, DosDeviceArguments{owned(name), {}, false}});
}

NtResult<std::vector<std::u16string>> RemoteKernel::list_dos_devices()
{
    return text_list({Op::list_dos_devices, NoArguments{}});
}

std::vector<DriveLetter> RemoteKernel::list_drives()
{
    Reply reply = call({Op::list_drives, NoArguments{}});
    std::vector<DriveLetter> drives;
    // There is no way to return an error from here, so a failure looks the same to the caller as a
    // host without drives. A malformed list below ends the same way.
    if (!reply.received || !NT_SUCCESS(reply.head.status))
        return drives;
    Reader reader(reply.payload);
    CountRecord count{};
    reader.take(count);
    for (std::uint32_t i = 0; i < count.count && reader.ok(); ++i) {
        DriveRecord r{};
        if (reader.take(r))
            drives.push_back({static_cast<char16_t>(r.letter), static_cast<DriveType>(r.type)});
    }
    return reader.at_end() ? drives : std::vector<DriveLetter>{};
}

NTSTATUS RemoteKernel::load_driver(std::u16string_view driver_name, std::u16string_view image_path)
{
    Reply reply = call({Op::load_driver, DriverArguments{owned(driver_name), owned(image_path)}});
    return reply.received ? reply.head.status : connection_lost_status;
}

NTSTATUS RemoteKernel::unload_driver(std::u16string_view driver_name)
{
    Reply reply = call({Op::unload_driver, DriverArguments{owned(driver_name), {}}});
    return reply.received ? reply.head.status : connection_lost_status;
}

NtResult<ULONG> RemoteKernel::attach_disk(const std::string &image_path, const DiskOptions &options)
{
    Reply reply = call({Op::attach_disk, AttachArguments{image_path, options}});
    if (!reply.received)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply.head.status))
        return platform::fail(reply.head.status);
    // The disk's number travels in the reply head, so there is no payload to read. It is the
    // number detach_disk expects back.
    return reply.head.value;
}

NTSTATUS RemoteKernel::detach_disk(ULONG number, bool floppy)
{
    Reply reply = call({Op::detach_disk, DetachArguments{number, floppy}});
    return reply.received ? reply.head.status : connection_lost_status;
}

std::vector<AttachedDisk> RemoteKernel::list_disks()
{
    Reply reply = call({Op::list_disks, NoArguments{}});
    std::vector<AttachedDisk> disks;
    if (!reply.received || !NT_SUCCESS(reply.head.status))
        return disks;
    Reader reader(reply.payload);
    CountRecord count{};
    reader.take(count);
    for (std::uint32_t i = 0; i < count.count && reader.ok(); ++i) {
        DiskRecord r{};
        AttachedDisk disk;
        if (reader.take(r) && reader.take_text(disk.image_path, r.path_bytes, max_path_bytes)) {
            disk.number = r.number;
            // The two flags are independent bits: 1 is removable only, 2 is floppy only, 3 is
            // both. Other bits are ignored.
            disk.removable = (r.flags & disk_removable) != 0;
            disk.floppy = (r.flags & disk_floppy) != 0;
            disks.push_back(std::move(disk));
        }
    }
    return reader.at_end() ? disks : std::vector<AttachedDisk>{};
}

void RemoteKernel::shutdown()
{
    // The reply is dropped, so returning from here does not show that the host has ended;
    // wait_for_disconnect is what waits for that.
    call({Op::shutdown, NoArguments{}});
}

void RemoteKernel::wait_for_disconnect()
{
    // lock_ is held for the entire wait, so calls from other threads block until the host is gone
    // and then find connection_ empty.
    std::lock_guard guard(lock_);
    if (!connection_)
        return;
    std::byte ignored[64];
    // Whatever still arrives is read and discarded in blocks of 64 bytes; the loop ends when a
    // block can no longer be filled, at the end of the stream or on an error.
    while (read_fully(connection_.get(), ignored)) {
    }
    connection_.reset();
}

WinResult<ServiceHandle> RemoteKernel::service_handle(Request request)
{
    Reply reply = call(std::move(request));
    if (!reply.received)
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    // Service statuses are Win32 errors, so they are compared with ERROR_SUCCESS. NT_SUCCESS
    // accepts any value that is not negative and would take an access denied, which is 5, for a
    // success.
    if (reply.head.status != ERROR_SUCCESS)
        return platform::fail(static_cast<DWORD>(reply.head.status));
    return reply.head.value;
}

// Serves start, control and query, which all answer with the service's state as payload. A success
// status with too short a payload counts as a lost connection, so a caller never gets a state of
// zeros.
WinResult<ServiceState> RemoteKernel::service_state(Request request)
{
    Reply reply = call(std::move(request));
    if (!reply.received)
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    if (reply.head.status != ERROR_SUCCESS)
        return platform::fail(static_cast<DWORD>(reply.head.status));
    Reader reader(reply.payload);
    ServiceStateRecord r{};
    if (!reader.take(r))
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    return ServiceState{r.service_type, r.current_state, r.controls_accepted, r.win32_exit_code};
}

WinResult<ServiceHandle> RemoteKernel::open_manager(DWORD desired_access)
{
    // The `value` field carries the access mask here and in open_service, but the control code in
    // control_service; the op decides how it is read.
    return service_handle({Op::sc_open_manager, ServiceArguments{0, desired_access, {}}});
}

WinResult<ServiceHandle> RemoteKernel::create_service(ServiceHandle manager, const ServiceConfig &config,
                                                      DWORD desired_access)
{
    return service_handle({Op::sc_create_service, CreateServiceArguments{manager, desired_access, config}});
}

WinResult<ServiceHandle> RemoteKernel::open_service(ServiceHandle manager, std::string_view name,
                                                    DWORD desired_access)
{
    return service_handle({Op::sc_open_service, ServiceArguments{manager, desired_access, std::string(name)}});
}

WinResult<ServiceState> RemoteKernel::start_service(ServiceHandle service)
{
    return service_state({Op::sc_start_service, HandleArgument{service}});
}

WinResult<ServiceState> RemoteKernel::control_service(ServiceHandle service, DWORD control)
{
    return service_state({Op::sc_control_service, ServiceArguments{service, control, {}}});
}

WinResult<ServiceState> RemoteKernel::query_status(ServiceHandle service)
{
    return service_state({Op::sc_query_status, HandleArgument{service}});
}

DWORD RemoteKernel::delete_service(ServiceHandle service)
{
    Reply reply = call({Op::sc_delete_service, HandleArgument{service}});
    return reply.received ? static_cast<DWORD>(reply.head.status) : ERROR_DEVICE_NOT_CONNECTED;
}

DWORD RemoteKernel::close_handle(ServiceHandle handle)
{
    Reply reply = call({Op::sc_close_handle, HandleArgument{handle}});
    return reply.received ? static_cast<DWORD>(reply.head.status) : ERROR_DEVICE_NOT_CONNECTED;
}

// Sends a registry request and sorts out both kinds of failure, so a caller that gets a Reply
// knows its status was ERROR_SUCCESS and has only handle or payload left to read.
WinResult<RemoteKernel::Reply> RemoteKernel::registry_call(Request request)
{
    Reply reply = call(std::move(request));
    if (!reply.received)
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    if (reply.head.status != ERROR_SUCCESS)
        return platform::fail(static_cast<DWORD>(reply.head.status));
    return reply;
}

// For operations whose only answer is a status: the reply itself is discarded.
DWORD RemoteKernel::registry_error(Request request)
{
    auto reply = registry_call(std::move(request));
    return reply ? ERROR_SUCCESS : reply.error();
}

namespace {

std::string owned_text(std::string_view text)
{
    return std::string(text);
}

// A value's record, name and data, as a query or an enumeration answers them.
bool read_value(Reader &reader, NamedValue &out)
{
    RegistryValueRecord record{};
    std::span<const std::byte> data;
    // The order matters, as each length comes from the record read first. The data's length is
    // checked against max_value_data before the bytes are taken, and nothing may be left after
    // them.
    if (!reader.take(record) || !reader.take_text(out.name, record.name_bytes, max_path_bytes) ||
        record.data_bytes > max_value_data || !reader.take_bytes(data, record.data_bytes) || !reader.at_end())
        return false;
    // `data` is only a view of the reply's payload, which dies with the reply, so the bytes are
    // copied into the result.
    out.value = {record.type, {data.begin(), data.end()}};
    return true;
}

} // namespace

WinResult<RegistryHandle> RemoteKernel::open_key(RegistryHandle parent, std::string_view path, DWORD access)
{
    RegistryArguments arguments;
    arguments.handle = parent;
    arguments.access = access;
    arguments.name = owned_text(path);
    auto reply = registry_call({Op::reg_open_key, std::move(arguments)});
    if (!reply)
        return platform::fail(reply.error());
    return reply.value().head.value;
}

WinResult<CreatedKey> RemoteKernel::create_key(RegistryHandle parent, std::string_view path, DWORD options,
                                               DWORD access)
{
    RegistryArguments arguments;
    arguments.handle = parent;
    arguments.access = access;
    arguments.options = options;
    arguments.name = owned_text(path);
    auto reply = registry_call({Op::reg_create_key, std::move(arguments)});
    if (!reply)
        return platform::fail(reply.error());
    Reader reader(reply.value().payload);
    NumberRecord disposition{};
    // The new handle is in the reply head and the disposition, created or merely opened, in the
    // payload. Without a complete payload the call fails even though the status was a success.
    if (!reader.take(disposition) || !reader.at_end())
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    return CreatedKey{reply.value().head.value, disposition.number};
}

WinResult<RegistryValue> RemoteKernel::query_value(RegistryHandle key, std::string_view name)
{
    RegistryArguments arguments;
    arguments.handle = key;
    arguments.name = owned_text(name);
    auto reply = registry_call({Op::reg_query_value, std::move(arguments)});
    if (!reply)
        return platform::fail(reply.error());
    Reader reader(reply.value().payload);
    NamedValue value;
    if (!read_value(reader, value))
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    // read_value fills a NamedValue for queries and enumerations alike; the caller already knows
    // the name here, so only the value is moved out.
    return std::move(value.value);
}

DWORD RemoteKernel::set_value(RegistryHandle key, std::string_view name, DWORD type, std::span<const std::byte> data)
{
    // Both limits are in bytes and are checked before sending, so an oversized value costs no
    // round trip and leaves the connection as it was.
    if (data.size() > max_value_data || name.size() > max_path_bytes)
        return ERROR_INVALID_PARAMETER;
    RegistryArguments arguments;
    arguments.handle = key;
    arguments.type = type;
    arguments.name = owned_text(name);
    // This stays a view of the caller's buffer. That is enough because the request is encoded into
    // a frame before this call returns.
    arguments.data = data;
    return registry_error({Op::reg_set_value, std::move(arguments)});
}

DWORD RemoteKernel::delete_value(RegistryHandle key, std::string_view name)
{
    RegistryArguments arguments;
    arguments.handle = key;
    arguments.name = owned_text(name);
    return registry_error({Op::reg_delete_value, std::move(arguments)});
}

DWORD RemoteKernel::delete_key(RegistryHandle parent, std::string_view path)
{
    RegistryArguments arguments;
    arguments.handle = parent;
    arguments.name = owned_text(path);
    return registry_error({Op::reg_delete_key, std::move(arguments)});
}

// Fetches one subkey per call, so a caller walks the list by raising `index`. The host's error for
// an index it cannot serve is passed on unchanged.
WinResult<SubkeyEntry> RemoteKernel::enum_key(RegistryHandle key, DWORD index)
{
    RegistryArguments arguments;
    arguments.handle = key;
    arguments.index = index;
    auto reply = registry_call({Op::reg_enum_key, std::move(arguments)});
    if (!reply)
        return platform::fail(reply.error());
    Reader reader(reply.value().payload);
    SubkeyRecord record{};
    SubkeyEntry entry;
    if (!reader.take(record) || !reader.take_text(entry.name, record.name_bytes, max_path_bytes) || !reader.at_end())
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    entry.last_write_time = record.last_write_time;
    return entry;
}

WinResult<NamedValue> RemoteKernel::enum_value(RegistryHandle key, DWORD index)
{
    RegistryArguments arguments;
    arguments.handle = key;
    arguments.index = index;
    auto reply = registry_call({Op::reg_enum_value, std::move(arguments)});
    if (!reply)
        return platform::fail(reply.error());
    Reader reader(reply.value().payload);
    NamedValue value;
    if (!read_value(reader, value))
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    // Here the name is part of the answer, unlike in query_value, so the whole NamedValue is
    // returned.
    return value;
}

DWORD RemoteKernel::close_key(RegistryHandle key)
{
    return registry_error({Op::reg_close_key, HandleArgument{key}});
}

} // namespace host
