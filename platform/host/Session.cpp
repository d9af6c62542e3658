/*
 * Answers a session's decoded requests by calling the kernel, service, registry and broadcast
 * interfaces and packing what they return into reply frames. answer builds a frame with a Writer
 * and hands the request to answer_kernel, answer_services or answer_registry according to its op,
 * while answer_into delivers the reply in a frame the caller supplies. Reads take a separate path
 * through answer_read, which fills the frame directly. The handlers share handles_, which maps the
 * numbers a client sees to a kind and a target: insert adds entries, find checks them, and the
 * destructor closes what is left. A reply is a FrameHeader, a ReplyHead and then whatever data the
 * op adds.
 */
#include "host/Session.h"

#include "host/Wire.h"

#include "base/Wipe.h"

#include <winerror.h>

#include <cstring>

namespace host {
namespace {

using namespace wire;

// A reply frame is built in place: the header's length is filled once the body is complete.
Writer start_reply()
{
    Writer out;
    out.put(FrameHeader{});
    return out;
}

// Needs a Writer that came from start_reply: the header is copied over the placeholder at the
// front, and the length is the buffer size less that header. A reply holding just a ReplyHead
// therefore has length sizeof(ReplyHead).
std::vector<std::byte> finish_reply(Writer &out, std::uint16_t op, std::uint32_t sequence)
{
    auto &buffer = out.buffer();
    FrameHeader header{static_cast<std::uint32_t>(buffer.size() - sizeof(FrameHeader)), protocol_version, op,
                       sequence};
    std::memcpy(buffer.data(), &header, sizeof(header));
    // buffer is a reference, so without std::move the whole reply would be copied. The Writer must
    // not be used after this.
    return std::move(buffer);
}

// The status field carries an NTSTATUS for kernel ops and a Win32 error for service and registry
// ops. The meaning of value depends on the op: a new handle, a byte count or a disk number, and
// zero where there is nothing to report.
void put_head(Writer &out, std::int32_t status, std::uint32_t value = 0)
{
    out.put(ReplyHead{status, value});
}

// Lengths are in bytes and the texts carry no terminator, so a reader needs each TextRecord to
// find where the next one starts. The text u"C:" is sent as a length of 4 followed by 4 bytes.
void put_text_list(Writer &out, const std::vector<std::u16string> &texts)
{
    out.put(CountRecord{static_cast<std::uint32_t>(texts.size())});
    for (const auto &text : texts) {
        out.put(TextRecord{byte_size(text)});
        out.put_text(text);
    }
}

void put_state(Writer &out, const ServiceState &state)
{
    out.put(ServiceStateRecord{state.service_type, state.current_state, state.controls_accepted,
                               state.win32_exit_code});
}

// std::get throws std::bad_variant_access if the request holds another alternative, so every op
// must be paired here with the same argument type its decoder stored.
template <typename Shape>
const Shape &shape(const Request &request)
{
    return std::get<Shape>(request.arguments);
}

} // namespace

// The destructor still calls the kernel, service and registry objects, so they must outlive the
// session.
Session::Session(KernelServices &kernel, ServiceControl &services, RegistryControl &registry,
                 BroadcastControl &broadcasts, pid_t pid)
    : kernel_(kernel), services_(services), registry_(registry), broadcasts_(broadcasts), pid_(pid)
{
}

// Closes what the client left open. Targets are numbers private to the interface that issued them,
// so the kind decides which one gets the close. Handles closed by request were erased from the
// table and are not closed again here.
Session::~Session()
{
    for (const auto &[handle, entry] : handles_) {
        if (entry.kind == Kind::kernel)
            kernel_.close(entry.target);
        else if (entry.kind == Kind::service)
            services_.close_handle(static_cast<ServiceHandle>(entry.target));
        else
            registry_.close_key(static_cast<RegistryHandle>(entry.target));
    }
}

NtResult<UniqueFd> Session::watch_drives()
{
    // Checked before anything is opened, so a refused call leaves no broadcast behind.
    if (drive_watches_.size() >= max_drive_watches)
        return platform::fail(STATUS_INSUFFICIENT_RESOURCES);
    auto broadcast = open_drive_broadcast(broadcasts_);
    if (!broadcast)
        return platform::fail(broadcast.error());
    // The two ends part here: the session keeps the watch, which must last beyond this call, and
    // the caller gets the receiver.
    drive_watches_.push_back(std::move(broadcast.value().watch));
    return std::move(broadcast.value().receiver);
}

// The client gets the session's own number and not the target, so a number means something only
// within the session that issued it. With next_handle_ at 8 this returns 8 and the next call
// returns 12; closing a handle does not free its number for reuse.
std::uint32_t Session::insert(Kind kind, std::uint64_t target)
{
    // Multiples of four, as Windows numbers handles; wrapping would take a billion opens.
    std::uint32_t handle = next_handle_;
    next_handle_ += 4;
    handles_.emplace(handle, Entry{kind, target});
    return handle;
}

// A handle of the wrong kind is treated just like an unknown one, so a service handle sent with a
// file op is refused and its target never reaches the kernel interface. The pointer refers to an
// entry in handles_ and must not be used once that entry is erased.
const Session::Entry *Session::find(std::uint32_t handle, Kind kind) const
{
    auto it = handles_.find(handle);
    return it != handles_.end() && it->second.kind == kind ? &it->second : nullptr;
}

// Builds a reply with no data after its head. answer_into uses it when the real reply does not
// fit.
std::vector<std::byte> Session::status_reply(std::uint16_t op, std::uint32_t sequence, NTSTATUS status,
                                             std::uint32_t value)
{
    Writer out = start_reply();
    put_head(out, status, value);
    return finish_reply(out, op, sequence);
}

std::vector<std::byte> Session::answer(const Request &request, std::uint32_t sequence)
{
    if (request.op == Op::read) {
        const auto &read = shape<TransferArguments>(request);
        // Sized for a full read, then cut to what answer_read reports. A read of 4096 bytes that
        // yields 100 leaves the two heads plus 100 bytes; a failed one leaves the two heads alone.
        std::vector<std::byte> frame(sizeof(FrameHeader) + sizeof(ReplyHead) + read.length);
        frame.resize(answer_read(read, sequence, frame));
        return frame;
    }
    Writer out = start_reply();
    // The range tests depend on the order of the Op enumerators: a service op must lie between
    // sc_open_manager and sc_close_handle, and a registry op between reg_open_key and
    // reg_enum_value. An op outside both ranges that has no branch here ends in answer_kernel,
    // whose default case refuses it.
    if (request.op >= Op::sc_open_manager && request.op <= Op::sc_close_handle)
        answer_services(request, out);
    else if (request.op >= Op::reg_open_key && request.op <= Op::reg_enum_value)
        answer_registry(request, out);
    else if (request.op == Op::send_device_broadcast)
        put_head(out, static_cast<std::int32_t>(broadcasts_.send_device_broadcast(shape<DeviceBroadcast>(request))));
    else if (request.op == Op::notify_shell_change)
        put_head(out, static_cast<std::int32_t>(broadcasts_.notify_shell_change(shape<ShellChange>(request))));
    else
        answer_kernel(request, out);
    return finish_reply(out, static_cast<std::uint16_t>(request.op), sequence);
}

// The data is read straight into the reply frame: a read moves its bytes once inside the host.
std::size_t Session::answer_read(const TransferArguments &read, std::uint32_t sequence, std::span<std::byte> frame)
{
    constexpr size_t data_offset = sizeof(FrameHeader) + sizeof(ReplyHead);
    // Preset to the failure for an unknown handle, so when find returns null neither branch below
    // runs and this head is sent as it is.
    ReplyHead head{STATUS_INVALID_HANDLE, 0};
    if (frame.size() < data_offset + read.length)
        head.status = STATUS_BUFFER_TOO_SMALL;
    else if (const Entry *entry = find(read.handle, Kind::kernel)) {
        // The count is capped at the requested length, because it sets both the frame length and
        // the size returned to the caller; neither may reach past the part of the frame handed to
        // the read.
        auto result = kernel_.read(entry->target, read.offset, frame.subspan(data_offset, read.length));
        head = result ? ReplyHead{STATUS_SUCCESS, std::min(result.value(), read.length)}
                      : ReplyHead{result.error(), 0};
    }
    // Follows the same rule as finish_reply: the length leaves out the FrameHeader itself. For 100
    // bytes read it is sizeof(ReplyHead) + 100, while the function returns data_offset + 100, the
    // size of the whole frame.
    FrameHeader header{static_cast<std::uint32_t>(sizeof(ReplyHead) + head.value), protocol_version,
                       static_cast<std::uint16_t>(Op::read), sequence};
    std::memcpy(frame.data(), &header, sizeof(header));
    std::memcpy(frame.data() + sizeof(FrameHeader), &head, sizeof(head));
    return data_offset + head.value;
}

// A read goes straight into the caller's frame. Other ops are built in a vector first, since their
// size is known only once the reply is complete, and are then copied. The return value is the
// number of bytes of the frame in use.
std::size_t Session::answer_into(const Request &request, std::uint32_t sequence, std::span<std::byte> frame)
{
    if (request.op == Op::read)
        return answer_read(shape<TransferArguments>(request), sequence, frame);
    std::vector<std::byte> reply = answer(request, sequence);
    // The op has already run by now; just its reply is replaced by a bare status.
    if (reply.size() > frame.size())
        reply = status_reply(static_cast<std::uint16_t>(request.op), sequence, STATUS_BUFFER_TOO_SMALL);
    std::memcpy(frame.data(), reply.data(), reply.size());
    return reply.size();
}

// Each case writes exactly one ReplyHead, and writes it before any records, because the client
// reads the status first to learn whether data follows. Cases that work on an open object look the
// handle up first and answer STATUS_INVALID_HANDLE without calling the kernel interface.
void Session::answer_kernel(const Request &request, Writer &out)
{
    auto target = [&](std::uint32_t handle) -> const Entry * { return find(handle, Kind::kernel); };
    auto status_only = [&](NTSTATUS status) { put_head(out, status); };
    switch (request.op) {
    case Op::create_file: {
        auto opened = kernel_.create_file(shape<CreateFileArguments>(request).request);
        if (!opened) {
            status_only(opened.error());
            break;
        }
        // The handle is entered in the table only after a successful open, so a failure leaves
        // nothing to clean up. The information number follows the head as a record because the
        // head's one value is taken by the handle.
        put_head(out, STATUS_SUCCESS, insert(Kind::kernel, opened.value().handle));
        out.put(NumberRecord{opened.value().information});
        break;
    }
    case Op::close: {
        std::uint32_t handle = shape<HandleArgument>(request).handle;
        const Entry *entry = target(handle);
        if (!entry) {
            status_only(STATUS_INVALID_HANDLE);
            break;
        }
        // The close must come before the erase, since entry points into the table. The entry goes
        // even if the close reports an error, so the handle cannot be used again and the
        // destructor will not close the target a second time.
        NTSTATUS status = kernel_.close(entry->target);
        handles_.erase(handle);
        status_only(status);
        break;
    }
    case Op::write: {
        const auto &write = shape<TransferArguments>(request);
        const Entry *entry = target(write.handle);
        if (!entry) {
            status_only(STATUS_INVALID_HANDLE);
            break;
        }
        // The count of bytes written travels in the head's value, so a write reply has no records.
        auto written = kernel_.write(entry->target, write.offset, write.data);
        if (written)
            put_head(out, STATUS_SUCCESS, written.value());
        else
            status_only(written.error());
        break;
    }
    // These ops carry the same HandleArgument and need the same lookup, so they share a case and
    // part ways after it. The breaks inside the branches leave the whole switch, which keeps a
    // failed query from writing a second head.
    case Op::flush:
    case Op::query_basic_information:
    case Op::query_standard_information: {
        const Entry *entry = target(shape<HandleArgument>(request).handle);
        if (!entry) {
            status_only(STATUS_INVALID_HANDLE);
        } else if (request.op == Op::flush) {
            status_only(kernel_.flush(entry->target));
        } else if (request.op == Op::query_basic_information) {
            auto info = kernel_.query_basic_information(entry->target);
            if (!info) {
                status_only(info.error());
                break;
            }
            const BasicInformation &b = info.value();
            status_only(STATUS_SUCCESS);
            out.put(BasicRecord{b.creation_time, b.last_access_time, b.last_write_time, b.change_time,
                                b.file_attributes});
        } else {
            auto info = kernel_.query_standard_information(entry->target);
            if (!info) {
                status_only(info.error());
                break;
            }
            const StandardInformation &s = info.value();
            status_only(STATUS_SUCCESS);
            // The two flags are sent as single bytes because the record is copied out byte for
            // byte and needs a fixed layout.
            out.put(StandardRecord{s.allocation_size, s.end_of_file, s.number_of_links, static_cast<std::uint8_t>(s.delete_pending),
                                   static_cast<std::uint8_t>(s.directory), 0});
        }
        break;
    }
    case Op::device_control:
    case Op::file_system_control: {
        const auto &control = shape<ControlArguments>(request);
        const Entry *entry = target(control.handle);
        if (!entry) {
            status_only(STATUS_INVALID_HANDLE);
            break;
        }
        // NT_ERROR is true only for codes from 0xC0000000 up. A warning such as
        // STATUS_BUFFER_OVERFLOW (0x80000005) therefore keeps its output, which lets a client
        // receive partial data along with the status.
        ControlResult result =
            request.op == Op::device_control
                ? kernel_.device_control(entry->target, control.code, control.input, control.output_length)
                : kernel_.file_system_control(entry->target, control.code, control.input, control.output_length);
        // A driver never gets to return more than was asked for, nor data with an error.
        if (NT_ERROR(result.status))
            result.output.clear();
        // Trimmed before the head is written so that the count in the head matches the bytes after
        // it. If 512 bytes were asked for and 600 came back, the head says 512 and 512 bytes
        // follow.
        if (result.output.size() > control.output_length)
            result.output.resize(control.output_length);
        put_head(out, result.status, static_cast<std::uint32_t>(result.output.size()));
        out.put_bytes(result.output);
        base::wipe(std::span(result.output));
        break;
    }
    case Op::query_volume_information: {
        const auto &query = shape<ControlArguments>(request);
        const Entry *entry = target(query.handle);
        if (!entry) {
            status_only(STATUS_INVALID_HANDLE);
            break;
        }
        // Volume queries reuse ControlArguments, with the information class in the code field. The
        // output is cleared and trimmed under the same rules as for the control ops.
        ControlResult result = kernel_.query_volume_information(
            entry->target, static_cast<FS_INFORMATION_CLASS>(query.code), query.output_length);
        if (NT_ERROR(result.status))
            result.output.clear();
        if (result.output.size() > query.output_length)
            result.output.resize(query.output_length);
        put_head(out, result.status, static_cast<std::uint32_t>(result.output.size()));
        out.put_bytes(result.output);
        break;
    }
    case Op::set_volume_information: {
        const auto &set = shape<ControlArguments>(request);
        const Entry *entry = target(set.handle);
        // An unknown handle becomes the status itself, so there is one reply path; the setters
        // below use the same form.
        status_only(entry ? kernel_.set_volume_information(entry->target, static_cast<FS_INFORMATION_CLASS>(set.code),
                                                           set.input)
                          : STATUS_INVALID_HANDLE);
        break;
    }
    case Op::set_basic_information: {
        const auto &set = shape<SetBasicArguments>(request);
        const Entry *entry = target(set.handle);
        status_only(entry ? kernel_.set_basic_information(entry->target, set.information) : STATUS_INVALID_HANDLE);
        break;
    }
    case Op::set_delete_on_close: {
        const auto &set = shape<FlagArguments>(request);
        const Entry *entry = target(set.handle);
        status_only(entry ? kernel_.set_delete_on_close(entry->target, set.flag) : STATUS_INVALID_HANDLE);
        break;
    }
    case Op::rename: {
        const auto &rename = shape<HandleTextArguments>(request);
        const Entry *entry = target(rename.handle);
        status_only(entry ? kernel_.rename(entry->target, rename.text, rename.flag) : STATUS_INVALID_HANDLE);
        break;
    }
    case Op::query_directory: {
        const auto &query = shape<HandleTextArguments>(request);
        const Entry *entry = target(query.handle);
        if (!entry) {
            status_only(STATUS_INVALID_HANDLE);
            break;
        }
        auto entries = kernel_.query_directory(entry->target, query.text, query.flag);
        if (!entries) {
            status_only(entries.error());
            break;
        }
        status_only(STATUS_SUCCESS);
        out.put(CountRecord{static_cast<std::uint32_t>(entries.value().size())});
        for (const DirectoryEntry &e : entries.value()) {
            // Each record gives the byte lengths of the two names written right after it, long
            // name first. The order must stay as it is, since the lengths are all that separates
            // the names from each other and from the next record.
            out.put(DirectoryEntryRecord{e.creation_time, e.last_access_time, e.last_write_time, e.change_time,
                                         e.end_of_file, e.allocation_size, e.file_attributes, byte_size(e.name),
                                         byte_size(e.short_name)});
            out.put_text(e.name);
            out.put_text(e.short_name);
        }
        break;
    }
    case Op::define_dos_device: {
        const auto &define = shape<DosDeviceArguments>(request);
        status_only(kernel_.define_dos_device(define.name, define.target));
        break;
    }
    case Op::remove_dos_device: {
        const auto &remove = shape<DosDeviceArguments>(request);
        // The target is passed only for an exact match; otherwise the null pointer tells the
        // kernel interface that no target was given.
        status_only(kernel_.remove_dos_device(remove.name, remove.exact_match ? &remove.target : nullptr));
        break;
    }
    case Op::query_dos_device:
    case Op::list_dos_devices: {
        // The arguments are read only for query_dos_device. A list request need not hold
        // DosDeviceArguments, and calling shape on it unconditionally could throw.
        auto names = request.op == Op::list_dos_devices
                         ? kernel_.list_dos_devices()
                         : kernel_.query_dos_device(shape<DosDeviceArguments>(request).name);
        if (!names) {
            status_only(names.error());
            break;
        }
        status_only(STATUS_SUCCESS);
        put_text_list(out, names.value());
        break;
    }
    case Op::list_drives: {
        // Returns a plain list with no error to test, so the reply is always a success, with a
        // count of zero if there are no drives.
        auto drives = kernel_.list_drives();
        status_only(STATUS_SUCCESS);
        out.put(CountRecord{static_cast<std::uint32_t>(drives.size())});
        for (const DriveLetter &drive : drives)
            out.put(DriveRecord{static_cast<std::uint16_t>(drive.letter), 0, static_cast<std::uint32_t>(drive.type)});
        break;
    }
    case Op::load_driver: {
        const auto &driver = shape<DriverArguments>(request);
        status_only(kernel_.load_driver(driver.name, driver.image_path));
        break;
    }
    case Op::unload_driver:
        status_only(kernel_.unload_driver(shape<DriverArguments>(request).name));
        break;
    case Op::attach_disk: {
        const auto &attach = shape<AttachArguments>(request);
        // The number given to the new disk goes back in the head's value; detach_disk takes such a
        // number together with the floppy flag.
        auto number = kernel_.attach_disk(attach.image_path, attach.options);
        if (number)
            put_head(out, STATUS_SUCCESS, number.value());
        else
            status_only(number.error());
        break;
    }
    case Op::detach_disk:
        status_only(kernel_.detach_disk(shape<DetachArguments>(request).number, shape<DetachArguments>(request).floppy));
        break;
    case Op::list_disks: {
        auto disks = kernel_.list_disks();
        status_only(STATUS_SUCCESS);
        out.put(CountRecord{static_cast<std::uint32_t>(disks.size())});
        for (const AttachedDisk &disk : disks) {
            // The two properties are joined as bits: a disk with both carries disk_removable |
            // disk_floppy, and one with neither carries 0. The path's bytes follow the record.
            out.put(DiskRecord{disk.number, (disk.removable ? disk_removable : 0u) | (disk.floppy ? disk_floppy : 0u),
                               byte_size(disk.image_path)});
            out.put_text(disk.image_path);
        }
        break;
    }
    case Op::shutdown:
        // Called before the reply is written, so the client hears of success only after the call
        // has returned.
        kernel_.shutdown();
        status_only(STATUS_SUCCESS);
        break;
    default:
        status_only(STATUS_NOT_IMPLEMENTED);
        break;
    }
}

// Works like answer_kernel, but the status field holds a Win32 error. The lambdas keep replies
// uniform: a handle or a state record is sent only on success, and a failure sends the error
// alone.
void Session::answer_services(const Request &request, Writer &out)
{
    auto error_only = [&](DWORD error) { put_head(out, static_cast<std::int32_t>(error)); };
    // Manager handles and service handles are both stored as Kind::service, so this lookup does
    // not tell them apart.
    auto service_of = [&](std::uint32_t handle) -> const Entry * { return find(handle, Kind::service); };
    auto give_handle = [&](const WinResult<ServiceHandle> &opened) {
        if (opened)
            put_head(out, ERROR_SUCCESS, insert(Kind::service, opened.value()));
        else
            error_only(opened.error());
    };
    auto give_state = [&](const WinResult<ServiceState> &state) {
        if (!state) {
            error_only(state.error());
            return;
        }
        error_only(ERROR_SUCCESS);
        put_state(out, state.value());
    };
    switch (request.op) {
    case Op::sc_open_manager:
        // Needs no earlier handle: this op yields the manager handle that the create and open ops
        // look up. Of the arguments only value is used.
        give_handle(services_.open_manager(shape<ServiceArguments>(request).value));
        break;
    case Op::sc_create_service: {
        const auto &create = shape<CreateServiceArguments>(request);
        const Entry *manager = service_of(create.manager);
        if (!manager)
            error_only(ERROR_INVALID_HANDLE);
        else
            give_handle(services_.create_service(static_cast<ServiceHandle>(manager->target), create.config,
                                                 create.desired_access));
        break;
    }
    case Op::sc_open_service: {
        const auto &open = shape<ServiceArguments>(request);
        const Entry *manager = service_of(open.handle);
        if (!manager)
            error_only(ERROR_INVALID_HANDLE);
        else
            give_handle(services_.open_service(static_cast<ServiceHandle>(manager->target), open.name, open.value));
        break;
    }
    case Op::sc_control_service: {
        const auto &control = shape<ServiceArguments>(request);
        const Entry *service = service_of(control.handle);
        if (!service)
            error_only(ERROR_INVALID_HANDLE);
        else
            give_state(services_.control_service(static_cast<ServiceHandle>(service->target), control.value));
        break;
    }
    case Op::sc_start_service:
    case Op::sc_query_status:
    case Op::sc_delete_service:
    case Op::sc_close_handle: {
        std::uint32_t handle = shape<HandleArgument>(request).handle;
        const Entry *service = service_of(handle);
        if (!service) {
            error_only(ERROR_INVALID_HANDLE);
            break;
        }
        // Copied out of the entry because the close branch erases that entry before it uses the
        // target.
        auto target = static_cast<ServiceHandle>(service->target);
        if (request.op == Op::sc_start_service) {
            give_state(services_.start_service(target));
        } else if (request.op == Op::sc_query_status) {
            give_state(services_.query_status(target));
        } else if (request.op == Op::sc_delete_service) {
            error_only(services_.delete_service(target));
        } else {
            // Erased whatever the close returns, so the number is dead for the client and the
            // destructor will not close the target again.
            handles_.erase(handle);
            error_only(services_.close_handle(target));
        }
        break;
    }
    default:
        error_only(ERROR_INVALID_FUNCTION);
        break;
    }
}

} // namespace host

namespace host {

// Roots are fixed numbers that a client may use without opening them, so they pass through
// unchanged and have no table entry. Other handles must be in the table as registry keys. Zero
// means not found, and callers test for it before using the result.
RegistryHandle Session::registry_handle(std::uint32_t handle) const
{
    if (is_registry_root(handle))
        return handle;
    const Entry *entry = find(handle, Kind::registry);
    return entry ? static_cast<RegistryHandle>(entry->target) : 0;
}

void Session::answer_registry(const Request &request, Writer &out)
{
    auto error_only = [&](DWORD error) { put_head(out, static_cast<std::int32_t>(error)); };
    // The record comes first because it holds both lengths. A value named "Path" with 6 bytes of
    // data is sent as its type, 4 and 6, then the 4 name bytes, then the 6 data bytes.
    auto put_value = [&](const std::string &name, const RegistryValue &value) {
        out.put(RegistryValueRecord{value.type, byte_size(name), static_cast<std::uint32_t>(value.data.size())});
        out.put_text(name);
        out.put_bytes(value.data);
    };
    // Handled ahead of the switch because a close carries a HandleArgument; the
    // shape<RegistryArguments> call below would throw for it.
    if (request.op == Op::reg_close_key) {
        std::uint32_t handle = shape<HandleArgument>(request).handle;
        RegistryHandle key = registry_handle(handle);
        if (key == 0) {
            error_only(ERROR_INVALID_HANDLE);
            return;
        }
        // A root was never entered in the table, so there is nothing to erase. For other handles
        // key already holds a copy of the target, which keeps it usable after the erase.
        if (!is_registry_root(handle))
            handles_.erase(handle);
        error_only(registry_.close_key(key));
        return;
    }
    const auto &a = shape<RegistryArguments>(request);
    // One lookup serves all the ops below, so every case can rely on key being nonzero.
    RegistryHandle key = registry_handle(a.handle);
    if (key == 0) {
        error_only(ERROR_INVALID_HANDLE);
        return;
    }
    switch (request.op) {
    case Op::reg_open_key: {
        auto opened = registry_.open_key(key, a.name, a.access);
        if (opened)
            put_head(out, ERROR_SUCCESS, insert(Kind::registry, opened.value()));
        else
            error_only(opened.error());
        break;
    }
    case Op::reg_create_key: {
        auto created = registry_.create_key(key, a.name, a.options, a.access);
        if (!created) {
            error_only(created.error());
            break;
        }
        // The head's value is taken by the new handle, so the disposition follows in a record of
        // its own.
        put_head(out, ERROR_SUCCESS, insert(Kind::registry, created.value().handle));
        out.put(NumberRecord{created.value().disposition});
        break;
    }
    case Op::reg_query_value: {
        auto value = registry_.query_value(key, a.name);
        if (!value) {
            error_only(value.error());
            break;
        }
        error_only(ERROR_SUCCESS);
        // The client supplied the name, so it is sent back empty with a length of 0. The record
        // layout stays the same as for reg_enum_value.
        put_value({}, value.value());
        break;
    }
    case Op::reg_set_value:
        error_only(registry_.set_value(key, a.name, a.type, a.data));
        break;
    case Op::reg_delete_value:
        error_only(registry_.delete_value(key, a.name));
        break;
    case Op::reg_delete_key:
        error_only(registry_.delete_key(key, a.name));
        break;
    case Op::reg_enum_key: {
        // The index comes from the client and is passed on unchecked here; an index that enum_key
        // refuses comes back as its error, with no record.
        auto subkey = registry_.enum_key(key, a.index);
        if (!subkey) {
            error_only(subkey.error());
            break;
        }
        error_only(ERROR_SUCCESS);
        out.put(SubkeyRecord{subkey.value().last_write_time, byte_size(subkey.value().name)});
        out.put_text(subkey.value().name);
        break;
    }
    case Op::reg_enum_value: {
        auto value = registry_.enum_value(key, a.index);
        if (!value) {
            error_only(value.error());
            break;
        }
        error_only(ERROR_SUCCESS);
        // Unlike a query by name, an enumeration has to send the name too, since the client knows
        // just the index.
        put_value(value.value().name, value.value().value);
        break;
    }
    default:
        error_only(ERROR_INVALID_FUNCTION);
        break;
    }
}

} // namespace host
