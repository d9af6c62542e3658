// The kernel host's protocol. Every message is a frame: a packed FrameHeader, then `body_length`
// bytes. A request body is the operation's packed record followed by the strings and data its
// record counts; a reply body is a ReplyHead followed by the operation's payload. Requests of one
// connection are answered in order, each reply carrying the request's sequence number.
//
// A watch_drives request is answered with a socket of its own (passed with the reply, as the
// lane's file is): the host writes an event frame to it for every drive letter that arrives or
// goes and every device broadcast and shell change notification a program sends, unasked, until
// the client closes it or its session ends. Event frames have a header like any other, an op of
// the event range and a sequence number that counts the events.
#pragma once

#include "base/Result.h"
#include "host/Broadcasts.h"
#include "host/KernelServices.h"
#include "host/RegistryControl.h"
#include "host/ServiceControl.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace host::wire {

constexpr std::uint16_t protocol_version = 5;
// The most data one read, write or control request moves; larger requests are split by the client.
constexpr std::uint32_t max_transfer = 1u << 20;
constexpr std::uint32_t max_path_bytes = 32767 * 2;
constexpr std::uint32_t max_name_bytes = 1024;
constexpr std::uint32_t max_request_body = max_transfer + 2 * max_path_bytes + 256;
// Replies list whole directories and namespaces, so they may be larger than any request.
constexpr std::uint32_t max_reply_body = 64u << 20;

enum class Op : std::uint16_t {
    create_file = 1,
    close,
    read,
    write,
    flush,
    device_control,
    file_system_control,
    query_basic_information,
    set_basic_information,
    query_standard_information,
    set_delete_on_close,
    rename,
    query_directory,
    define_dos_device,
    remove_dos_device,
    query_dos_device,
    list_dos_devices,
    list_drives,
    load_driver,
    unload_driver,
    attach_disk,
    detach_disk,
    list_disks,
    shutdown,
    sc_open_manager,
    sc_create_service,
    sc_open_service,
    sc_start_service,
    sc_control_service,
    sc_query_status,
    sc_delete_service,
    sc_close_handle,
    // The shared-memory lane (Channel.h): opening it, and waking a host that sleeps on the socket
    // while a request waits in the lane. A doorbell has no reply.
    open_channel,
    channel_doorbell,
    watch_drives,
    // A ControlRecord whose code is the FS_INFORMATION_CLASS; a set carries the record as input.
    query_volume_information,
    set_volume_information,
    // The registry: a RegistryKeyRecord opens or creates, a RegistryNameRecord names a value to
    // query or delete or a key to delete, a RegistrySetRecord sets a value, a RegistryIndexRecord
    // asks for one subkey or value; a close carries a HandleRecord. Status fields are Win32 errors.
    reg_open_key,
    reg_create_key,
    reg_close_key,
    reg_query_value,
    reg_set_value,
    reg_delete_value,
    reg_delete_key,
    reg_enum_key,
    reg_enum_value,
    // Broadcasts to every watch socket: a DeviceBroadcastRecord, a ShellChangeRecord and its items.
    send_device_broadcast,
    notify_shell_change,
};
constexpr std::uint16_t last_op = static_cast<std::uint16_t>(Op::notify_shell_change);

// The frames of every request but a read or a write, and of their answers, are wiped once used:
// they may carry a caller's secret (a mount's password, a registry value). A read's or a write's
// bulk data is not worth the time.
constexpr bool wiped_after_use(Op op)
{
    return op != Op::read && op != Op::write;
}

// Frames the host sends unasked on a watch socket; never a request. The bodies of the last two
// are those of the requests that sent them.
enum class Event : std::uint16_t {
    drive_change = 0x8001,
    device_broadcast,
    shell_change,
};
// The most watch sockets one session may hold.
constexpr std::size_t max_drive_watches = 16;

#pragma pack(push, 1)
struct FrameHeader {
    std::uint32_t body_length;
    std::uint16_t version;
    std::uint16_t op;
    std::uint32_t sequence;
};
static_assert(sizeof(FrameHeader) == 12);

// `status` is an NTSTATUS for kernel operations and a Win32 error for the sc_ ones.
struct ReplyHead {
    std::int32_t status;
    std::uint32_t value; // a handle, a count of bytes, a disk number: what the operation gives
};
static_assert(sizeof(ReplyHead) == 8);

struct CreateFileRecord {
    std::uint32_t desired_access;
    std::uint32_t file_attributes;
    std::uint32_t share_access;
    std::uint32_t disposition;
    std::uint32_t create_options;
    std::uint32_t path_bytes;
};
static_assert(sizeof(CreateFileRecord) == 24);

struct HandleRecord {
    std::uint32_t handle;
};
static_assert(sizeof(HandleRecord) == 4);

// A read asks for `length` bytes; a write carries `length` bytes after the record.
struct TransferRecord {
    std::uint32_t handle;
    std::uint32_t length;
    std::int64_t offset;
};
static_assert(sizeof(TransferRecord) == 16);

struct ControlRecord {
    std::uint32_t handle;
    std::uint32_t code;
    std::uint32_t input_bytes;
    std::uint32_t output_length;
};
static_assert(sizeof(ControlRecord) == 16);

struct BasicRecord {
    std::int64_t creation_time;
    std::int64_t last_access_time;
    std::int64_t last_write_time;
    std::int64_t change_time;
    std::uint32_t file_attributes;
};
static_assert(sizeof(BasicRecord) == 36);

struct SetBasicRecord {
    std::uint32_t handle;
    BasicRecord information;
};
static_assert(sizeof(SetBasicRecord) == 40);

struct StandardRecord {
    std::int64_t allocation_size;
    std::int64_t end_of_file;
    std::uint32_t number_of_links;
    std::uint8_t delete_pending;
    std::uint8_t directory;
    std::uint16_t reserved;
};
static_assert(sizeof(StandardRecord) == 24);

struct FlagRecord {
    std::uint32_t handle;
    std::uint32_t flag;
};
static_assert(sizeof(FlagRecord) == 8);

// rename: `flag` = replace existing; query_directory: `flag` = restart the scan.
struct HandleTextRecord {
    std::uint32_t handle;
    std::uint32_t flag;
    std::uint32_t text_bytes;
};
static_assert(sizeof(HandleTextRecord) == 12);

constexpr std::uint32_t dos_device_exact_match = 1;

struct DosDeviceRecord {
    std::uint32_t name_bytes;
    std::uint32_t target_bytes;
    std::uint32_t flags;
};
static_assert(sizeof(DosDeviceRecord) == 12);

struct DriverRecord {
    std::uint32_t name_bytes;
    std::uint32_t path_bytes;
};
static_assert(sizeof(DriverRecord) == 8);

// Flags of an attached disk, in attach requests and in the disk list.
constexpr std::uint32_t disk_removable = 1;
constexpr std::uint32_t disk_floppy = 2;
constexpr std::uint32_t disk_flags = disk_removable | disk_floppy;

// The path, then the vendor, product and serial texts (ANSI), each possibly empty but the path.
struct AttachRecord {
    std::uint32_t flags;
    std::uint32_t path_bytes; // UTF-8: the Linux path of the image
    std::uint32_t vendor_bytes;
    std::uint32_t product_bytes;
    std::uint32_t serial_bytes;
};
static_assert(sizeof(AttachRecord) == 20);
static_assert(offsetof(AttachRecord, vendor_bytes) == 8);
static_assert(offsetof(AttachRecord, serial_bytes) == 16);

// Room for a disk's names in an attach request; the disk class bounds them further.
constexpr std::uint32_t max_disk_name_bytes = 64;

struct DetachRecord {
    std::uint32_t number;
    std::uint32_t floppy;
};
static_assert(sizeof(DetachRecord) == 8);

struct NumberRecord {
    std::uint32_t number;
};
static_assert(sizeof(NumberRecord) == 4);

struct CountRecord {
    std::uint32_t count;
};
static_assert(sizeof(CountRecord) == 4);

struct TextRecord {
    std::uint32_t bytes;
};
static_assert(sizeof(TextRecord) == 4);

struct DirectoryEntryRecord {
    std::int64_t creation_time;
    std::int64_t last_access_time;
    std::int64_t last_write_time;
    std::int64_t change_time;
    std::int64_t end_of_file;
    std::int64_t allocation_size;
    std::uint32_t file_attributes;
    std::uint32_t name_bytes;
    std::uint32_t short_name_bytes;
};
static_assert(sizeof(DirectoryEntryRecord) == 60);

struct DriveRecord {
    std::uint16_t letter;
    std::uint16_t reserved;
    std::uint32_t type;
};
static_assert(sizeof(DriveRecord) == 8);

struct DiskRecord {
    std::uint32_t number;
    std::uint32_t flags;
    std::uint32_t path_bytes;
};
static_assert(sizeof(DiskRecord) == 12);

// open_manager: handle 0; open_service: the manager and a name; control_service: the control
// code in `value`; start, query, delete and close: only the handle.
struct ServiceRequestRecord {
    std::uint32_t handle;
    std::uint32_t value;
    std::uint32_t name_bytes;
};
static_assert(sizeof(ServiceRequestRecord) == 12);

struct CreateServiceRecord {
    std::uint32_t manager;
    std::uint32_t desired_access;
    std::uint32_t service_type;
    std::uint32_t start_type;
    std::uint32_t error_control;
    std::uint32_t name_bytes;
    std::uint32_t display_name_bytes;
    std::uint32_t binary_path_bytes;
};
static_assert(sizeof(CreateServiceRecord) == 32);

struct ServiceStateRecord {
    std::uint32_t service_type;
    std::uint32_t current_state;
    std::uint32_t controls_accepted;
    std::uint32_t win32_exit_code;
};
static_assert(sizeof(ServiceStateRecord) == 16);

// Registry handles are the client's numbers or the predefined keys' (0x80000000 and up); paths
// and names are UTF-8.
struct RegistryKeyRecord {
    std::uint32_t handle;
    std::uint32_t access;
    std::uint32_t options; // REG_OPTION_* of a create; zero for an open
    std::uint32_t path_bytes;
};
static_assert(sizeof(RegistryKeyRecord) == 16);

struct RegistryNameRecord {
    std::uint32_t handle;
    std::uint32_t name_bytes;
};
static_assert(sizeof(RegistryNameRecord) == 8);

struct RegistrySetRecord {
    std::uint32_t handle;
    std::uint32_t type;
    std::uint32_t name_bytes;
    std::uint32_t data_bytes;
};
static_assert(sizeof(RegistrySetRecord) == 16);

struct RegistryIndexRecord {
    std::uint32_t handle;
    std::uint32_t index;
};
static_assert(sizeof(RegistryIndexRecord) == 8);

// The payload of a queried or enumerated value: the record, the name (none for a query), the data.
struct RegistryValueRecord {
    std::uint32_t type;
    std::uint32_t name_bytes;
    std::uint32_t data_bytes;
};
static_assert(sizeof(RegistryValueRecord) == 12);

// The payload of an enumerated subkey: the record, then the name.
struct SubkeyRecord {
    std::int64_t last_write_time;
    std::uint32_t name_bytes;
};
static_assert(sizeof(SubkeyRecord) == 12);

struct DeviceBroadcastRecord {
    std::uint32_t event;
    std::uint32_t unit_mask;
    std::uint16_t flags;
    std::uint16_t reserved;
};
static_assert(sizeof(DeviceBroadcastRecord) == 12);

// Followed by the two items' bytes.
struct ShellChangeRecord {
    std::int32_t event;
    std::uint32_t item_kind;
    std::uint32_t item1_bytes;
    std::uint32_t item2_bytes;
};
static_assert(sizeof(ShellChangeRecord) == 16);

struct DriveChangeRecord {
    std::uint16_t letter; // 'A'..'Z'
    std::uint16_t arrived;
};
static_assert(sizeof(DriveChangeRecord) == 4);
#pragma pack(pop)

// Decoded requests. Handles are the client's own numbers; data and strings are copied out of the
// frame except a write's data, which stays a view of it.
struct NoArguments {};
struct HandleArgument {
    std::uint32_t handle;
};
struct CreateFileArguments {
    CreateFileRequest request;
};
struct TransferArguments {
    std::uint32_t handle;
    std::uint32_t length;
    std::int64_t offset;
    std::span<const std::byte> data;
};
struct ControlArguments {
    std::uint32_t handle;
    std::uint32_t code;
    std::uint32_t output_length;
    std::span<const std::byte> input;
};
struct SetBasicArguments {
    std::uint32_t handle;
    BasicInformation information;
};
struct FlagArguments {
    std::uint32_t handle;
    bool flag;
};
struct HandleTextArguments {
    std::uint32_t handle;
    bool flag;
    std::u16string text;
};
struct DosDeviceArguments {
    std::u16string name;
    std::u16string target;
    bool exact_match;
};
struct DriverArguments {
    std::u16string name;
    std::u16string image_path;
};
struct AttachArguments {
    std::string image_path;
    DiskOptions options;
};
struct DetachArguments {
    std::uint32_t number;
    bool floppy;
};
struct ServiceArguments {
    std::uint32_t handle;
    std::uint32_t value;
    std::string name;
};
struct CreateServiceArguments {
    std::uint32_t manager;
    std::uint32_t desired_access;
    ServiceConfig config;
};

// One shape for every registry request but a close; a field the operation's record does not
// carry stays zero.
struct RegistryArguments {
    std::uint32_t handle = 0;
    std::uint32_t access = 0;  // open, create
    std::uint32_t options = 0; // create
    std::uint32_t type = 0;    // set
    std::uint32_t index = 0;   // enumerations
    std::string name;          // the key path or the value name
    std::span<const std::byte> data; // set
};

using Arguments = std::variant<NoArguments, HandleArgument, CreateFileArguments, TransferArguments,
                               ControlArguments, SetBasicArguments, FlagArguments, HandleTextArguments,
                               DosDeviceArguments, DriverArguments, AttachArguments, DetachArguments,
                               ServiceArguments, CreateServiceArguments, RegistryArguments, DeviceBroadcast,
                               ShellChange>;

struct Request {
    Op op;
    Arguments arguments;
};

enum class DecodeError {
    bad_version,
    unknown_operation,
    oversized,
    truncated, // a record or a counted field runs past the body, or bytes are left over
    bad_field,
};

// Checks a header before its body is read: the version and the body's size.
platform::Result<Op, DecodeError> check_request_header(const FrameHeader &header);
// Decodes a request body of an operation check_request_header accepted.
platform::Result<Request, DecodeError> decode_request(Op op, std::span<const std::byte> body);
// The whole frame of a request, header included.
std::vector<std::byte> encode_request(const Request &request, std::uint32_t sequence);

// The whole frame of a drive change event.
std::vector<std::byte> encode_drive_change(const DriveChange &change, std::uint32_t sequence);
// Checks an event header before its body is read, then decodes the body.
platform::Result<Event, DecodeError> check_event_header(const FrameHeader &header);
platform::Result<DriveChange, DecodeError> decode_drive_change(std::span<const std::byte> body);
// The same for every kind of broadcast.
std::vector<std::byte> encode_event(const Broadcast &broadcast, std::uint32_t sequence);
platform::Result<Broadcast, DecodeError> decode_event(Event event, std::span<const std::byte> body);

} // namespace host::wire
