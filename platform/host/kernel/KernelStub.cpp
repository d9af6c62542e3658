/*
 * Answers a client's kernel calls by running them on the machine's KernelServices and sending back
 * its status and results. A client never sees a kernel handle: create_file enters it in the
 * caller's table and sends the number, the handlers that work on an open object look the number up
 * through target, and close takes it out. An unknown number ends in STATUS_INVALID_HANDLE before
 * the kernel is called. Replies are filled on success, except that control and information queries
 * go through give_control, which also sends the data of a warning. Rights are checked by call in
 * for_administrators and by path in create_file and rename.
 */
#include "host/kernel/KernelStub.h"

#include "base/Wipe.h"
#include "host/kernel/AdministratorOpens.h"

#include <algorithm>

namespace host::kernel {

using server::Caller;
using wire::Out;

// Takes the same KORV_KERNEL_CALLS list as the handler declarations in KernelStub.h and the proxy
// in KernelProxy.h, which keeps the two sides of the protocol in step.
KORV_SERVER_ROUTES(Stub, KORV_KERNEL_CALLS)

bool Stub::for_administrators(std::uint8_t call) const
{
    // A call that is not in administrator_calls answers false, so a new call meant for
    // administrators has to be entered in that table as well.
    return std::ranges::find(administrator_calls, static_cast<Call>(call)) != std::end(administrator_calls);
}

NTSTATUS Stub::create_file(Caller &caller, const CreateFileRequest &arguments, Out<OpenedFile> &reply)
{
    // This comes before the open because an open can itself create or overwrite a file; refusing
    // afterwards would be too late. Administrators skip the path test.
    if (!caller.administrator && open_needs_administrator(kernel_, arguments))
        return STATUS_ACCESS_DENIED;
    auto opened = kernel_.create_file(arguments);
    if (!opened)
        return opened.error();
    // The number is entered together with this endpoint, and target and close name the endpoint
    // again when they look it up.
    reply.give({caller.handles.insert(endpoint, opened.value().handle), opened.value().information});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::close(Caller &caller, const HandleRecord &arguments, Out<Nothing> &)
{
    // The number leaves the table before the kernel closes the handle, so a second close of it is
    // refused here. It is gone even when the kernel's close reports an error.
    auto handle = caller.handles.take(arguments.handle, endpoint);
    return handle ? kernel_.close(*handle) : STATUS_INVALID_HANDLE;
}

// The data is read straight into the reply: a read moves its bytes once inside the host.
NTSTATUS Stub::read(Caller &caller, const ReadArguments &arguments, Out<ReadData> &reply)
{
    auto handle = target(caller, arguments.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    wire::Writer &out = reply.writer();
    // The writer may already hold bytes of the reply, so the place where the data begins is kept
    // for the truncate below.
    std::size_t start = out.size();
    // Fewer bytes than asked for means the reply has no room for them, and the kernel is then not
    // called at all.
    auto into = out.extend(arguments.length);
    if (into.size() < arguments.length)
        return STATUS_BUFFER_TOO_SMALL;
    auto read = kernel_.read(*handle, arguments.offset, into);
    // Cuts the reply to what was read. With start at 16 and 4096 bytes asked for, a read of 100
    // leaves 116 bytes, and a failed read leaves 16. The min keeps a count above the request from
    // reaching past the extended part.
    out.truncate(start + (read ? std::min(read.value(), arguments.length) : 0));
    return read ? STATUS_SUCCESS : read.error();
}

NTSTATUS Stub::write(Caller &caller, const WriteArguments &arguments, Out<NumberRecord> &reply)
{
    auto handle = target(caller, arguments.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    auto written = kernel_.write(*handle, arguments.offset, arguments.data);
    if (!written)
        return written.error();
    // The count may be below the size of the data; the client's write loop compares the two to
    // know when to stop.
    reply.give({written.value()});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::flush(Caller &caller, const HandleRecord &arguments, Out<Nothing> &)
{
    auto handle = target(caller, arguments.handle);
    return handle ? kernel_.flush(*handle) : STATUS_INVALID_HANDLE;
}

// A driver never gets to return more than was asked for, nor data with an error.
NTSTATUS Stub::give_control(ControlResult result, std::uint32_t output_length, Out<ControlOutput> &reply)
{
    ControlOutput output{std::move(result.output)};
    // The capacity is noted and not the size, because the clear and the resize below lower the
    // size alone and leave the dropped bytes in the buffer. The wipe has to cover those too.
    std::size_t room = output.bytes.capacity();
    // NT_ERROR is true for error severity only, so a warning such as STATUS_BUFFER_OVERFLOW keeps
    // its bytes.
    if (NT_ERROR(result.status))
        output.bytes.clear();
    // With 512 bytes asked for and 600 returned, the first 512 are sent.
    if (output.bytes.size() > output_length)
        output.bytes.resize(output_length);
    // The reply must be written before the wipe; the other way round the client would receive
    // wiped bytes.
    reply.give(output);
    // What a driver answers may be a secret of its caller's: once it is in the reply, it goes.
    base::wipe(output.bytes.data(), room);
    return result.status;
}

NTSTATUS Stub::device_control(Caller &caller, const ControlArguments &arguments, Out<ControlOutput> &reply)
{
    auto handle = target(caller, arguments.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    // The length serves twice: it tells the kernel how much may be returned, and it is the limit
    // give_control holds the result to.
    return give_control(kernel_.device_control(*handle, arguments.code, arguments.input, arguments.output_length),
                        arguments.output_length, reply);
}

NTSTATUS Stub::file_system_control(Caller &caller, const ControlArguments &arguments, Out<ControlOutput> &reply)
{
    auto handle = target(caller, arguments.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    return give_control(
        kernel_.file_system_control(*handle, arguments.code, arguments.input, arguments.output_length),
        arguments.output_length, reply);
}

NTSTATUS Stub::query_basic_information(Caller &caller, const HandleRecord &arguments, Out<BasicInformation> &reply)
{
    auto handle = target(caller, arguments.handle);
    // This form of give takes the whole result and yields the status to return, so success and
    // failure need no branches here.
    return handle ? reply.give(kernel_.query_basic_information(*handle)) : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::set_basic_information(Caller &caller, const SetBasicArguments &arguments, Out<Nothing> &)
{
    auto handle = target(caller, arguments.handle);
    return handle ? kernel_.set_basic_information(*handle, arguments.information) : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::query_standard_information(Caller &caller, const HandleRecord &arguments,
                                          Out<StandardInformation> &reply)
{
    auto handle = target(caller, arguments.handle);
    return handle ? reply.give(kernel_.query_standard_information(*handle)) : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::set_end_of_file(Caller &caller, const EndOfFileArguments &arguments, Out<Nothing> &)
{
    auto handle = target(caller, arguments.handle);
    return handle ? kernel_.set_end_of_file(*handle, arguments.end_of_file) : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::set_delete_on_close(Caller &caller, const FlagArguments &arguments, Out<Nothing> &)
{
    auto handle = target(caller, arguments.handle);
    return handle ? kernel_.set_delete_on_close(*handle, arguments.flag) : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::rename(Caller &caller, const RenameArguments &arguments, Out<Nothing> &)
{
    auto handle = target(caller, arguments.handle);
    // Only the new path is tested, since the file itself passed the test in create_file when it
    // was opened. The handle is asked first, so a bad number is answered as such and not as a
    // denied access.
    if (handle && !caller.administrator && inside_system_folder(kernel_, arguments.text))
        return STATUS_ACCESS_DENIED;
    return handle ? kernel_.rename(*handle, arguments.text, arguments.flag) : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::query_directory(Caller &caller, const DirectoryQueryArguments &arguments,
                               Out<DirectoryListing> &reply)
{
    auto handle = target(caller, arguments.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    // The text is the pattern and the flag asks for a fresh scan. The position between calls
    // belongs to the kernel's handle, so nothing of the scan is kept here.
    auto entries = kernel_.query_directory(*handle, arguments.text, arguments.flag);
    if (!entries)
        return entries.error();
    reply.give({std::move(entries.value())});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::query_volume_information(Caller &caller, const VolumeQueryArguments &arguments,
                                        Out<ControlOutput> &reply)
{
    // The request reuses the control record: its code field holds the information class, not a
    // control code.
    const ControlArguments &query = arguments.control;
    auto handle = target(caller, query.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    return give_control(kernel_.query_volume_information(*handle, static_cast<FS_INFORMATION_CLASS>(query.code),
                                                         query.output_length),
                        query.output_length, reply);
}

NTSTATUS Stub::set_volume_information(Caller &caller, const VolumeSetArguments &arguments, Out<Nothing> &)
{
    const ControlArguments &set = arguments.control;
    auto handle = target(caller, set.handle);
    return handle ? kernel_.set_volume_information(*handle, static_cast<FS_INFORMATION_CLASS>(set.code), set.input)
                  : STATUS_INVALID_HANDLE;
}

NTSTATUS Stub::define_dos_device(Caller &, const DosDeviceArguments<DosDeviceCall::define> &arguments,
                                 Out<Nothing> &)
{
    return kernel_.define_dos_device(arguments.name, arguments.target);
}

NTSTATUS Stub::remove_dos_device(Caller &, const DosDeviceArguments<DosDeviceCall::remove> &arguments,
                                 Out<Nothing> &)
{
    // A null pointer asks for the newest definition, whatever it is. The flag decides that, not
    // the target text, so the text is ignored when the flag is off.
    return kernel_.remove_dos_device(arguments.name, arguments.exact_match ? &arguments.target : nullptr);
}

NTSTATUS Stub::query_dos_device(Caller &, const DosDeviceArguments<DosDeviceCall::query> &arguments,
                                Out<TextList> &reply)
{
    auto names = kernel_.query_dos_device(arguments.name);
    if (!names)
        return names.error();
    reply.give({std::move(names.value())});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::list_dos_devices(Caller &, const Nothing &, Out<TextList> &reply)
{
    auto names = kernel_.list_dos_devices();
    if (!names)
        return names.error();
    reply.give({std::move(names.value())});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::list_drives(Caller &, const Nothing &, Out<DriveList> &reply)
{
    // The kernel's list comes without a status, so this call has no failure of its own to report.
    reply.give({kernel_.list_drives()});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::load_driver(Caller &, const DriverArguments<true> &arguments, Out<Nothing> &)
{
    return kernel_.load_driver(arguments.name, arguments.image_path);
}

NTSTATUS Stub::unload_driver(Caller &, const DriverArguments<false> &arguments, Out<Nothing> &)
{
    return kernel_.unload_driver(arguments.name);
}

NTSTATUS Stub::attach_disk(Caller &, const AttachArguments &arguments, Out<NumberRecord> &reply)
{
    auto number = kernel_.attach_disk(arguments.image_path, arguments.options);
    if (!number)
        return number.error();
    // The number alone does not name the disk: hard disk 0 and floppy 0 can exist together. The
    // client must remember the kind, as detach_disk asks for both.
    reply.give({number.value()});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::detach_disk(Caller &, const DetachArguments &arguments, Out<Nothing> &)
{
    return kernel_.detach_disk(arguments.number, arguments.floppy);
}

NTSTATUS Stub::list_disks(Caller &, const Nothing &, Out<DiskList> &reply)
{
    reply.give({kernel_.list_disks()});
    return STATUS_SUCCESS;
}

// The connection stays open until the host has cleaned up and closes it, so that the client
// that asked can wait for the end of the stream to know the machine is down.
NTSTATUS Stub::shutdown(Caller &caller, const Nothing &, Out<Nothing> &)
{
    // The kernel is shut down, drivers included, before the host is told to stop, so the host does
    // not begin to leave while drivers are still loaded.
    kernel_.shutdown();
    caller.stop_host = true;
    return STATUS_SUCCESS;
}

} // namespace host::kernel

namespace host::kernel {

NTSTATUS Stub::query_information(Caller &caller, const InformationQueryArguments &arguments,
                                 Out<ControlOutput> &reply)
{
    const ControlArguments &query = arguments.control;
    auto handle = target(caller, query.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    return give_control(kernel_.query_information(*handle, static_cast<FILE_INFORMATION_CLASS>(query.code),
                                                  query.output_length),
                        query.output_length, reply);
}

NTSTATUS Stub::query_security(Caller &caller, const SecurityQueryArguments &arguments, Out<ControlOutput> &reply)
{
    auto handle = target(caller, arguments.control.handle);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    // Here the code field carries the security information bits. No output length is passed on, as
    // the descriptor is returned whole.
    auto descriptor = kernel_.query_security(*handle, arguments.control.code);
    if (!descriptor)
        return descriptor.error();
    // A descriptor too long for one transfer is refused and not cut, because a self-relative one
    // holds offsets into itself and is of no use in part. NT_SUCCESS is false for this warning, so
    // the client sees a failure.
    if (descriptor->size() > wire::max_transfer)
        return STATUS_BUFFER_OVERFLOW;
    reply.give({std::move(descriptor.value())});
    return STATUS_SUCCESS;
}

NTSTATUS Stub::set_security(Caller &caller, const SecuritySetArguments &arguments, Out<Nothing> &)
{
    const ControlArguments &set = arguments.control;
    auto handle = target(caller, set.handle);
    return handle ? kernel_.set_security(*handle, set.code, set.input) : STATUS_INVALID_HANDLE;
}

} // namespace host::kernel
