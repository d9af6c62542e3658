/*
 * Turns the kernel's requests and replies into packed records and back. A put() writes a record
 * with the fixed fields and byte counts, then the texts or bytes it counted; the matching take()
 * reads the record, checks it where the values have limits, and reads the rest in the same order.
 * The two share nothing but the layout, so a change to one must be made in the other. Checks are
 * made on reading alone: put() sends what it is given. A short record gives `truncated`, a value
 * out of its range `bad_field`, and an empty Fault means success.
 */
#include "host/kernel/KernelCalls.h"

#include <cstring>

namespace host {
namespace {

using wire::DecodeError;
using wire::Fault;

// Bounds of the NT create parameters, as the I/O manager checks them.
constexpr std::uint32_t maximum_disposition = 5; // FILE_OVERWRITE_IF
constexpr std::uint32_t valid_share_flags = 0x7;  // FILE_SHARE_READ | WRITE | DELETE
// Leaves out the top eight bits: 0x00ffffff passes and 0x01000000 is refused.
constexpr std::uint32_t valid_option_flags = 0x00ffffff;
// Fifteen bits, so 0x8000 and above are refused. The mask serves opens and set_basic_information
// alike.
constexpr std::uint32_t valid_attribute_flags = 0x7fff;

} // namespace

void put(wire::Writer &out, const CreateFileRequest &r)
{
    out.put(kernel::CreateFileRecord{r.desired_access, r.file_attributes, r.share_access, r.disposition,
                                     r.create_options, wire::byte_size(r.path)});
    // The text goes out without a terminator of its own in the count: a path of four UTF-16 units
    // is announced as 8 bytes.
    out.put_text(r.path);
}

Fault take(wire::Reader &in, CreateFileRequest &r)
{
    kernel::CreateFileRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Refuses, for example, disposition 6, share access 0x8 and a path of 7 bytes, which would end
    // in half a UTF-16 unit. `desired_access` is passed on as it came, so judging it is left to
    // whoever handles the open.
    if (record.disposition > maximum_disposition || (record.share_access & ~valid_share_flags) ||
        (record.create_options & ~valid_option_flags) || (record.file_attributes & ~valid_attribute_flags) ||
        record.path_bytes == 0 || record.path_bytes > wire::max_path_bytes || record.path_bytes % 2 != 0)
        return DecodeError::bad_field;
    // Replaces the whole request, so nothing from an earlier use of `r` stays. It must come before
    // the path is read, as it would wipe the path otherwise.
    r = {{}, record.desired_access, record.file_attributes, record.share_access, record.disposition,
         record.create_options};
    // The reader knows why a text failed, so its own fault is returned here and not a fixed one.
    if (!in.take_text(r.path, record.path_bytes, wire::max_path_bytes))
        return in.text_fault();
    return {};
}

void put(wire::Writer &out, const OpenedFile &r)
{
    // Handles are 32-bit numbers on the wire, and the cast keeps the low 32 bits.
    out.put(kernel::OpenedRecord{static_cast<std::uint32_t>(r.handle), r.information});
}

Fault take(wire::Reader &in, OpenedFile &r)
{
    kernel::OpenedRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    r = {record.handle, record.information};
    return {};
}

void put(wire::Writer &out, const BasicInformation &b)
{
    out.put(kernel::BasicRecord{b.creation_time, b.last_access_time, b.last_write_time, b.change_time,
                                b.file_attributes});
}

Fault take(wire::Reader &in, BasicInformation &b)
{
    kernel::BasicRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // A reply is taken as it comes, with no check of times or attributes; those limits apply when
    // a program sets them, in take() for SetBasicArguments.
    b = {record.creation_time, record.last_access_time, record.last_write_time, record.change_time,
         record.file_attributes};
    return {};
}

void put(wire::Writer &out, const StandardInformation &s)
{
    out.put(kernel::StandardRecord{s.allocation_size, s.end_of_file, s.number_of_links,
                                   static_cast<std::uint8_t>(s.delete_pending), static_cast<std::uint8_t>(s.directory),
                                   0});
}

Fault take(wire::Reader &in, StandardInformation &s)
{
    kernel::StandardRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Any byte but zero counts as true here, which is looser than is_flag() is with the 32-bit
    // flags of requests.
    s = {record.allocation_size, record.end_of_file, record.number_of_links, record.delete_pending != 0,
         record.directory != 0};
    return {};
}

} // namespace host

namespace host::kernel {
namespace {

// Holds the flags of requests to 0 and 1, so a 2 is a bad field and is not quietly read as true.
bool is_flag(std::uint32_t value)
{
    return value <= 1;
}

// Shared by read and write, so both have the same limits. `record` is already filled when a bad
// field is reported; callers return the fault before they use it.
Fault take_transfer(wire::Reader &in, TransferRecord &record)
{
    if (!in.take(record))
        return DecodeError::truncated;
    if (record.length > wire::max_transfer || record.offset < 0)
        return DecodeError::bad_field;
    return {};
}

// The two lengths are checked apart from each other, so one request may bring max_transfer bytes
// and ask for as many back. The meaning of `code` is not judged here.
Fault take_control(wire::Reader &in, ControlRecord &record)
{
    if (!in.take(record))
        return DecodeError::truncated;
    if (record.input_bytes > wire::max_transfer || record.output_length > wire::max_transfer)
        return DecodeError::bad_field;
    return {};
}

// The class numbers a volume request may name; a set carries no answer and a query no record.
Fault take_volume(wire::Reader &in, ControlArguments &a, bool query)
{
    ControlRecord record{};
    if (Fault fault = take_control(in, record))
        return fault;
    // The classes count from 1, and FileFsMaximumInformation is the end mark and no class itself,
    // hence `>=`. The second part depends on the direction: a query that brings 4 bytes of input
    // is refused, and so is a set that asks for 4 bytes of answer.
    if (record.code == 0 || record.code >= FileFsMaximumInformation ||
        (query ? record.input_bytes != 0 : record.output_length != 0))
        return DecodeError::bad_field;
    a = {record.handle, record.code, record.output_length, {}};
    in.take_bytes(a.input, record.input_bytes);
    return {};
}

} // namespace

void put(wire::Writer &out, const ReadArguments &a)
{
    out.put(TransferRecord{a.handle, a.length, a.offset});
}

Fault take(wire::Reader &in, ReadArguments &a)
{
    TransferRecord record{};
    if (Fault fault = take_transfer(in, record))
        return fault;
    a = {record.handle, record.length, record.offset};
    return {};
}

void put(wire::Writer &out, const WriteArguments &a)
{
    // The length comes from the data itself, so the count and the bytes agree. Senders have to
    // keep to wire::max_transfer, as take_transfer() refuses more.
    out.put(TransferRecord{a.handle, static_cast<std::uint32_t>(a.data.size()), a.offset});
    out.put_bytes(a.data);
}

Fault take(wire::Reader &in, WriteArguments &a)
{
    TransferRecord record{};
    if (Fault fault = take_transfer(in, record))
        return fault;
    // The order differs from the record's: the record has the length between handle and offset,
    // while the arguments have the offset second and the data last.
    a = {record.handle, record.offset, {}};
    in.take_bytes(a.data, record.length);
    return {};
}

void put(wire::Writer &out, const ControlArguments &a)
{
    // Mind the order: the record has the input's size before the output's room, the arguments have
    // them the other way round. Both are 32-bit numbers, so the compiler would not notice a swap.
    out.put(ControlRecord{a.handle, a.code, static_cast<std::uint32_t>(a.input.size()), a.output_length});
    out.put_bytes(a.input);
}

Fault take(wire::Reader &in, ControlArguments &a)
{
    ControlRecord record{};
    if (Fault fault = take_control(in, record))
        return fault;
    a = {record.handle, record.code, record.output_length, {}};
    in.take_bytes(a.input, record.input_bytes);
    return {};
}

void put(wire::Writer &out, const VolumeQueryArguments &a)
{
    // Calls the put() of ControlArguments, so a volume request has the same bytes as a control
    // request. The difference is made on reading, by take_volume().
    put(out, a.control);
}

Fault take(wire::Reader &in, VolumeQueryArguments &a)
{
    return take_volume(in, a.control, true);
}

void put(wire::Writer &out, const VolumeSetArguments &a)
{
    put(out, a.control);
}

Fault take(wire::Reader &in, VolumeSetArguments &a)
{
    // `false` marks a set: input is allowed, and an `output_length` above zero is refused.
    return take_volume(in, a.control, false);
}

void put(wire::Writer &out, const SetBasicArguments &a)
{
    const BasicInformation &b = a.information;
    out.put(SetBasicRecord{a.handle, {b.creation_time, b.last_access_time, b.last_write_time, b.change_time,
                                      b.file_attributes}});
}

Fault take(wire::Reader &in, SetBasicArguments &a)
{
    SetBasicRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    const BasicRecord &b = record.information;
    // Zero passes for a time, and NT takes it to mean that this time stays as it is. Negative
    // values are refused, NT's special -1 among them.
    if ((b.file_attributes & ~valid_attribute_flags) || b.creation_time < 0 || b.last_access_time < 0 ||
        b.last_write_time < 0 || b.change_time < 0)
        return DecodeError::bad_field;
    a = {record.handle, {b.creation_time, b.last_access_time, b.last_write_time, b.change_time, b.file_attributes}};
    return {};
}

void put(wire::Writer &out, const EndOfFileArguments &a)
{
    out.put(EndOfFileRecord{a.handle, a.end_of_file});
}

Fault take(wire::Reader &in, EndOfFileArguments &a)
{
    EndOfFileRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Zero is a valid end and stands for an empty file.
    if (record.end_of_file < 0)
        return DecodeError::bad_field;
    a = {record.handle, record.end_of_file};
    return {};
}

void put(wire::Writer &out, const FlagArguments &a)
{
    // Writes exactly 1 or 0, the two values is_flag() lets through on the other side.
    out.put(FlagRecord{a.handle, a.flag ? 1u : 0u});
}

Fault take(wire::Reader &in, FlagArguments &a)
{
    FlagRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    if (!is_flag(record.flag))
        return DecodeError::bad_field;
    a = {record.handle, record.flag != 0};
    return {};
}

template <bool empty_text_allowed>
void put(wire::Writer &out, const HandleTextArguments<empty_text_allowed> &a)
{
    out.put(HandleTextRecord{a.handle, a.flag ? 1u : 0u, wire::byte_size(a.text)});
    out.put_text(a.text);
}

template <bool empty_text_allowed>
Fault take(wire::Reader &in, HandleTextArguments<empty_text_allowed> &a)
{
    HandleTextRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // One body serves both calls. With a `text_bytes` of zero a rename is refused, while a
    // directory query goes on and reads an empty pattern.
    if (!is_flag(record.flag) || (record.text_bytes == 0 && !empty_text_allowed) ||
        record.text_bytes > wire::max_path_bytes)
        return DecodeError::bad_field;
    // The fields are set one by one, so `a` is partly filled if the text then fails. Callers must
    // not use it after a fault.
    a.handle = record.handle;
    a.flag = record.flag != 0;
    if (!in.take_text(a.text, record.text_bytes, wire::max_path_bytes))
        return in.text_fault();
    return {};
}

// The bodies above are visible in this file alone, so the instances other files link against are
// made here, a put() and a take() for both aliases.
template void put(wire::Writer &, const RenameArguments &);
template Fault take(wire::Reader &, RenameArguments &);
template void put(wire::Writer &, const DirectoryQueryArguments &);
template Fault take(wire::Reader &, DirectoryQueryArguments &);

template <DosDeviceCall call>
void put(wire::Writer &out, const DosDeviceArguments<call> &a)
{
    out.put(DosDeviceRecord{wire::byte_size(a.name), wire::byte_size(a.target),
                            a.exact_match ? dos_device_exact_match : 0});
    out.put_text(a.name);
    out.put_text(a.target);
}

template <DosDeviceCall call>
Fault take(wire::Reader &in, DosDeviceArguments<call> &a)
{
    DosDeviceRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // The rules by call. define: target needed, flags 0. remove: target optional, flags 0 or 1.
    // query: no target, flags 0. A query with a target of 8 bytes is thus refused, while a removal
    // with the same target passes.
    bool target_needed = call == DosDeviceCall::define;
    bool target_allowed = call != DosDeviceCall::query;
    bool flags_allowed = call == DosDeviceCall::remove ? record.flags <= dos_device_exact_match : record.flags == 0;
    if (record.name_bytes == 0 || record.name_bytes > wire::max_path_bytes ||
        record.target_bytes > wire::max_path_bytes || (target_needed && record.target_bytes == 0) ||
        (!target_allowed && record.target_bytes != 0) || !flags_allowed)
        return DecodeError::bad_field;
    a.exact_match = (record.flags & dos_device_exact_match) != 0;
    // Reached with `exact_match` set just for a removal, as the check above has refused flags on
    // the other two calls. An exact match without a target has nothing to compare.
    if (a.exact_match && record.target_bytes == 0)
        return DecodeError::bad_field;
    // `||` runs from left to right, which keeps the order put() wrote. Swapping the two would cut
    // the texts at the wrong place.
    if (!in.take_text(a.name, record.name_bytes, wire::max_path_bytes) ||
        !in.take_text(a.target, record.target_bytes, wire::max_path_bytes))
        return in.text_fault();
    return {};
}

// One pair for each value of DosDeviceCall; a new value needs its own pair here.
template void put(wire::Writer &, const DosDeviceArguments<DosDeviceCall::define> &);
template Fault take(wire::Reader &, DosDeviceArguments<DosDeviceCall::define> &);
template void put(wire::Writer &, const DosDeviceArguments<DosDeviceCall::remove> &);
template Fault take(wire::Reader &, DosDeviceArguments<DosDeviceCall::remove> &);
template void put(wire::Writer &, const DosDeviceArguments<DosDeviceCall::query> &);
template Fault take(wire::Reader &, DosDeviceArguments<DosDeviceCall::query> &);

template <bool image_needed>
void put(wire::Writer &out, const DriverArguments<image_needed> &a)
{
    out.put(DriverRecord{wire::byte_size(a.name), wire::byte_size(a.image_path)});
    out.put_text(a.name);
    out.put_text(a.image_path);
}

template <bool image_needed>
Fault take(wire::Reader &in, DriverArguments<image_needed> &a)
{
    DriverRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // The last test compares two booleans, so that the path is there exactly when it is needed. A
    // load with 0 bytes gives true != false and is refused, an unload with 20 bytes gives false !=
    // true and is refused, and a load with 20 bytes passes.
    if (record.name_bytes == 0 || record.name_bytes > wire::max_path_bytes ||
        record.path_bytes > wire::max_path_bytes || (image_needed != (record.path_bytes != 0)))
        return DecodeError::bad_field;
    if (!in.take_text(a.name, record.name_bytes, wire::max_path_bytes) ||
        !in.take_text(a.image_path, record.path_bytes, wire::max_path_bytes))
        return in.text_fault();
    return {};
}

template void put(wire::Writer &, const DriverArguments<true> &);
template Fault take(wire::Reader &, DriverArguments<true> &);
template void put(wire::Writer &, const DriverArguments<false> &);
template Fault take(wire::Reader &, DriverArguments<false> &);

void put(wire::Writer &out, const AttachArguments &a)
{
    // The counts stand in the order in which the texts follow. Removable and floppy together give
    // flags 3.
    out.put(AttachRecord{disk_flags_of(a.options.removable, a.options.floppy), wire::byte_size(a.image_path),
                         wire::byte_size(a.options.vendor), wire::byte_size(a.options.product),
                         wire::byte_size(a.options.serial)});
    out.put_text(a.image_path);
    out.put_text(a.options.vendor);
    out.put_text(a.options.product);
    out.put_text(a.options.serial);
}

Fault take(wire::Reader &in, AttachArguments &a)
{
    AttachRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Flags of 4 or more hold an unknown bit and are refused. A name of 64 bytes passes and one of
    // 65 does not; an empty name is allowed, an empty path is not.
    if ((record.flags & ~disk_flags) || record.path_bytes == 0 || record.path_bytes > wire::max_path_bytes ||
        record.vendor_bytes > max_disk_name_bytes || record.product_bytes > max_disk_name_bytes ||
        record.serial_bytes > max_disk_name_bytes)
        return DecodeError::bad_field;
    a.options.removable = (record.flags & disk_removable) != 0;
    a.options.floppy = (record.flags & disk_floppy) != 0;
    // The path has the bound of a path, the three names the much smaller one of a disk's names,
    // the same limits as in the check above.
    if (!in.take_text(a.image_path, record.path_bytes, wire::max_path_bytes) ||
        !in.take_text(a.options.vendor, record.vendor_bytes, max_disk_name_bytes) ||
        !in.take_text(a.options.product, record.product_bytes, max_disk_name_bytes) ||
        !in.take_text(a.options.serial, record.serial_bytes, max_disk_name_bytes))
        return in.text_fault();
    return {};
}

void put(wire::Writer &out, const DetachArguments &a)
{
    out.put(DetachRecord{a.number, a.floppy ? 1u : 0u});
}

Fault take(wire::Reader &in, DetachArguments &a)
{
    DetachRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    if (!is_flag(record.floppy))
        return DecodeError::bad_field;
    a = {record.number, record.floppy != 0};
    return {};
}

// The host writes a read's data in place (KernelStub.cpp); the program takes it into the buffer
// it asked with.
Fault take(wire::Reader &in, ReadData &r)
{
    auto data = in.take_rest();
    // Must stay before the copy: the size comes from the reply, and the program's buffer is no
    // larger than `into` says. An answer that is too long is refused whole and not cut.
    if (data.size() > r.into.size())
        return DecodeError::bad_field;
    std::memcpy(r.into.data(), data.data(), data.size());
    // The count is what came and not what was asked. With room for 4096 bytes and 100 in the reply
    // it is 100, and the rest of the buffer is left untouched.
    r.count = static_cast<std::uint32_t>(data.size());
    return {};
}

void put(wire::Writer &out, const ControlOutput &r)
{
    out.put_bytes(r.bytes);
}

Fault take(wire::Reader &in, ControlOutput &r)
{
    auto bytes = in.take_rest();
    // Copies the bytes, so the answer outlives the frame it came in, unlike the views in the
    // arguments.
    r.bytes.assign(bytes.begin(), bytes.end());
    return {};
}

// Expands the list of calls once more, this time for the definitions. It stands inside
// host::kernel, where the names in the list resolve, and this file is the one place for it, as a
// second expansion would define the same functions twice.
KORV_WIRE_DEFINE_CODEC(KORV_KERNEL_CALLS)

} // namespace host::kernel
