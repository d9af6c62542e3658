/*
 * Checks that requests and events come through the wire format unchanged and that malformed ones
 * are refused. A request is encoded into a frame, split by header_of and body_of, passed through
 * the header check and then through recode, whose output is compared with the original body.
 * Events have a header check and decoders of their own. sample_requests feeds both the round trip
 * and the wrong-length test, so a call added there is covered by both. The tables of bad fields
 * copy record structs straight into bodies, without going through the encoders.
 */
#include "FrameBytes.h"

#include "host/broadcasts/BroadcastEvents.h"
#include "host/kernel/KernelCalls.h"
#include "host/registry/RegistryCalls.h"
#include "host/server/Router.h"
#include "host/services/ServiceCalls.h"
#include "host/wire/ConnectionCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace host::wire;
using namespace host::broadcasts;
using host::kernel::ControlArguments;
using host::kernel::DosDeviceCall;

using host::testing::body_of;
using host::testing::header_of;

const Protocol &protocol()
{
    return host::server::builtin_protocol();
}

// recode decodes the body as `op` and encodes the result again, so it returns bytes whatever the
// argument type of the call. That lets one loop handle every sample, and a body that does not
// decode comes back as a DecodeError.
platform::Result<std::vector<std::byte>, DecodeError> decode_request(Op op, std::span<const std::byte> body)
{
    return protocol().recode(op, body);
}

// Call has to be named by the caller, since it cannot be deduced from its nested Arguments type.
// Once it is named, a braced list is enough to fill the arguments. The default sequence 7 is the
// number the round trip test looks for in the header.
template <typename Call>
std::vector<std::byte> request(const typename Call::Arguments &arguments, std::uint32_t sequence = 7)
{
    return encode_request<Call>(arguments, sequence);
}

// Stands for the bytes a call carries after its fixed record; samples with empty braces in the
// same place cover a call that carries none.
const std::byte payload[] = {std::byte{1}, std::byte{2}, std::byte{3}};

namespace kernel = host::kernel::calls;
namespace services = host::services::calls;
namespace registry = host::registry::calls;
namespace broadcasts = host::broadcasts::calls;
namespace connection = host::connection::calls;

// One well-formed request of every shape the protocol has, as its frame.
std::vector<std::vector<std::byte>> sample_requests()
{
    // The values in the samples must stay within the limits that FieldsOutOfRangeAreRefused probes
    // from outside, or the round trip fails at decoding.
    host::CreateFileRequest create{u"\\??\\C:\\dir\\f.qvd", 0x80000000, 0x80, 3, 1, 0x60};
    host::ServiceConfig service{"Korvdrv", "Korvdrv", 1, 3, 1, "C:\\Korvana\\Korvdrv.sys"};
    using host::services::ServiceCall;
    // Calls with optional parts appear once with the part and once without, such as
    // query_directory with a pattern and with an empty one, or remove_dos_device with an exact
    // target and with no target. Registry names may be empty as well. The shell change samples
    // vary the item kind, their second number: 1 carries paths, 0 carries id lists and 3 carries
    // items of exactly four bytes. Their lengths are written out because a string built from a
    // bare literal would end at its first NUL.
    return {
        request<kernel::create_file>(create),
        request<kernel::close>({4}),
        request<kernel::read>({4, 65536, 1 << 20}),
        request<kernel::write>({4, 512, payload}),
        request<kernel::device_control>({4, 0x222004, 4, payload}),
        request<kernel::file_system_control>({4, 0x90018, 0, {}}),
        request<kernel::query_volume_information>({ControlArguments{4, 1, 256, {}}}),
        request<kernel::set_volume_information>({ControlArguments{4, 2, 0, payload}}),
        request<kernel::query_information>({ControlArguments{4, 22, 8096, {}}}),
        request<kernel::query_security>({ControlArguments{4, 5, 0, {}}}),
        request<kernel::set_security>({ControlArguments{4, 1, 0, payload}}),
        request<kernel::set_basic_information>({8, {1, 2, 3, 4, 0x20}}),
        request<kernel::set_end_of_file>({8, 3 << 20}),
        request<kernel::set_delete_on_close>({8, true}),
        request<kernel::rename>({8, false, u"\\??\\C:\\new"}),
        request<kernel::query_directory>({8, true, u"*.qvd"}),
        request<kernel::query_directory>({8, false, u""}),
        request<kernel::define_dos_device>({u"xyz1", u"\\Device\\Harddisk1\\Partition0", false}),
        request<kernel::remove_dos_device>({u"xyz1", u"\\Device\\Harddisk1\\Partition0", true}),
        request<kernel::remove_dos_device>({u"xyz1", u"", false}),
        request<kernel::query_dos_device>({u"C:", u"", false}),
        request<kernel::list_dos_devices>({}),
        request<kernel::list_drives>({}),
        request<kernel::load_driver>({u"\\Driver\\Korvdrv", u"\\??\\C:\\Korvdrv.sys"}),
        request<kernel::unload_driver>({u"\\Driver\\Korvdrv", u""}),
        request<kernel::attach_disk>({"/tmp/disk.img", {.removable = true}}),
        request<kernel::attach_disk>({"/tmp/floppy.img", {.removable = true, .floppy = true}}),
        request<kernel::attach_disk>(
            {"/tmp/stick.img", {.removable = true, .vendor = "SanDisk", .product = "Cruzer", .serial = "SN1"}}),
        request<kernel::detach_disk>({1, true}),
        request<kernel::list_disks>({}),
        request<kernel::shutdown>({}),
        request<connection::watch>({}),
        request<services::open_manager>({0, 0xF003F, ""}),
        request<services::create_service>({4, 0xF01FF, service}),
        request<services::open_service>({4, 0xF01FF, "Korvdrv"}),
        request<services::start_service>({8}),
        request<services::control_service>({8, 1, ""}),
        request<services::query_status>({8}),
        request<services::delete_service>({8}),
        request<services::close_handle>({8}),
        request<connection::open_lane>({}),
        request<connection::doorbell>({}),
        request<registry::open_key>({0x80000001u, 0x20019, 0, "Software\\Korvana"}),
        request<registry::open_key>({8, 0xF003F, 0, ""}),
        request<registry::create_key>({0x80000000u, 0xF003F, 1, ".qvd"}),
        request<registry::close_key>({8}),
        request<registry::query_value>({8, "KVRuning"}),
        request<registry::query_value>({8, ""}),
        request<registry::set_value>({8, 4, "KVRuning", payload}),
        request<registry::set_value>({8, 1, "", {}}),
        request<registry::delete_value>({8, "RuningPath"}),
        request<registry::delete_key>({0x80000001u, "Software\\Korvana\\Option"}),
        request<registry::enum_key>({8, 3}),
        request<registry::enum_value>({8, 0}),
        request<broadcasts::send_device_broadcast>({0x8000, 1u << 4, 0}),
        request<broadcasts::notify_shell_change>({0x100, 1, "E:\\", ""}),
        request<broadcasts::notify_shell_change>({0x8000000, 0, "", ""}),
        request<broadcasts::notify_shell_change>({0x20000, 0, std::string("\x04\x00" "ab" "\x00\x00", 6),
                                                  std::string("\x05\x00" "abc" "\x00\x00", 7)}),
        request<broadcasts::notify_shell_change>({0x1, 3, std::string(4, '\x07'), std::string(4, '\x00')}),
    };
}

TEST(Protocol, EveryRequestSurvivesEncodeAndDecode)
{
    for (const auto &frame : sample_requests()) {
        FrameHeader header = header_of(frame);
        // One loop runs all the samples, so the trace tells which operation a failure belongs to.
        SCOPED_TRACE(header.op);
        // The length in the header counts the body alone: a call without arguments has 0 there,
        // though its frame still holds a full header.
        EXPECT_EQ(header.body_length, frame.size() - sizeof(FrameHeader));
        EXPECT_EQ(header.sequence, 7u);
        // The header check comes first because it supplies the operation that the body is decoded
        // as.
        auto op = protocol().check_request_header(header);
        ASSERT_TRUE(op.ok());
        auto decoded = decode_request(op.value(), body_of(frame));
        ASSERT_TRUE(decoded.ok());
        // Encoding what was decoded gives the same bytes back: no field was lost or altered.
        EXPECT_EQ(decoded.value(), std::vector<std::byte>(body_of(frame).begin(), body_of(frame).end()));
    }
}

TEST(Protocol, EveryShorterOrLongerBodyIsRefused)
{
    for (const auto &frame : sample_requests()) {
        auto body = body_of(frame);
        Op op = header_of(frame).op;
        SCOPED_TRACE(op);
        // Tries every cut from the empty body to one byte short. Some cuts fall inside the fixed
        // record and others in the bytes behind it, where a count in the record then promises more
        // than is left. A call with an empty body skips this loop and is tested only by the added
        // byte below.
        for (size_t length = 0; length < body.size(); ++length)
            EXPECT_FALSE(decode_request(op, body.first(length)).ok()) << "prefix of " << length;
        // body is a view into the frame and cannot grow, so the extra byte goes on a copy. Even a
        // single zero at the end must be refused: a decoder has to use up the whole body, not just
        // find enough in it.
        std::vector<std::byte> longer(body.begin(), body.end());
        longer.push_back(std::byte{0});
        EXPECT_FALSE(decode_request(op, longer).ok());
    }
}

TEST(Protocol, HeadersAreCheckedBeforeTheirBodies)
{
    // `error` counts only in rows that are not accepted; accepted rows leave it at its default.
    struct Case {
        FrameHeader header;
        bool accepted;
        DecodeError error;
    };
    constexpr Op list_drives = kernel::list_drives::op, write = kernel::write::op;
    // Calls are numbered from 1, so call_count itself is the last valid number and call_count + 1
    // the first unknown one. Number 0 is unknown too and has a row of its own.
    constexpr Op past_the_kernel = make_op(host::kernel::endpoint, host::kernel::call_count + 1);
    // Each header gives body length, version, operation and sequence, and each refused row departs
    // from a good header in one field. The size limit is inclusive: max_request_body passes and
    // one byte more does not. The write of full length passes with no body present, because this
    // check looks at the header alone.
    const Case cases[] = {
        {{0, protocol_version, list_drives, 1}, true, {}},
        {{0, protocol_version + 1, list_drives, 1}, false, DecodeError::bad_version},
        {{0, protocol_version, make_op(host::kernel::endpoint, 0), 1}, false, DecodeError::unknown_operation},
        {{0, protocol_version, past_the_kernel, 1}, false, DecodeError::unknown_operation},
        {{0, protocol_version, make_op(0x7f, 1), 1}, false, DecodeError::unknown_operation},
        {{max_request_body, protocol_version, write, 1}, true, {}},
        {{max_request_body + 1, protocol_version, write, 1}, false, DecodeError::oversized},
        {{0xFFFFFFFF, protocol_version, write, 1}, false, DecodeError::oversized},
    };
    for (const Case &c : cases) {
        auto result = protocol().check_request_header(c.header);
        EXPECT_EQ(result.ok(), c.accepted) << c.header.op << " " << c.header.body_length;
        // error() is asked for only when there is one. A header accepted by mistake has already
        // been reported by the line above.
        if (!c.accepted && !result.ok()) {
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

TEST(Protocol, DriveChangeEventsComeBackAsSentAndAreChecked)
{
    // A and Z are the two ends of the accepted range, and between them the pair covers both
    // arrival and removal.
    for (host::DriveChange sent : {host::DriveChange{u'A', true}, host::DriveChange{u'Z', false}}) {
        auto frame = encode_drive_change(sent, 3);
        auto event = check_event_header(header_of(frame));
        ASSERT_TRUE(event.ok());
        auto received = decode_drive_change(body_of(frame));
        ASSERT_TRUE(received.ok());
        EXPECT_EQ(received.value().letter, sent.letter);
        EXPECT_EQ(received.value().arrived, sent.arrived);
    }
    // No request decoder takes an event, nor the other way round.
    FrameHeader event_header = header_of(encode_drive_change({u'E', true}, 1));
    EXPECT_EQ(protocol().check_request_header(event_header).error(), DecodeError::unknown_operation);
    EXPECT_EQ(check_event_header(header_of(request<kernel::list_drives>({}, 1))).error(),
              DecodeError::unknown_operation);

    // Three copies of a good header, each one step off in one field. A drive change has a fixed
    // size, so a length off by one in either direction is refused from the header, before any body
    // is looked at. Requests differ here: their header check only sets an upper limit.
    auto version = event_header;
    ++version.version;
    auto longer = event_header;
    ++longer.body_length;
    auto shorter = event_header;
    --shorter.body_length;
    for (const FrameHeader &header : {version, longer, shorter})
        EXPECT_FALSE(check_event_header(header).ok()) << header.version << " " << header.body_length;

    struct Case {
        const char *what;
        DriveChangeRecord record;
    };
    // The first two letters are the direct neighbours of the range, '@' (0x40) before A and '['
    // (0x5B) after Z, so a bound that is off by one would let one of them in.
    const Case cases[] = {
        {"letter before A", {u'A' - 1, 1}},
        {"letter after Z", {u'Z' + 1, 0}},
        {"lower-case letter", {u'e', 1}},
        {"arrival neither 0 nor 1", {u'E', 2}},
    };
    for (const Case &c : cases) {
        // The record is copied in as raw bytes, since an arrival of 2 could not be asked for with
        // the true or false that encode_drive_change is given.
        std::byte body[sizeof(DriveChangeRecord)];
        std::memcpy(body, &c.record, sizeof(body));
        EXPECT_EQ(decode_drive_change(body).error(), DecodeError::bad_field) << c.what;
    }
}

TEST(Protocol, BroadcastEventsComeBackAsSent)
{
    // In the id lists each entry starts with a two-byte count, low byte first, that includes
    // itself, and a zero count ends the list. "\x03\x00" "a" "\x00\x00" is thus one entry of three
    // bytes and the end, five in all. The literals are split because a hex escape takes in every
    // hex digit that follows, and the a would become part of the number before it.
    const host::Broadcast sent[] = {
        host::DriveChange{u'E', true},
        host::DeviceBroadcast{0x8004, 0x3, 1},
        host::ShellChange{0x100, 1, "E:\\", ""},
        host::ShellChange{0x20000, 0, std::string("\x03\x00" "a" "\x00\x00", 5), std::string("\x02\x00\x00\x00", 4)},
    };
    for (const host::Broadcast &broadcast : sent) {
        auto frame = encode_event(broadcast, 9);
        auto event = check_event_header(header_of(frame));
        ASSERT_TRUE(event.ok());
        // The event kind returned by the header check selects the decoder, so the header has to be
        // checked first.
        auto received = decode_event(event.value(), body_of(frame));
        ASSERT_TRUE(received.ok());
        // Compares whole frames, header included, which works for every kind of broadcast without
        // naming its fields. The sequence must again be 9 for the headers to agree.
        EXPECT_EQ(encode_event(received.value(), 9), frame);
        for (size_t length = 0; length < body_of(frame).size(); ++length)
            EXPECT_FALSE(decode_event(event.value(), body_of(frame).first(length)).ok()) << length;
    }
    struct Case {
        const char *what;
        ShellChangeRecord record;
        std::string items;
    };
    // The record holds the event, the item kind and the byte lengths of the two items. Those
    // lengths agree with the bytes supplied in every row, so it is the content that has to be
    // refused. In the last three rows an entry of four bytes fills the item and leaves no room for
    // the end mark, a count of 9 runs past the four bytes there are, and a count of 1 is less than
    // the two bytes the count itself takes.
    const Case cases[] = {
        {"unknown item kind", {0x100, 4, 0, 0}, ""},
        {"NUL inside a path", {0x100, 1, 3, 0}, std::string("E:\0", 3)},
        {"DWORD item of three bytes", {0x1, 3, 3, 0}, "abc"},
        {"id list without its end", {0x1, 0, 4, 0}, std::string("\x04\x00" "ab", 4)},
        {"id list counting past its end", {0x1, 0, 4, 0}, std::string("\x09\x00\x00\x00", 4)},
        {"id of one byte", {0x1, 0, 3, 0}, std::string("\x01\x00\x00", 3)},
    };
    for (const Case &c : cases) {
        std::vector<std::byte> body(sizeof(c.record));
        std::memcpy(body.data(), &c.record, sizeof(c.record));
        for (char ch : c.items)
            body.push_back(static_cast<std::byte>(ch));
        // The event and the notify_shell_change request use the same body layout, so each bad body
        // is given to both decoders and neither may be laxer than the other.
        EXPECT_EQ(decode_event(Event::shell_change, body).error(), DecodeError::bad_field) << c.what;
        EXPECT_FALSE(decode_request(broadcasts::notify_shell_change::op, body).ok()) << c.what;
    }
    // The fourth field has no counterpart among the three values of a DeviceBroadcast and must be
    // zero. Here it is 1 while the others are acceptable, so it alone causes the refusal.
    DeviceBroadcastRecord reserved{0x8000, 1, 0, 1};
    std::vector<std::byte> body(sizeof(reserved));
    std::memcpy(body.data(), &reserved, sizeof(reserved));
    EXPECT_EQ(decode_event(Event::device_broadcast, body).error(), DecodeError::bad_field);
}

// Bodies whose every byte is present but one field is out of range.
TEST(Protocol, FieldsOutOfRangeAreRefused)
{
    // Builds a body from any record type and the bytes that follow it. The counts inside the
    // record are not adjusted to the tail, which lets a row state a count that disagrees with what
    // it carries.
    auto with = [](auto record, std::vector<std::byte> tail = {}) {
        // Sized once and copied into: GCC 12's optimiser takes an insert after the record for a
        // read past it and fails the optimised builds.
        std::vector<std::byte> body(sizeof(record) + tail.size());
        std::memcpy(body.data(), &record, sizeof(record));
        std::copy(tail.begin(), tail.end(), body.begin() + static_cast<std::ptrdiff_t>(sizeof(record)));
        return body;
    };
    // Text for the kernel calls is UTF-16 with the low byte first, so these two bytes are the
    // single character C. odd_path stops halfway through its second character, and nul_path is one
    // NUL character, or two NUL bytes where a registry call reads it as byte text.
    std::vector<std::byte> path{std::byte{'C'}, std::byte{0}};
    std::vector<std::byte> odd_path{std::byte{'C'}, std::byte{0}, std::byte{'D'}};
    std::vector<std::byte> nul_path{std::byte{0}, std::byte{0}};
    using namespace host::kernel;
    using namespace host::services;
    using namespace host::registry;
    struct Case {
        const char *what;
        Op op;
        std::vector<std::byte> body;
    };
    // A ControlRecord gives the handle, the code or class, the bytes carried and the bytes of
    // answer allowed, so {4, 5, 2, 64} with `path` is a volume query that wrongly carries two
    // bytes. The same record type serves several calls with different rules: a query may ask for
    // an answer, a set may not. Some rows are wrong only in combination. DosDeviceRecord{2, 0, 1}
    // names no target yet asks for an exact match, while sample_requests has a removal with no
    // target and no exact match that is accepted.
    const Case cases[] = {
        {"disposition past FILE_OVERWRITE_IF", kernel::create_file::op, with(CreateFileRecord{0, 0, 0, 6, 0, 2}, path)},
        {"share flag unknown", kernel::create_file::op, with(CreateFileRecord{0, 0, 8, 1, 0, 2}, path)},
        {"create option unknown", kernel::create_file::op, with(CreateFileRecord{0, 0, 0, 1, 0x01000000, 2}, path)},
        {"empty path", kernel::create_file::op, with(CreateFileRecord{0, 0, 0, 1, 0, 0})},
        {"odd UTF-16 length", kernel::create_file::op, with(CreateFileRecord{0, 0, 0, 1, 0, 3}, odd_path)},
        {"NUL inside a path", kernel::create_file::op, with(CreateFileRecord{0, 0, 0, 1, 0, 2}, nul_path)},
        {"path longer than NT allows", kernel::create_file::op, with(CreateFileRecord{0, 0, 0, 1, 0, max_path_bytes + 2})},
        {"read larger than a transfer", kernel::read::op, with(TransferRecord{4, max_transfer + 1, 0})},
        {"negative offset", kernel::read::op, with(TransferRecord{4, 16, -1})},
        {"write counting more than it carries", kernel::write::op, with(TransferRecord{4, 16, 0}, path)},
        {"control output too large", kernel::device_control::op, with(ControlRecord{4, 0, 0, max_transfer + 1})},
        {"volume class 0", kernel::query_volume_information::op, with(ControlRecord{4, 0, 0, 64})},
        {"volume class past the last", kernel::query_volume_information::op, with(ControlRecord{4, 9, 0, 64})},
        {"volume query carrying a record", kernel::query_volume_information::op, with(ControlRecord{4, 5, 2, 64}, path)},
        {"volume set asking for an answer", kernel::set_volume_information::op, with(ControlRecord{4, 2, 2, 8}, path)},
        {"negative end of file", kernel::set_end_of_file::op, with(EndOfFileRecord{4, -1})},
        {"flag neither 0 nor 1", kernel::set_delete_on_close::op, with(FlagRecord{4, 2})},
        {"rename without a target", kernel::rename::op, with(HandleTextRecord{4, 0, 0})},
        {"define without a target", kernel::define_dos_device::op, with(DosDeviceRecord{2, 0, 0}, path)},
        {"exact match without a target", kernel::remove_dos_device::op, with(DosDeviceRecord{2, 0, 1}, path)},
        {"query with a target", kernel::query_dos_device::op, with(DosDeviceRecord{2, 2, 0}, {path[0], path[1], path[0], path[1]})},
        {"load without an image", kernel::load_driver::op, with(DriverRecord{2, 0}, path)},
        {"unknown disk flag", kernel::attach_disk::op, with(AttachRecord{5, 1, 0, 0, 0}, {std::byte{'x'}})},
        {"disk name beyond its bound", kernel::attach_disk::op, with(AttachRecord{1, 1, 65, 0, 0}, {std::byte{'x'}})},
        {"floppy neither 0 nor 1", kernel::detach_disk::op, with(DetachRecord{0, 2})},
        {"information class 0", kernel::query_information::op, with(ControlRecord{4, 0, 0, 64})},
        {"information class past the last", kernel::query_information::op, with(ControlRecord{4, 41, 0, 64})},
        {"information query carrying bytes", kernel::query_information::op, with(ControlRecord{4, 22, 2, 64}, path)},
        {"security of no part", kernel::query_security::op, with(ControlRecord{4, 0, 0, 0})},
        {"security part unknown", kernel::query_security::op, with(ControlRecord{4, 0x10, 0, 0})},
        {"security query asking a length", kernel::query_security::op, with(ControlRecord{4, 1, 0, 64})},
        {"security set without a descriptor", kernel::set_security::op, with(ControlRecord{4, 4, 0, 0})},
        {"security set asking for an answer", kernel::set_security::op, with(ControlRecord{4, 4, 2, 8}, path)},
        {"watch with a body", connection::watch::op, with(NumberRecord{1})},
        {"manager open naming a handle", services::open_manager::op, with(ServiceRequestRecord{4, 0, 0})},
        {"service open without a name", services::open_service::op, with(ServiceRequestRecord{4, 0, 0})},
        {"service name too long", services::open_service::op, with(ServiceRequestRecord{4, 0, max_name_bytes + 1})},
        {"open with options", registry::open_key::op, with(RegistryKeyRecord{8, 0, 1, 1}, {std::byte{'K'}})},
        {"NUL inside a key path", registry::create_key::op, with(RegistryKeyRecord{8, 0, 0, 2}, nul_path)},
        {"key path too long", registry::open_key::op, with(RegistryKeyRecord{8, 0, 0, max_path_bytes + 1})},
        {"value data too large", registry::set_value::op, with(RegistrySetRecord{8, 3, 0, host::max_value_data + 1})},
        {"value name too long", registry::query_value::op, with(RegistryNameRecord{8, max_path_bytes + 1})},
    };
    // Only the refusal is checked, not which DecodeError it gives, so a row may break a rule of
    // any kind.
    for (const Case &c : cases)
        EXPECT_FALSE(decode_request(c.op, c.body).ok()) << c.what;
}

} // namespace
