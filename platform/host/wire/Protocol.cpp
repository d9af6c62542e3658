#include "host/wire/Protocol.h"

#include "host/wire/Wire.h"

#include <ntdef.h>

#include <algorithm>

namespace host::wire {
namespace {

// Bounds of the NT create parameters, as the I/O manager checks them.
constexpr std::uint32_t maximum_disposition = 5;     // FILE_OVERWRITE_IF
constexpr std::uint32_t valid_share_flags = 0x7;      // FILE_SHARE_READ | WRITE | DELETE
constexpr std::uint32_t valid_option_flags = 0x00ffffff;
constexpr std::uint32_t valid_attribute_flags = 0x7fff;

using Decoded = platform::Result<Request, DecodeError>;

Decoded bad(DecodeError error)
{
    return platform::fail(error);
}

bool is_flag(std::uint32_t value)
{
    return value <= 1;
}

// Completes a decode: nothing may be left over, and every field was readable.
Decoded finish(Reader &reader, Op op, Arguments arguments)
{
    if (!reader.ok())
        return bad(DecodeError::truncated);
    if (!reader.at_end())
        return bad(DecodeError::truncated);
    return Request{op, std::move(arguments)};
}

Decoded decode_handle(Op op, Reader &reader)
{
    HandleRecord record{};
    reader.take(record);
    return finish(reader, op, HandleArgument{record.handle});
}

Decoded decode_create_file(Reader &reader)
{
    CreateFileRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if (record.disposition > maximum_disposition || (record.share_access & ~valid_share_flags) ||
        (record.create_options & ~valid_option_flags) || (record.file_attributes & ~valid_attribute_flags) ||
        record.path_bytes == 0 || record.path_bytes > max_path_bytes || record.path_bytes % 2 != 0)
        return bad(DecodeError::bad_field);
    CreateFileArguments arguments;
    arguments.request = {{}, record.desired_access, record.file_attributes, record.share_access, record.disposition,
                         record.create_options};
    if (!reader.take_text(arguments.request.path, record.path_bytes, max_path_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, Op::create_file, std::move(arguments));
}

Decoded decode_transfer(Op op, Reader &reader)
{
    TransferRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if (record.length > max_transfer || record.offset < 0)
        return bad(DecodeError::bad_field);
    TransferArguments arguments{record.handle, record.length, record.offset, {}};
    if (op == Op::write)
        reader.take_bytes(arguments.data, record.length);
    return finish(reader, op, arguments);
}

Decoded decode_control(Op op, Reader &reader)
{
    ControlRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if (record.input_bytes > max_transfer || record.output_length > max_transfer)
        return bad(DecodeError::bad_field);
    ControlArguments arguments{record.handle, record.code, record.output_length, {}};
    reader.take_bytes(arguments.input, record.input_bytes);
    return finish(reader, op, arguments);
}

// The class numbers a volume request may name; a set carries no answer and a query no record.
Decoded decode_volume_information(Op op, Reader &reader)
{
    ControlRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    bool query = op == Op::query_volume_information;
    if (record.code == 0 || record.code >= FileFsMaximumInformation || record.input_bytes > max_transfer ||
        record.output_length > max_transfer || (query ? record.input_bytes != 0 : record.output_length != 0))
        return bad(DecodeError::bad_field);
    ControlArguments arguments{record.handle, record.code, record.output_length, {}};
    reader.take_bytes(arguments.input, record.input_bytes);
    return finish(reader, op, arguments);
}

Decoded decode_set_basic(Reader &reader)
{
    SetBasicRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    const BasicRecord &b = record.information;
    if ((b.file_attributes & ~valid_attribute_flags) || b.creation_time < 0 || b.last_access_time < 0 ||
        b.last_write_time < 0 || b.change_time < 0)
        return bad(DecodeError::bad_field);
    return finish(reader, Op::set_basic_information,
                  SetBasicArguments{record.handle, {b.creation_time, b.last_access_time, b.last_write_time,
                                                    b.change_time, b.file_attributes}});
}

Decoded decode_flag(Op op, Reader &reader)
{
    FlagRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if (!is_flag(record.flag))
        return bad(DecodeError::bad_field);
    return finish(reader, op, FlagArguments{record.handle, record.flag != 0});
}

Decoded decode_handle_text(Op op, Reader &reader)
{
    HandleTextRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    // A directory query may ask for every entry with an empty pattern; a rename needs a target.
    bool empty_allowed = op == Op::query_directory;
    if (!is_flag(record.flag) || (record.text_bytes == 0 && !empty_allowed) || record.text_bytes > max_path_bytes)
        return bad(DecodeError::bad_field);
    HandleTextArguments arguments{record.handle, record.flag != 0, {}};
    if (!reader.take_text(arguments.text, record.text_bytes, max_path_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, op, std::move(arguments));
}

Decoded decode_dos_device(Op op, Reader &reader)
{
    DosDeviceRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    bool target_needed = op == Op::define_dos_device;
    bool target_allowed = op != Op::query_dos_device;
    bool flags_allowed = op == Op::remove_dos_device ? record.flags <= dos_device_exact_match : record.flags == 0;
    if (record.name_bytes == 0 || record.name_bytes > max_path_bytes || record.target_bytes > max_path_bytes ||
        (target_needed && record.target_bytes == 0) || (!target_allowed && record.target_bytes != 0) ||
        !flags_allowed)
        return bad(DecodeError::bad_field);
    bool exact = (record.flags & dos_device_exact_match) != 0;
    if (exact && record.target_bytes == 0)
        return bad(DecodeError::bad_field);
    DosDeviceArguments arguments{{}, {}, exact};
    if (!reader.take_text(arguments.name, record.name_bytes, max_path_bytes) ||
        !reader.take_text(arguments.target, record.target_bytes, max_path_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, op, std::move(arguments));
}

Decoded decode_driver(Op op, Reader &reader)
{
    DriverRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    bool path_needed = op == Op::load_driver;
    if (record.name_bytes == 0 || record.name_bytes > max_path_bytes || record.path_bytes > max_path_bytes ||
        (path_needed != (record.path_bytes != 0)))
        return bad(DecodeError::bad_field);
    DriverArguments arguments;
    if (!reader.take_text(arguments.name, record.name_bytes, max_path_bytes) ||
        !reader.take_text(arguments.image_path, record.path_bytes, max_path_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, op, std::move(arguments));
}

Decoded decode_attach(Reader &reader)
{
    AttachRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if ((record.flags & ~disk_flags) || record.path_bytes == 0 || record.path_bytes > max_path_bytes ||
        record.vendor_bytes > max_disk_name_bytes || record.product_bytes > max_disk_name_bytes ||
        record.serial_bytes > max_disk_name_bytes)
        return bad(DecodeError::bad_field);
    AttachArguments arguments{{}, {(record.flags & disk_removable) != 0, (record.flags & disk_floppy) != 0, {}, {}, {}}};
    DiskOptions &options = arguments.options;
    if (!reader.take_text(arguments.image_path, record.path_bytes, max_path_bytes) ||
        !reader.take_text(options.vendor, record.vendor_bytes, max_disk_name_bytes) ||
        !reader.take_text(options.product, record.product_bytes, max_disk_name_bytes) ||
        !reader.take_text(options.serial, record.serial_bytes, max_disk_name_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, Op::attach_disk, std::move(arguments));
}

Decoded decode_detach(Reader &reader)
{
    DetachRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if (!is_flag(record.floppy))
        return bad(DecodeError::bad_field);
    return finish(reader, Op::detach_disk, DetachArguments{record.number, record.floppy != 0});
}

Decoded decode_service(Op op, Reader &reader)
{
    ServiceRequestRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    bool name_needed = op == Op::sc_open_service;
    if (record.name_bytes > max_name_bytes || name_needed != (record.name_bytes != 0) ||
        (op == Op::sc_open_manager && record.handle != 0))
        return bad(DecodeError::bad_field);
    ServiceArguments arguments{record.handle, record.value, {}};
    if (!reader.take_text(arguments.name, record.name_bytes, max_name_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, op, std::move(arguments));
}

Decoded decode_create_service(Reader &reader)
{
    CreateServiceRecord record{};
    if (!reader.take(record))
        return bad(DecodeError::truncated);
    if (record.name_bytes == 0 || record.name_bytes > max_name_bytes || record.display_name_bytes > max_name_bytes ||
        record.binary_path_bytes == 0 || record.binary_path_bytes > max_path_bytes)
        return bad(DecodeError::bad_field);
    CreateServiceArguments arguments{record.manager, record.desired_access, {}};
    arguments.config.service_type = record.service_type;
    arguments.config.start_type = record.start_type;
    arguments.config.error_control = record.error_control;
    if (!reader.take_text(arguments.config.name, record.name_bytes, max_name_bytes) ||
        !reader.take_text(arguments.config.display_name, record.display_name_bytes, max_name_bytes) ||
        !reader.take_text(arguments.config.binary_path, record.binary_path_bytes, max_path_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, Op::sc_create_service, std::move(arguments));
}

// An empty path names the key itself, an empty value name the default value.
bool is_registry_text(std::uint32_t bytes)
{
    return bytes <= max_path_bytes;
}

Decoded decode_registry(Op op, Reader &reader)
{
    RegistryArguments arguments;
    std::uint32_t text_bytes = 0;
    switch (op) {
    case Op::reg_open_key:
    case Op::reg_create_key: {
        RegistryKeyRecord record{};
        if (!reader.take(record))
            return bad(DecodeError::truncated);
        if (op == Op::reg_open_key && record.options != 0)
            return bad(DecodeError::bad_field);
        arguments.handle = record.handle;
        arguments.access = record.access;
        arguments.options = record.options;
        text_bytes = record.path_bytes;
        break;
    }
    case Op::reg_set_value: {
        RegistrySetRecord record{};
        if (!reader.take(record))
            return bad(DecodeError::truncated);
        if (record.data_bytes > max_value_data)
            return bad(DecodeError::bad_field);
        arguments.handle = record.handle;
        arguments.type = record.type;
        text_bytes = record.name_bytes;
        if (!is_registry_text(text_bytes))
            return bad(DecodeError::bad_field);
        if (!reader.take_text(arguments.name, text_bytes, max_path_bytes))
            return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
        reader.take_bytes(arguments.data, record.data_bytes);
        return finish(reader, op, std::move(arguments));
    }
    case Op::reg_enum_key:
    case Op::reg_enum_value: {
        RegistryIndexRecord record{};
        reader.take(record);
        arguments.handle = record.handle;
        arguments.index = record.index;
        return finish(reader, op, std::move(arguments));
    }
    default: {
        RegistryNameRecord record{};
        if (!reader.take(record))
            return bad(DecodeError::truncated);
        arguments.handle = record.handle;
        text_bytes = record.name_bytes;
        break;
    }
    }
    if (!is_registry_text(text_bytes))
        return bad(DecodeError::bad_field);
    if (!reader.take_text(arguments.name, text_bytes, max_path_bytes))
        return bad(reader.ok() ? DecodeError::bad_field : DecodeError::truncated);
    return finish(reader, op, std::move(arguments));
}

constexpr std::uint32_t item_id_list = 0; // SHCNF_IDLIST
constexpr std::uint32_t item_path = 1;    // SHCNF_PATHA
constexpr std::uint32_t item_printer = 2; // SHCNF_PRINTERA
constexpr std::uint32_t item_dword = 3;   // SHCNF_DWORD
constexpr std::uint32_t max_shell_body = sizeof(ShellChangeRecord) + 2 * max_path_bytes;

// Item ids of one list: each counted by its first two bytes, the list ended by a zero count.
bool is_id_list(std::span<const std::byte> list)
{
    while (list.size() >= sizeof(std::uint16_t)) {
        std::uint16_t count = 0;
        std::memcpy(&count, list.data(), sizeof(count));
        if (count == 0)
            return list.size() == sizeof(count);
        if (count < sizeof(count) || count > list.size())
            return false;
        list = list.subspan(count);
    }
    return false;
}

bool is_shell_item(std::uint32_t kind, std::span<const std::byte> item)
{
    if (item.empty())
        return true;
    switch (kind) {
    case item_id_list:
        return is_id_list(item);
    case item_path:
    case item_printer:
        return std::find(item.begin(), item.end(), std::byte{0}) == item.end();
    case item_dword:
        return item.size() == sizeof(std::uint32_t);
    default:
        return false;
    }
}

platform::Result<DeviceBroadcast, DecodeError> read_device_broadcast(Reader &reader)
{
    DeviceBroadcastRecord record{};
    reader.take(record);
    if (!reader.at_end())
        return platform::fail(DecodeError::truncated);
    if (record.reserved != 0)
        return platform::fail(DecodeError::bad_field);
    return DeviceBroadcast{record.event, record.unit_mask, record.flags};
}

platform::Result<ShellChange, DecodeError> read_shell_change(Reader &reader)
{
    ShellChangeRecord record{};
    if (!reader.take(record))
        return platform::fail(DecodeError::truncated);
    if (record.item_kind > item_dword || record.item1_bytes > max_path_bytes || record.item2_bytes > max_path_bytes)
        return platform::fail(DecodeError::bad_field);
    std::span<const std::byte> item1, item2;
    reader.take_bytes(item1, record.item1_bytes);
    reader.take_bytes(item2, record.item2_bytes);
    if (!reader.at_end())
        return platform::fail(DecodeError::truncated);
    if (!is_shell_item(record.item_kind, item1) || !is_shell_item(record.item_kind, item2))
        return platform::fail(DecodeError::bad_field);
    auto text = [](std::span<const std::byte> item) {
        return std::string(reinterpret_cast<const char *>(item.data()), item.size());
    };
    return ShellChange{record.event, record.item_kind, text(item1), text(item2)};
}

void put_device_broadcast(Writer &out, const DeviceBroadcast &b)
{
    out.put(DeviceBroadcastRecord{b.event, b.unit_mask, b.flags, 0});
}

void put_shell_change(Writer &out, const ShellChange &c)
{
    out.put(ShellChangeRecord{c.event, c.item_kind, byte_size(c.item1), byte_size(c.item2)});
    out.put_text(c.item1);
    out.put_text(c.item2);
}

template <typename Shape>
Decoded as_request(Op op, const platform::Result<Shape, DecodeError> &decoded)
{
    if (!decoded)
        return bad(decoded.error());
    return Request{op, decoded.value()};
}

// Appends the record and counted fields of each shape of request.
struct Encoder {
    Op op;
    Writer &out;

    void operator()(const NoArguments &) {}
    void operator()(const HandleArgument &a) { out.put(HandleRecord{a.handle}); }
    void operator()(const CreateFileArguments &a)
    {
        const CreateFileRequest &r = a.request;
        out.put(CreateFileRecord{r.desired_access, r.file_attributes, r.share_access, r.disposition, r.create_options,
                                 byte_size(r.path)});
        out.put_text(r.path);
    }
    void operator()(const TransferArguments &a)
    {
        std::uint32_t length = op == Op::write ? static_cast<std::uint32_t>(a.data.size()) : a.length;
        out.put(TransferRecord{a.handle, length, a.offset});
        if (op == Op::write)
            out.put_bytes(a.data);
    }
    void operator()(const ControlArguments &a)
    {
        out.put(ControlRecord{a.handle, a.code, static_cast<std::uint32_t>(a.input.size()), a.output_length});
        out.put_bytes(a.input);
    }
    void operator()(const SetBasicArguments &a)
    {
        const BasicInformation &b = a.information;
        out.put(SetBasicRecord{
            a.handle, {b.creation_time, b.last_access_time, b.last_write_time, b.change_time, b.file_attributes}});
    }
    void operator()(const FlagArguments &a) { out.put(FlagRecord{a.handle, a.flag ? 1u : 0u}); }
    void operator()(const HandleTextArguments &a)
    {
        out.put(HandleTextRecord{a.handle, a.flag ? 1u : 0u, byte_size(a.text)});
        out.put_text(a.text);
    }
    void operator()(const DosDeviceArguments &a)
    {
        out.put(DosDeviceRecord{byte_size(a.name), byte_size(a.target), a.exact_match ? dos_device_exact_match : 0});
        out.put_text(a.name);
        out.put_text(a.target);
    }
    void operator()(const DriverArguments &a)
    {
        out.put(DriverRecord{byte_size(a.name), byte_size(a.image_path)});
        out.put_text(a.name);
        out.put_text(a.image_path);
    }
    void operator()(const AttachArguments &a)
    {
        out.put(AttachRecord{(a.options.removable ? disk_removable : 0u) | (a.options.floppy ? disk_floppy : 0u),
                             byte_size(a.image_path), byte_size(a.options.vendor), byte_size(a.options.product),
                             byte_size(a.options.serial)});
        out.put_text(a.image_path);
        out.put_text(a.options.vendor);
        out.put_text(a.options.product);
        out.put_text(a.options.serial);
    }
    void operator()(const DetachArguments &a) { out.put(DetachRecord{a.number, a.floppy ? 1u : 0u}); }
    void operator()(const ServiceArguments &a)
    {
        out.put(ServiceRequestRecord{a.handle, a.value, byte_size(a.name)});
        out.put_text(a.name);
    }
    void operator()(const CreateServiceArguments &a)
    {
        const ServiceConfig &c = a.config;
        out.put(CreateServiceRecord{a.manager, a.desired_access, c.service_type, c.start_type, c.error_control,
                                    byte_size(c.name), byte_size(c.display_name), byte_size(c.binary_path)});
        out.put_text(c.name);
        out.put_text(c.display_name);
        out.put_text(c.binary_path);
    }
    void operator()(const DeviceBroadcast &a) { put_device_broadcast(out, a); }
    void operator()(const ShellChange &a) { put_shell_change(out, a); }
    void operator()(const RegistryArguments &a)
    {
        switch (op) {
        case Op::reg_open_key:
        case Op::reg_create_key:
            out.put(RegistryKeyRecord{a.handle, a.access, a.options, byte_size(a.name)});
            break;
        case Op::reg_set_value:
            out.put(RegistrySetRecord{a.handle, a.type, byte_size(a.name), static_cast<std::uint32_t>(a.data.size())});
            out.put_text(a.name);
            out.put_bytes(a.data);
            return;
        case Op::reg_enum_key:
        case Op::reg_enum_value:
            out.put(RegistryIndexRecord{a.handle, a.index});
            return;
        default:
            out.put(RegistryNameRecord{a.handle, byte_size(a.name)});
            break;
        }
        out.put_text(a.name);
    }
};

} // namespace

platform::Result<Op, DecodeError> check_request_header(const FrameHeader &header)
{
    if (header.version != protocol_version)
        return platform::fail(DecodeError::bad_version);
    if (header.op == 0 || header.op > last_op)
        return platform::fail(DecodeError::unknown_operation);
    if (header.body_length > max_request_body)
        return platform::fail(DecodeError::oversized);
    return static_cast<Op>(header.op);
}

platform::Result<Request, DecodeError> decode_request(Op op, std::span<const std::byte> body)
{
    if (body.size() > max_request_body)
        return bad(DecodeError::oversized);
    Reader reader(body);
    switch (op) {
    case Op::create_file:
        return decode_create_file(reader);
    case Op::close:
    case Op::flush:
    case Op::query_basic_information:
    case Op::query_standard_information:
    case Op::sc_start_service:
    case Op::sc_query_status:
    case Op::sc_delete_service:
    case Op::sc_close_handle:
    case Op::reg_close_key:
        return decode_handle(op, reader);
    case Op::read:
    case Op::write:
        return decode_transfer(op, reader);
    case Op::device_control:
    case Op::file_system_control:
        return decode_control(op, reader);
    case Op::query_volume_information:
    case Op::set_volume_information:
        return decode_volume_information(op, reader);
    case Op::set_basic_information:
        return decode_set_basic(reader);
    case Op::set_delete_on_close:
        return decode_flag(op, reader);
    case Op::rename:
    case Op::query_directory:
        return decode_handle_text(op, reader);
    case Op::define_dos_device:
    case Op::remove_dos_device:
    case Op::query_dos_device:
        return decode_dos_device(op, reader);
    case Op::list_dos_devices:
    case Op::list_drives:
    case Op::list_disks:
    case Op::shutdown:
    case Op::open_channel:
    case Op::channel_doorbell:
    case Op::watch_drives:
        return finish(reader, op, NoArguments{});
    case Op::load_driver:
    case Op::unload_driver:
        return decode_driver(op, reader);
    case Op::attach_disk:
        return decode_attach(reader);
    case Op::detach_disk:
        return decode_detach(reader);
    case Op::sc_open_manager:
    case Op::sc_open_service:
    case Op::sc_control_service:
        return decode_service(op, reader);
    case Op::sc_create_service:
        return decode_create_service(reader);
    case Op::reg_open_key:
    case Op::reg_create_key:
    case Op::reg_query_value:
    case Op::reg_set_value:
    case Op::reg_delete_value:
    case Op::reg_delete_key:
    case Op::reg_enum_key:
    case Op::reg_enum_value:
        return decode_registry(op, reader);
    case Op::send_device_broadcast:
        return as_request(op, read_device_broadcast(reader));
    case Op::notify_shell_change:
        return as_request(op, read_shell_change(reader));
    }
    return bad(DecodeError::unknown_operation);
}

std::vector<std::byte> encode_request(const Request &request, std::uint32_t sequence)
{
    Writer out;
    out.put(FrameHeader{});
    std::visit(Encoder{request.op, out}, request.arguments);
    auto &buffer = out.buffer();
    FrameHeader header{static_cast<std::uint32_t>(buffer.size() - sizeof(FrameHeader)), protocol_version,
                       static_cast<std::uint16_t>(request.op), sequence};
    std::memcpy(buffer.data(), &header, sizeof(header));
    return std::move(buffer);
}

std::vector<std::byte> encode_drive_change(const DriveChange &change, std::uint32_t sequence)
{
    Writer out;
    out.put(FrameHeader{sizeof(DriveChangeRecord), protocol_version, static_cast<std::uint16_t>(Event::drive_change),
                        sequence});
    out.put(DriveChangeRecord{static_cast<std::uint16_t>(change.letter), change.arrived ? std::uint16_t{1} : std::uint16_t{0}});
    return std::move(out.buffer());
}

platform::Result<Event, DecodeError> check_event_header(const FrameHeader &header)
{
    if (header.version != protocol_version)
        return platform::fail(DecodeError::bad_version);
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
    default:
        return platform::fail(DecodeError::unknown_operation);
    }
    if (header.body_length > most)
        return platform::fail(DecodeError::oversized);
    if (header.body_length < least)
        return platform::fail(DecodeError::truncated);
    return static_cast<Event>(header.op);
}

std::vector<std::byte> encode_event(const Broadcast &broadcast, std::uint32_t sequence)
{
    if (const auto *change = std::get_if<DriveChange>(&broadcast))
        return encode_drive_change(*change, sequence);
    Writer out;
    out.put(FrameHeader{});
    Event event = Event::shell_change;
    if (const auto *device = std::get_if<DeviceBroadcast>(&broadcast)) {
        event = Event::device_broadcast;
        put_device_broadcast(out, *device);
    } else {
        put_shell_change(out, std::get<ShellChange>(broadcast));
    }
    auto &buffer = out.buffer();
    FrameHeader header{static_cast<std::uint32_t>(buffer.size() - sizeof(FrameHeader)), protocol_version,
                       static_cast<std::uint16_t>(event), sequence};
    std::memcpy(buffer.data(), &header, sizeof(header));
    return std::move(buffer);
}

platform::Result<Broadcast, DecodeError> decode_event(Event event, std::span<const std::byte> body)
{
    Reader reader(body);
    auto widen = [](const auto &decoded) -> platform::Result<Broadcast, DecodeError> {
        if (!decoded)
            return platform::fail(decoded.error());
        return Broadcast{decoded.value()};
    };
    switch (event) {
    case Event::drive_change:
        return widen(decode_drive_change(body));
    case Event::device_broadcast:
        return widen(read_device_broadcast(reader));
    case Event::shell_change:
        return widen(read_shell_change(reader));
    }
    return platform::fail(DecodeError::unknown_operation);
}

platform::Result<DriveChange, DecodeError> decode_drive_change(std::span<const std::byte> body)
{
    Reader reader(body);
    DriveChangeRecord record{};
    reader.take(record);
    if (!reader.at_end())
        return platform::fail(DecodeError::truncated);
    if (record.letter < u'A' || record.letter > u'Z' || !is_flag(record.arrived))
        return platform::fail(DecodeError::bad_field);
    return DriveChange{static_cast<char16_t>(record.letter), record.arrived != 0};
}

} // namespace host::wire
