/*
 * Serves the KernelServices interface in a process that has no kernel of its own, by sending each
 * call through proxy_ and turning the answer into the interface's types. An answer can be absent,
 * which becomes connection_lost_status, or carry the host's status with or without a reply. The
 * small helpers status_of, reply_of, converted and control_result sort out these cases, so most
 * methods are a single expression. Reads and writes of any length are split into transfers;
 * control requests, information queries and security descriptors must fit into one. Drive changes
 * do not use the proxy but a second socket.
 */
#include "host/kernel/RemoteKernelServices.h"

#include "host/client/DriveWatchReceiver.h"

#include <algorithm>

namespace host {
namespace {

using namespace kernel;

// An empty optional says that no answer came; a failed status within an answer is the host's own
// verdict.
template <typename Reply>
using Answered = std::optional<wire::Answer<NTSTATUS, Reply>>;

// Handles of the protocol are 32-bit client numbers; a wider value cannot be one of them.
std::uint32_t wire_handle(KernelHandle handle)
{
    // Zero never names an object, so a value that is too wide is refused by the host. Plain
    // truncation would turn 0x100000005 into 5, which may be another open file.
    return handle > UINT32_MAX ? 0 : static_cast<std::uint32_t>(handle);
}

template <typename Reply>
NTSTATUS status_of(const Answered<Reply> &answer)
{
    return answer ? answer->status : connection_lost_status;
}

// The reply of a call that succeeded, or why there is none.
template <typename Reply>
NtResult<Reply> reply_of(Answered<Reply> answer)
{
    if (!answer)
        return platform::fail(connection_lost_status);
    // Warnings fail here too, as NT_SUCCESS is false for them. Calls whose warnings carry data,
    // such as the control requests, go through control_result for that reason.
    if (!NT_SUCCESS(answer->status))
        return platform::fail(answer->status);
    // A success without its reply leaves no value to hand out, so it is treated like a broken
    // connection.
    if (!answer->has_reply)
        return platform::fail(connection_lost_status);
    return std::move(answer->reply);
}

template <typename Reply, typename Convert>
auto converted(Answered<Reply> answer, Convert convert) -> NtResult<decltype(convert(std::declval<Reply &>()))>
{
    // The conversion runs on success alone. It gets a reference it may change, which lets the
    // callers move lists and byte vectors out instead of copying them.
    auto reply = reply_of(std::move(answer));
    if (!reply)
        return platform::fail(reply.error());
    return convert(reply.value());
}

std::u16string owned(std::u16string_view text)
{
    // The argument records take strings that own their text, so a view has to be copied into one
    // first.
    return std::u16string(text);
}

} // namespace

NtResult<OpenedFile> RemoteKernelServices::create_file(const CreateFileRequest &request)
{
    return reply_of(proxy_.create_file(request));
}

NTSTATUS RemoteKernelServices::close(KernelHandle handle)
{
    return status_of(proxy_.close({wire_handle(handle)}));
}

NtResult<ULONG> RemoteKernelServices::read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into)
{
    // Counts the bytes that have arrived, and so is also the place in the buffer and the distance
    // from offset for the next piece. An empty buffer sends no request and gives 0, whatever the
    // handle is.
    ULONG total = 0;
    // One request moves at most max_transfer bytes; a short piece is the end of the data.
    while (total < into.size()) {
        // A buffer of two and a half times max_transfer is filled by two full pieces and a half
        // one.
        auto piece = into.subspan(total, std::min<std::size_t>(into.size() - total, wire::max_transfer));
        // The reply is given the caller's own piece of the buffer to fill, with a count of 0 to
        // start from.
        auto answer = proxy_.read({wire_handle(handle), static_cast<std::uint32_t>(piece.size()), offset + total},
                                  ReadData{piece, 0});
        // A lost connection fails the read even when earlier pieces have arrived, unlike a refusal
        // by the host below.
        if (!answer)
            return platform::fail(connection_lost_status);
        if (!NT_SUCCESS(answer->status)) {
            // When a file ends exactly where a piece ends, the next request gets
            // STATUS_END_OF_FILE although the read went well. The bytes already in the buffer are
            // then the result; only a refusal of the first piece is passed on.
            if (total > 0)
                break;
            return platform::fail(answer->status);
        }
        total += answer->reply.count;
        // Asking again after a short piece would at best bring the end-of-file status, so the loop
        // saves that request.
        if (answer->reply.count < piece.size())
            break;
    }
    return total;
}

NtResult<ULONG> RemoteKernelServices::write(KernelHandle handle, LONGLONG offset, std::span<const std::byte> from)
{
    // The loop below tests at its end, so an empty write still sends one request and the host gets
    // to judge the handle. That differs from read.
    ULONG total = 0;
    // One request moves at most max_transfer bytes. A refused piece fails the whole write, as one
    // request would fail: the pieces before it are no success of the caller's.
    do {
        auto piece = from.subspan(total, std::min<std::size_t>(from.size() - total, wire::max_transfer));
        auto written = reply_of(proxy_.write({wire_handle(handle), offset + total, piece}));
        if (!written)
            return platform::fail(written.error());
        // The count is held to the size of the piece, so total cannot pass the end of the data and
        // the next subspan stays in range.
        total += std::min<ULONG>(written.value().number, static_cast<ULONG>(piece.size()));
        // A short write ends the loop and its count is returned. This also stops a host that keeps
        // accepting 0 bytes from holding the loop forever.
        if (written.value().number < piece.size())
            break;
    } while (total < from.size());
    return total;
}

NTSTATUS RemoteKernelServices::flush(KernelHandle handle)
{
    return status_of(proxy_.flush({wire_handle(handle)}));
}

namespace {

// A driver's answer: a warning keeps its data. More than was asked for is no answer of the host.
ControlResult control_result(const Answered<ControlOutput> &answer, ULONG output_length)
{
    // The length is checked on this side as well, so that a caller may copy the output into a
    // buffer of output_length bytes without measuring it again.
    if (!answer || answer->reply.bytes.size() > output_length)
        return {connection_lost_status, {}};
    // The status is passed on unjudged: the caller of a control request has to see warnings and
    // errors as the driver gave them.
    return {answer->status, answer->reply.bytes};
}

bool within_transfer(std::span<const std::byte> input, ULONG output_length)
{
    // A control request is one operation of a driver and cannot be sent in pieces as a read can,
    // so each direction must fit into one transfer. A size of exactly max_transfer still passes.
    return input.size() <= wire::max_transfer && output_length <= wire::max_transfer;
}

} // namespace

ControlResult RemoteKernelServices::query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                                             ULONG output_length)
{
    // Refused before anything is sent. A query has no input, so just the output side is measured;
    // the set calls measure the input against an output of 0.
    if (!within_transfer({}, output_length))
        return {STATUS_INVALID_PARAMETER, {}};
    // The inner braces build the control record that the volume request wraps: handle, class,
    // output length, input.
    return control_result(
        proxy_.query_volume_information({{wire_handle(handle), static_cast<ULONG>(type), output_length, {}}}),
        output_length);
}

NTSTATUS RemoteKernelServices::set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type,
                                                      std::span<const std::byte> record)
{
    if (!within_transfer(record, 0))
        return STATUS_INVALID_PARAMETER;
    return status_of(proxy_.set_volume_information({{wire_handle(handle), static_cast<ULONG>(type), 0, record}}));
}

ControlResult RemoteKernelServices::device_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                                   ULONG output_length)
{
    if (!within_transfer(input, output_length))
        return {STATUS_INVALID_PARAMETER, {}};
    return control_result(proxy_.device_control({wire_handle(handle), code, output_length, input}), output_length);
}

ControlResult RemoteKernelServices::file_system_control(KernelHandle handle, ULONG code,
                                                        std::span<const std::byte> input, ULONG output_length)
{
    if (!within_transfer(input, output_length))
        return {STATUS_INVALID_PARAMETER, {}};
    return control_result(proxy_.file_system_control({wire_handle(handle), code, output_length, input}),
                          output_length);
}

NtResult<BasicInformation> RemoteKernelServices::query_basic_information(KernelHandle handle)
{
    return reply_of(proxy_.query_basic_information({wire_handle(handle)}));
}

NTSTATUS RemoteKernelServices::set_basic_information(KernelHandle handle, const BasicInformation &information)
{
    return status_of(proxy_.set_basic_information({wire_handle(handle), information}));
}

NtResult<StandardInformation> RemoteKernelServices::query_standard_information(KernelHandle handle)
{
    return reply_of(proxy_.query_standard_information({wire_handle(handle)}));
}

NTSTATUS RemoteKernelServices::set_end_of_file(KernelHandle handle, LONGLONG end_of_file)
{
    return status_of(proxy_.set_end_of_file({wire_handle(handle), end_of_file}));
}

NTSTATUS RemoteKernelServices::set_delete_on_close(KernelHandle handle, bool delete_file)
{
    return status_of(proxy_.set_delete_on_close({wire_handle(handle), delete_file}));
}

NTSTATUS RemoteKernelServices::rename(KernelHandle handle, std::u16string_view new_path, bool replace_existing)
{
    return status_of(proxy_.rename({wire_handle(handle), replace_existing, owned(new_path)}));
}

NtResult<DirectoryListing> RemoteKernelServices::query_directory(KernelHandle handle, std::u16string_view pattern,
                                                                 bool restart_scan)
{
    return converted(proxy_.query_directory({wire_handle(handle), restart_scan, owned(pattern)}),
                     [](DirectoryListing &listing) { return std::move(listing); });
}

NTSTATUS RemoteKernelServices::define_dos_device(std::u16string_view name, std::u16string_view target)
{
    return status_of(proxy_.define_dos_device({owned(name), owned(target), false}));
}

NTSTATUS RemoteKernelServices::remove_dos_device(std::u16string_view name, const std::u16string *exact_target)
{
    // A pointer cannot travel, so whether there was one goes as the flag, from which the stub
    // makes a pointer or null again.
    return status_of(
        proxy_.remove_dos_device({owned(name), exact_target ? *exact_target : u"", exact_target != nullptr}));
}

NtResult<std::vector<std::u16string>> RemoteKernelServices::query_dos_device(std::u16string_view name)
{
    return converted(proxy_.query_dos_device({owned(name), {}, false}),
                     [](TextList &list) { return std::move(list.texts); });
}

NtResult<std::vector<std::u16string>> RemoteKernelServices::list_dos_devices()
{
    return converted(proxy_.list_dos_devices({}), [](TextList &list) { return std::move(list.texts); });
}

std::vector<DriveLetter> RemoteKernelServices::list_drives()
{
    auto drives = reply_of(proxy_.list_drives({}));
    // The interface has no status here, so a failed call gives an empty list, the same as a
    // machine without drives. list_disks does likewise.
    return drives ? std::move(drives.value().drives) : std::vector<DriveLetter>{};
}

NTSTATUS RemoteKernelServices::load_driver(std::u16string_view driver_name, std::u16string_view image_path)
{
    return status_of(proxy_.load_driver({owned(driver_name), owned(image_path)}));
}

NTSTATUS RemoteKernelServices::unload_driver(std::u16string_view driver_name)
{
    return status_of(proxy_.unload_driver({owned(driver_name), {}}));
}

NtResult<ULONG> RemoteKernelServices::attach_disk(const std::string &image_path, const DiskOptions &options)
{
    return converted(proxy_.attach_disk({image_path, options}),
                     [](wire::NumberRecord &number) { return static_cast<ULONG>(number.number); });
}

NTSTATUS RemoteKernelServices::detach_disk(ULONG number, bool floppy)
{
    return status_of(proxy_.detach_disk({number, floppy}));
}

std::vector<AttachedDisk> RemoteKernelServices::list_disks()
{
    auto disks = reply_of(proxy_.list_disks({}));
    return disks ? std::move(disks.value().disks) : std::vector<AttachedDisk>{};
}

// Drive changes come on a socket of their own, read by a thread of the watch.
NtResult<std::unique_ptr<DriveWatch>> RemoteKernelServices::watch_drives(DriveChangeListener listener)
{
    // The socket is opened before the receiver is made, so a failure is returned as an error and
    // no watch exists.
    auto socket = connection_.open_watch();
    if (!socket)
        return platform::fail(socket.error());
    // The listener moves into the receiver's callback and lives as long as that does. Broadcasts
    // of other kinds may arrive on the socket; those that are no DriveChange are dropped.
    return std::unique_ptr<DriveWatch>(std::make_unique<DriveWatchReceiver>(
        std::move(socket.value()), [listener = std::move(listener)](const Broadcast &broadcast) {
            if (const auto *change = std::get_if<DriveChange>(&broadcast))
                listener(*change);
        }));
}

void RemoteKernelServices::shutdown()
{
    // The interface returns nothing, so a refusal or a lost connection goes unreported.
    proxy_.shutdown({});
}

} // namespace host

namespace host {

ControlResult RemoteKernelServices::query_information(KernelHandle handle, FILE_INFORMATION_CLASS type,
                                                      ULONG output_length)
{
    if (!within_transfer({}, output_length))
        return {STATUS_INVALID_PARAMETER, {}};
    return control_result(
        proxy_.query_information({{wire_handle(handle), static_cast<ULONG>(type), output_length, {}}}), output_length);
}

NtResult<std::vector<std::byte>> RemoteKernelServices::query_security(KernelHandle handle,
                                                                      SECURITY_INFORMATION information)
{
    // The output length is sent as 0 because the descriptor comes whole. That is why the answer
    // goes through converted: control_result would take any bytes beyond 0 for too many.
    return converted(proxy_.query_security({{wire_handle(handle), information, 0, {}}}),
                     [](ControlOutput &output) { return std::move(output.bytes); });
}

NTSTATUS RemoteKernelServices::set_security(KernelHandle handle, SECURITY_INFORMATION information,
                                            std::span<const std::byte> descriptor)
{
    // An empty descriptor sets nothing and is refused here, as is one too long for a transfer.
    // Both get the descriptor's own status, not the STATUS_INVALID_PARAMETER of the other calls.
    if (descriptor.empty() || !within_transfer(descriptor, 0))
        return STATUS_INVALID_SECURITY_DESCR;
    return status_of(proxy_.set_security({{wire_handle(handle), information, 0, descriptor}}));
}

} // namespace host
