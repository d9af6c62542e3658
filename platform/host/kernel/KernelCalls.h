// The kernel's calls: files, directories, volumes and devices, DOS device names, drivers and
// disks. Their replies carry the kernel's own NTSTATUS. Handles on the wire are the client's
// own 32-bit numbers (server/Handles.h).
#pragma once

#include "host/kernel/KernelServices.h"
#include "host/wire/Call.h"

#include <ntdef.h>

namespace host::kernel {

// Tells the kernel's list of calls apart on the wire, so both sides must be built with the same
// number.
constexpr std::uint8_t endpoint = 1;
using EndpointStatus = NTSTATUS;

#pragma pack(push, 1)
// The path follows the record as `path_bytes` bytes of UTF-16. The count is in bytes and not
// characters, so take() refuses an odd one, and zero as well, since an open has to name something.
struct CreateFileRecord {
    std::uint32_t desired_access;
    std::uint32_t file_attributes;
    std::uint32_t share_access;
    std::uint32_t disposition;
    std::uint32_t create_options;
    std::uint32_t path_bytes;
};
// With the packing of one byte a record's size is the plain sum of its fields, here six of four
// bytes. A field added or widened changes the bytes on the wire, and the assert stops the build
// until the size is looked at again.
static_assert(sizeof(CreateFileRecord) == 24);

// The reply to create_file. `handle` is the number the client puts into later records, such as
// TransferRecord and ControlRecord.
struct OpenedRecord {
    std::uint32_t handle;
    std::uint32_t information;
};
static_assert(sizeof(OpenedRecord) == 8);

// A read asks for `length` bytes; a write carries `length` bytes after the record.
struct TransferRecord {
    std::uint32_t handle;
    // At most wire::max_transfer, for a read as for a write; zero passes the decoder.
    std::uint32_t length;
    // A byte position, not below zero. NT's special negative offsets, such as the one that means
    // the end of the file, are therefore refused by take_transfer().
    std::int64_t offset;
};
static_assert(sizeof(TransferRecord) == 16);

// `input_bytes` bytes follow the record, while `output_length` is the room the caller has for the
// answer. Volume requests travel in the same record, with their class in `code`.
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
// Four times of eight bytes and four bytes of attributes make 36. Without the packing the struct
// would be padded to 40, and SetBasicRecord, which nests it, would grow too.
static_assert(sizeof(BasicRecord) == 36);

// The nested record starts right after the handle, at offset 4, so its 64-bit times are not on
// 8-byte boundaries. Read them through the packed struct and not through a plain pointer to a
// 64-bit number.
struct SetBasicRecord {
    std::uint32_t handle;
    BasicRecord information;
};
static_assert(sizeof(SetBasicRecord) == 40);

// The two booleans take a byte each, and `reserved` fills the record up to 24 bytes; the codec
// writes it as zero and ignores it when reading.
struct StandardRecord {
    std::int64_t allocation_size;
    std::int64_t end_of_file;
    std::uint32_t number_of_links;
    std::uint8_t delete_pending;
    std::uint8_t directory;
    std::uint16_t reserved;
};
static_assert(sizeof(StandardRecord) == 24);

struct EndOfFileRecord {
    std::uint32_t handle;
    std::int64_t end_of_file;
};
static_assert(sizeof(EndOfFileRecord) == 12);
// Natural alignment would put the 64-bit field at offset 8 and make the record 16 bytes long. This
// assert and the one on the size prove that the packing is in force.
static_assert(offsetof(EndOfFileRecord, end_of_file) == 4);

// `flag` is a boolean in 32 bits: take() accepts 0 and 1 and refuses other values.
struct FlagRecord {
    std::uint32_t handle;
    std::uint32_t flag;
};
static_assert(sizeof(FlagRecord) == 8);

// rename: `flag` = replace existing; query_directory: `flag` = restart the scan.
struct HandleTextRecord {
    std::uint32_t handle;
    std::uint32_t flag;
    // Zero passes for query_directory, where it means no pattern, and is refused for rename.
    std::uint32_t text_bytes;
};
static_assert(sizeof(HandleTextRecord) == 12);

// The one flag DosDeviceRecord knows. Just a removal may carry it, and then a target must come
// along, as there would be nothing to match otherwise.
constexpr std::uint32_t dos_device_exact_match = 1;

// The name follows the record, then the target. The two texts have no separator, so the reader
// finds the border from `name_bytes` alone.
struct DosDeviceRecord {
    std::uint32_t name_bytes;
    std::uint32_t target_bytes;
    std::uint32_t flags;
};
static_assert(sizeof(DosDeviceRecord) == 12);

// The driver's name follows, then the path of its image. A load needs `path_bytes` above zero; an
// unload needs it to be zero.
struct DriverRecord {
    std::uint32_t name_bytes;
    std::uint32_t path_bytes;
};
static_assert(sizeof(DriverRecord) == 8);

// Flags of an attached disk, in attach requests and in the disk list.
constexpr std::uint32_t disk_removable = 1;
constexpr std::uint32_t disk_floppy = 2;
// The mask of known bits, against which an attach request is checked. A new disk flag has to be
// added here too, or take() refuses requests that carry it.
constexpr std::uint32_t disk_flags = disk_removable | disk_floppy;

// Packs the two booleans into the wire's flags: removable alone gives 1, floppy alone 2, both 3
// and neither 0. The way back is in take() for AttachArguments.
constexpr std::uint32_t disk_flags_of(bool removable, bool floppy)
{
    return (removable ? disk_removable : 0u) | (floppy ? disk_floppy : 0u);
}

// The path, then the vendor, product and serial texts (ANSI), each possibly empty but the path.
struct AttachRecord {
    std::uint32_t flags;
    std::uint32_t path_bytes; // UTF-8: the Linux path of the image
    // This count and the two after it may be zero and go up to max_disk_name_bytes; `path_bytes`
    // has the larger bound of a path.
    std::uint32_t vendor_bytes;
    std::uint32_t product_bytes;
    std::uint32_t serial_bytes;
};
static_assert(sizeof(AttachRecord) == 20);
static_assert(offsetof(AttachRecord, vendor_bytes) == 8);
static_assert(offsetof(AttachRecord, serial_bytes) == 16);

// Room for a disk's names in an attach request; the disk class bounds them further.
constexpr std::uint32_t max_disk_name_bytes = 64;

// A disk is named by its number together with `floppy`, which must be 0 or 1 on the wire.
struct DetachRecord {
    std::uint32_t number;
    std::uint32_t floppy;
};
static_assert(sizeof(DetachRecord) == 8);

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
// Six 64-bit fields and three 32-bit ones make 60. The size is no multiple of eight, so the
// packing matters here as well: the unpacked struct would take 64.
static_assert(sizeof(DirectoryEntryRecord) == 60);

struct DriveRecord {
    std::uint16_t letter;
    // Fills the 16-bit letter up to four bytes, so that `type` stands at offset 4.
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
#pragma pack(pop)

// Arguments. Data a request carries stays a view of its frame.
struct ReadArguments {
    std::uint32_t handle = 0;
    std::uint32_t length = 0;
    std::int64_t offset = 0;
};
struct WriteArguments {
    std::uint32_t handle = 0;
    std::int64_t offset = 0;
    // There is no length field, as put() derives the record's `length` from the size of this view.
    // After take() the view points into the request's frame and must not be used once the frame is
    // gone.
    std::span<const std::byte> data;
};
struct ControlArguments {
    std::uint32_t handle = 0;
    std::uint32_t code = 0;
    std::uint32_t output_length = 0;
    std::span<const std::byte> input;
};
// The FS_INFORMATION_CLASS in `code`; a query carries no record, a set asks for no answer.
struct VolumeQueryArguments {
    // A type of its own around the same arguments lets overload resolution pick the take() with
    // the volume checks. Passing the bare ControlArguments would skip them.
    ControlArguments control;
};
struct VolumeSetArguments {
    ControlArguments control;
};
struct SetBasicArguments {
    std::uint32_t handle = 0;
    BasicInformation information;
};
struct EndOfFileArguments {
    std::uint32_t handle = 0;
    std::int64_t end_of_file = 0;
};
struct FlagArguments {
    std::uint32_t handle = 0;
    bool flag = false;
};
// A rename needs a target; a directory query may ask for every entry with an empty pattern.
template <bool empty_text_allowed>
struct HandleTextArguments {
    std::uint32_t handle = 0;
    bool flag = false;
    std::u16string text;
};
using RenameArguments = HandleTextArguments<false>;
using DirectoryQueryArguments = HandleTextArguments<true>;

// A tag for the compiler and not a value on the wire. The three calls share one record, and the
// tag chooses which rules take() applies to the target and the flags.
enum class DosDeviceCall { define, remove, query };
// A definition needs a target. A removal may leave it empty, unless `exact_match` is set. A query
// must leave it empty and may not set `exact_match`.
template <DosDeviceCall call>
struct DosDeviceArguments {
    std::u16string name;
    std::u16string target;
    bool exact_match = false;
};
// True for load_driver, whose `image_path` must be filled, and false for unload_driver, whose
// `image_path` must be empty.
template <bool image_needed>
struct DriverArguments {
    std::u16string name;
    std::u16string image_path;
};
struct AttachArguments {
    std::string image_path;
    DiskOptions options;
};
struct DetachArguments {
    std::uint32_t number = 0;
    bool floppy = false;
};

// Replies.
struct ReadData {
    std::span<std::byte> into; // the seed: where the data lands in the program
    // The bytes that arrived, which may be fewer than `into` has room for.
    std::uint32_t count = 0;
};
// Travels as bare bytes with no record before them; whatever is left of the reply is the answer.
struct ControlOutput {
    std::vector<std::byte> bytes;
};
struct DirectoryListing {
    std::vector<DirectoryEntry> entries;
};
struct TextList {
    std::vector<std::u16string> texts;
};
struct DriveList {
    std::vector<DriveLetter> drives;
};
struct DiskList {
    std::vector<AttachedDisk> disks;
};

void put(wire::Writer &out, const ReadArguments &a);
wire::Fault take(wire::Reader &in, ReadArguments &a);
void put(wire::Writer &out, const WriteArguments &a);
wire::Fault take(wire::Reader &in, WriteArguments &a);
void put(wire::Writer &out, const ControlArguments &a);
wire::Fault take(wire::Reader &in, ControlArguments &a);
void put(wire::Writer &out, const VolumeQueryArguments &a);
wire::Fault take(wire::Reader &in, VolumeQueryArguments &a);
void put(wire::Writer &out, const VolumeSetArguments &a);
wire::Fault take(wire::Reader &in, VolumeSetArguments &a);
void put(wire::Writer &out, const SetBasicArguments &a);
wire::Fault take(wire::Reader &in, SetBasicArguments &a);
void put(wire::Writer &out, const EndOfFileArguments &a);
wire::Fault take(wire::Reader &in, EndOfFileArguments &a);
void put(wire::Writer &out, const FlagArguments &a);
wire::Fault take(wire::Reader &in, FlagArguments &a);
// The bodies of these templates are in KernelCodec.cpp, which instantiates them for the aliases
// and tags used in the list of calls. Another instance needs its lines there as well, or the
// program does not link.
template <bool empty_text_allowed>
void put(wire::Writer &out, const HandleTextArguments<empty_text_allowed> &a);
template <bool empty_text_allowed>
wire::Fault take(wire::Reader &in, HandleTextArguments<empty_text_allowed> &a);
template <DosDeviceCall call>
void put(wire::Writer &out, const DosDeviceArguments<call> &a);
template <DosDeviceCall call>
wire::Fault take(wire::Reader &in, DosDeviceArguments<call> &a);
template <bool image_needed>
void put(wire::Writer &out, const DriverArguments<image_needed> &a);
template <bool image_needed>
wire::Fault take(wire::Reader &in, DriverArguments<image_needed> &a);
void put(wire::Writer &out, const AttachArguments &a);
wire::Fault take(wire::Reader &in, AttachArguments &a);
void put(wire::Writer &out, const DetachArguments &a);
wire::Fault take(wire::Reader &in, DetachArguments &a);

// `into` must be set before this runs: its size is the bound on what the reply may bring.
wire::Fault take(wire::Reader &in, ReadData &r);
void put(wire::Writer &out, const ControlOutput &r);
wire::Fault take(wire::Reader &in, ControlOutput &r);
void put(wire::Writer &out, const DirectoryListing &r);
wire::Fault take(wire::Reader &in, DirectoryListing &r);
void put(wire::Writer &out, const TextList &r);
wire::Fault take(wire::Reader &in, TextList &r);
void put(wire::Writer &out, const DriveList &r);
wire::Fault take(wire::Reader &in, DriveList &r);
void put(wire::Writer &out, const DiskList &r);
wire::Fault take(wire::Reader &in, DiskList &r);

// A file's records and security: the FILE_INFORMATION_CLASS or the SECURITY_INFORMATION in `code`.
// A query carries no bytes; a security query asks for no length, as its answer comes whole.
struct InformationQueryArguments {
    // Wrapped for the same reason as the volume arguments: the type picks the codec, though the
    // contents are plain ControlArguments.
    ControlArguments control;
};
struct SecurityQueryArguments {
    ControlArguments control;
};
struct SecuritySetArguments {
    ControlArguments control;
};
void put(wire::Writer &out, const InformationQueryArguments &a);
wire::Fault take(wire::Reader &in, InformationQueryArguments &a);
void put(wire::Writer &out, const SecurityQueryArguments &a);
wire::Fault take(wire::Reader &in, SecurityQueryArguments &a);
void put(wire::Writer &out, const SecuritySetArguments &a);
wire::Fault take(wire::Reader &in, SecuritySetArguments &a);

} // namespace host::kernel

namespace host {

// The codecs of the kernel's own records, where argument-dependent lookup finds them.
void put(wire::Writer &out, const CreateFileRequest &r);
wire::Fault take(wire::Reader &in, CreateFileRequest &r);
void put(wire::Writer &out, const OpenedFile &r);
wire::Fault take(wire::Reader &in, OpenedFile &r);
void put(wire::Writer &out, const BasicInformation &r);
wire::Fault take(wire::Reader &in, BasicInformation &r);
void put(wire::Writer &out, const StandardInformation &r);
wire::Fault take(wire::Reader &in, StandardInformation &r);

} // namespace host

namespace host::kernel {

using wire::HandleRecord;
using wire::NumberRecord;
using wire::Nothing;

// The one list of the kernel's calls. A row names the call, the type of its arguments, the type of
// its reply and its transport: `memory` for read and write, `socket` for the others. So read takes
// ReadArguments and answers with ReadData. The list is expanded below for the declarations and in
// KernelCodec.cpp for the codec, so a new call starts as a row here, and its types need put() and
// take(). A type spelled with a comma between template arguments would be split in two by the
// preprocessor; give it an alias first.
#define KORV_KERNEL_CALLS(CALL)                                                                                \
    CALL(create_file, CreateFileRequest, OpenedFile, socket)                                                 \
    CALL(close, HandleRecord, Nothing, socket)                                                               \
    CALL(read, ReadArguments, ReadData, memory)                                                              \
    CALL(write, WriteArguments, NumberRecord, memory)                                                        \
    CALL(flush, HandleRecord, Nothing, socket)                                                               \
    CALL(device_control, ControlArguments, ControlOutput, socket)                                            \
    CALL(file_system_control, ControlArguments, ControlOutput, socket)                                       \
    CALL(query_basic_information, HandleRecord, BasicInformation, socket)                                    \
    CALL(set_basic_information, SetBasicArguments, Nothing, socket)                                          \
    CALL(query_standard_information, HandleRecord, StandardInformation, socket)                              \
    CALL(set_end_of_file, EndOfFileArguments, Nothing, socket)                                               \
    CALL(set_delete_on_close, FlagArguments, Nothing, socket)                                                \
    CALL(rename, RenameArguments, Nothing, socket)                                                           \
    CALL(query_directory, DirectoryQueryArguments, DirectoryListing, socket)                                 \
    CALL(query_volume_information, VolumeQueryArguments, ControlOutput, socket)                              \
    CALL(set_volume_information, VolumeSetArguments, Nothing, socket)                                        \
    CALL(define_dos_device, DosDeviceArguments<DosDeviceCall::define>, Nothing, socket)                      \
    CALL(remove_dos_device, DosDeviceArguments<DosDeviceCall::remove>, Nothing, socket)                      \
    CALL(query_dos_device, DosDeviceArguments<DosDeviceCall::query>, TextList, socket)                       \
    CALL(list_dos_devices, Nothing, TextList, socket)                                                        \
    CALL(list_drives, Nothing, DriveList, socket)                                                            \
    CALL(load_driver, DriverArguments<true>, Nothing, socket)                                                \
    CALL(unload_driver, DriverArguments<false>, Nothing, socket)                                             \
    CALL(attach_disk, AttachArguments, NumberRecord, socket)                                                 \
    CALL(detach_disk, DetachArguments, Nothing, socket)                                                      \
    CALL(list_disks, Nothing, DiskList, socket)                                                              \
    CALL(shutdown, Nothing, Nothing, socket)                                                                 \
    CALL(query_information, InformationQueryArguments, ControlOutput, socket)                                \
    CALL(query_security, SecurityQueryArguments, ControlOutput, socket)                                      \
    CALL(set_security, SecuritySetArguments, Nothing, socket)

// Has to stand after the types the list names and before administrator_calls, which uses the
// values of Call.
KORV_WIRE_DECLARE_CALLS(KORV_KERNEL_CALLS)

// The calls only an administrator may make, whatever they carry: drivers, the DOS device names
// every program sees, and the machine's disks. Opens and renames are judged by what they name
// (AdministratorOpens.h).
constexpr Call administrator_calls[] = {Call::define_dos_device, Call::remove_dos_device, Call::load_driver,
                                        Call::unload_driver,     Call::attach_disk,       Call::detach_disk};

} // namespace host::kernel
