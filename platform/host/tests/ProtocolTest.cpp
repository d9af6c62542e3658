#include "host/Protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace host::wire;

std::span<const std::byte> body_of(const std::vector<std::byte> &frame)
{
    return std::span(frame).subspan(sizeof(FrameHeader));
}

FrameHeader header_of(const std::vector<std::byte> &frame)
{
    FrameHeader header{};
    std::memcpy(&header, frame.data(), sizeof(header));
    return header;
}

const std::byte payload[] = {std::byte{1}, std::byte{2}, std::byte{3}};

// One well-formed request of every shape the protocol has.
std::vector<Request> sample_requests()
{
    host::CreateFileRequest create{u"\\??\\C:\\dir\\f.qvd", 0x80000000, 0x80, 3, 1, 0x60};
    host::ServiceConfig service{"Korvdrv", "Korvdrv", 1, 3, 1, "C:\\Korvana\\Korvdrv.sys"};
    return {
        {Op::create_file, CreateFileArguments{create}},
        {Op::close, HandleArgument{4}},
        {Op::read, TransferArguments{4, 65536, 1 << 20, {}}},
        {Op::write, TransferArguments{4, 3, 512, payload}},
        {Op::device_control, ControlArguments{4, 0x222004, 4, payload}},
        {Op::file_system_control, ControlArguments{4, 0x90018, 0, {}}},
        {Op::query_volume_information, ControlArguments{4, 1, 256, {}}},
        {Op::set_volume_information, ControlArguments{4, 2, 0, payload}},
        {Op::set_basic_information, SetBasicArguments{8, {1, 2, 3, 4, 0x20}}},
        {Op::set_delete_on_close, FlagArguments{8, true}},
        {Op::rename, HandleTextArguments{8, false, u"\\??\\C:\\new"}},
        {Op::query_directory, HandleTextArguments{8, true, u"*.qvd"}},
        {Op::query_directory, HandleTextArguments{8, false, u""}},
        {Op::define_dos_device, DosDeviceArguments{u"xyz1", u"\\Device\\Harddisk1\\Partition0", false}},
        {Op::remove_dos_device, DosDeviceArguments{u"xyz1", u"\\Device\\Harddisk1\\Partition0", true}},
        {Op::remove_dos_device, DosDeviceArguments{u"xyz1", u"", false}},
        {Op::query_dos_device, DosDeviceArguments{u"C:", u"", false}},
        {Op::list_dos_devices, NoArguments{}},
        {Op::list_drives, NoArguments{}},
        {Op::load_driver, DriverArguments{u"\\Driver\\Korvdrv", u"\\??\\C:\\Korvdrv.sys"}},
        {Op::unload_driver, DriverArguments{u"\\Driver\\Korvdrv", u""}},
        {Op::attach_disk, AttachArguments{"/tmp/disk.img", {.removable = true}}},
        {Op::attach_disk, AttachArguments{"/tmp/floppy.img", {.removable = true, .floppy = true}}},
        {Op::attach_disk,
         AttachArguments{"/tmp/stick.img", {.removable = true, .vendor = "SanDisk", .product = "Cruzer", .serial = "SN1"}}},
        {Op::detach_disk, DetachArguments{1, true}},
        {Op::list_disks, NoArguments{}},
        {Op::shutdown, NoArguments{}},
        {Op::watch_drives, NoArguments{}},
        {Op::sc_open_manager, ServiceArguments{0, 0xF003F, ""}},
        {Op::sc_create_service, CreateServiceArguments{4, 0xF01FF, service}},
        {Op::sc_open_service, ServiceArguments{4, 0xF01FF, "Korvdrv"}},
        {Op::sc_start_service, HandleArgument{8}},
        {Op::sc_control_service, ServiceArguments{8, 1, ""}},
        {Op::sc_query_status, HandleArgument{8}},
        {Op::sc_delete_service, HandleArgument{8}},
        {Op::sc_close_handle, HandleArgument{8}},
        {Op::open_channel, NoArguments{}},
        {Op::channel_doorbell, NoArguments{}},
        {Op::reg_open_key, RegistryArguments{0x80000001u, 0x20019, 0, 0, 0, "Software\\Korvana", {}}},
        {Op::reg_open_key, RegistryArguments{8, 0xF003F, 0, 0, 0, "", {}}},
        {Op::reg_create_key, RegistryArguments{0x80000000u, 0xF003F, 1, 0, 0, ".qvd", {}}},
        {Op::reg_close_key, HandleArgument{8}},
        {Op::reg_query_value, RegistryArguments{8, 0, 0, 0, 0, "KVRuning", {}}},
        {Op::reg_query_value, RegistryArguments{8, 0, 0, 0, 0, "", {}}},
        {Op::reg_set_value, RegistryArguments{8, 0, 0, 4, 0, "KVRuning", payload}},
        {Op::reg_set_value, RegistryArguments{8, 0, 0, 1, 0, "", {}}},
        {Op::reg_delete_value, RegistryArguments{8, 0, 0, 0, 0, "RuningPath", {}}},
        {Op::reg_delete_key, RegistryArguments{0x80000001u, 0, 0, 0, 0, "Software\\Korvana\\Option", {}}},
        {Op::reg_enum_key, RegistryArguments{8, 0, 0, 0, 3, "", {}}},
        {Op::reg_enum_value, RegistryArguments{8, 0, 0, 0, 0, "", {}}},
        {Op::send_device_broadcast, host::DeviceBroadcast{0x8000, 1u << 4, 0}},
        {Op::notify_shell_change, host::ShellChange{0x100, 1, "E:\\", ""}},
        {Op::notify_shell_change, host::ShellChange{0x8000000, 0, "", ""}},
        {Op::notify_shell_change, host::ShellChange{0x20000, 0, std::string("\x04\x00" "ab" "\x00\x00", 6),
                                                    std::string("\x05\x00" "abc" "\x00\x00", 7)}},
        {Op::notify_shell_change, host::ShellChange{0x1, 3, std::string(4, '\x07'), std::string(4, '\x00')}},
    };
}

TEST(Protocol, EveryRequestSurvivesEncodeAndDecode)
{
    for (const Request &request : sample_requests()) {
        auto frame = encode_request(request, 7);
        FrameHeader header = header_of(frame);
        SCOPED_TRACE(header.op);
        EXPECT_EQ(header.body_length, frame.size() - sizeof(FrameHeader));
        EXPECT_EQ(header.sequence, 7u);
        auto op = check_request_header(header);
        ASSERT_TRUE(op.ok());
        auto decoded = decode_request(op.value(), body_of(frame));
        ASSERT_TRUE(decoded.ok());
        // Encoding what was decoded gives the same bytes back: no field was lost or altered.
        EXPECT_EQ(encode_request(decoded.value(), 7), frame);
    }
}

TEST(Protocol, EveryShorterOrLongerBodyIsRefused)
{
    for (const Request &request : sample_requests()) {
        auto frame = encode_request(request, 1);
        auto body = body_of(frame);
        SCOPED_TRACE(static_cast<int>(request.op));
        for (size_t length = 0; length < body.size(); ++length)
            EXPECT_FALSE(decode_request(request.op, body.first(length)).ok()) << "prefix of " << length;
        std::vector<std::byte> longer(body.begin(), body.end());
        longer.push_back(std::byte{0});
        EXPECT_FALSE(decode_request(request.op, longer).ok());
    }
}

TEST(Protocol, HeadersAreCheckedBeforeTheirBodies)
{
    struct Case {
        FrameHeader header;
        bool accepted;
        DecodeError error;
    };
    const Case cases[] = {
        {{0, protocol_version, static_cast<std::uint16_t>(Op::list_drives), 1}, true, {}},
        {{0, protocol_version + 1, static_cast<std::uint16_t>(Op::list_drives), 1}, false, DecodeError::bad_version},
        {{0, protocol_version, 0, 1}, false, DecodeError::unknown_operation},
        {{0, protocol_version, last_op + 1, 1}, false, DecodeError::unknown_operation},
        {{max_request_body, protocol_version, static_cast<std::uint16_t>(Op::write), 1}, true, {}},
        {{max_request_body + 1, protocol_version, static_cast<std::uint16_t>(Op::write), 1}, false,
         DecodeError::oversized},
        {{0xFFFFFFFF, protocol_version, static_cast<std::uint16_t>(Op::write), 1}, false, DecodeError::oversized},
    };
    for (const Case &c : cases) {
        auto result = check_request_header(c.header);
        EXPECT_EQ(result.ok(), c.accepted) << c.header.op << " " << c.header.body_length;
        if (!c.accepted && !result.ok()) {
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

TEST(Protocol, DriveChangeEventsComeBackAsSentAndAreChecked)
{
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
    EXPECT_EQ(check_request_header(event_header).error(), DecodeError::unknown_operation);
    EXPECT_EQ(check_event_header(header_of(encode_request({Op::list_drives, NoArguments{}}, 1))).error(),
              DecodeError::unknown_operation);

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
    const Case cases[] = {
        {"letter before A", {u'A' - 1, 1}},
        {"letter after Z", {u'Z' + 1, 0}},
        {"lower-case letter", {u'e', 1}},
        {"arrival neither 0 nor 1", {u'E', 2}},
    };
    for (const Case &c : cases) {
        std::byte body[sizeof(DriveChangeRecord)];
        std::memcpy(body, &c.record, sizeof(body));
        EXPECT_EQ(decode_drive_change(body).error(), DecodeError::bad_field) << c.what;
    }
}

TEST(Protocol, BroadcastEventsComeBackAsSent)
{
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
        auto received = decode_event(event.value(), body_of(frame));
        ASSERT_TRUE(received.ok());
        EXPECT_EQ(encode_event(received.value(), 9), frame);
        for (size_t length = 0; length < body_of(frame).size(); ++length)
            EXPECT_FALSE(decode_event(event.value(), body_of(frame).first(length)).ok()) << length;
    }
    struct Case {
        const char *what;
        ShellChangeRecord record;
        std::string items;
    };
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
        EXPECT_EQ(decode_event(Event::shell_change, body).error(), DecodeError::bad_field) << c.what;
        EXPECT_FALSE(decode_request(Op::notify_shell_change, body).ok()) << c.what;
    }
    DeviceBroadcastRecord reserved{0x8000, 1, 0, 1};
    std::vector<std::byte> body(sizeof(reserved));
    std::memcpy(body.data(), &reserved, sizeof(reserved));
    EXPECT_EQ(decode_event(Event::device_broadcast, body).error(), DecodeError::bad_field);
}

// Bodies whose every byte is present but one field is out of range.
TEST(Protocol, FieldsOutOfRangeAreRefused)
{
    auto with = [](auto record, std::vector<std::byte> tail = {}) {
        // Sized once and copied into: GCC 12's optimiser takes an insert after the record for a
        // read past it and fails the optimised builds.
        std::vector<std::byte> body(sizeof(record) + tail.size());
        std::memcpy(body.data(), &record, sizeof(record));
        std::copy(tail.begin(), tail.end(), body.begin() + static_cast<std::ptrdiff_t>(sizeof(record)));
        return body;
    };
    std::vector<std::byte> path{std::byte{'C'}, std::byte{0}};
    std::vector<std::byte> odd_path{std::byte{'C'}, std::byte{0}, std::byte{'D'}};
    std::vector<std::byte> nul_path{std::byte{0}, std::byte{0}};
    struct Case {
        const char *what;
        Op op;
        std::vector<std::byte> body;
    };
    const Case cases[] = {
        {"disposition past FILE_OVERWRITE_IF", Op::create_file, with(CreateFileRecord{0, 0, 0, 6, 0, 2}, path)},
        {"share flag unknown", Op::create_file, with(CreateFileRecord{0, 0, 8, 1, 0, 2}, path)},
        {"create option unknown", Op::create_file, with(CreateFileRecord{0, 0, 0, 1, 0x01000000, 2}, path)},
        {"empty path", Op::create_file, with(CreateFileRecord{0, 0, 0, 1, 0, 0})},
        {"odd UTF-16 length", Op::create_file, with(CreateFileRecord{0, 0, 0, 1, 0, 3}, odd_path)},
        {"NUL inside a path", Op::create_file, with(CreateFileRecord{0, 0, 0, 1, 0, 2}, nul_path)},
        {"path longer than NT allows", Op::create_file, with(CreateFileRecord{0, 0, 0, 1, 0, max_path_bytes + 2})},
        {"read larger than a transfer", Op::read, with(TransferRecord{4, max_transfer + 1, 0})},
        {"negative offset", Op::read, with(TransferRecord{4, 16, -1})},
        {"write counting more than it carries", Op::write, with(TransferRecord{4, 16, 0}, path)},
        {"control output too large", Op::device_control, with(ControlRecord{4, 0, 0, max_transfer + 1})},
        {"volume class 0", Op::query_volume_information, with(ControlRecord{4, 0, 0, 64})},
        {"volume class past the last", Op::query_volume_information, with(ControlRecord{4, 9, 0, 64})},
        {"volume query carrying a record", Op::query_volume_information, with(ControlRecord{4, 5, 2, 64}, path)},
        {"volume set asking for an answer", Op::set_volume_information, with(ControlRecord{4, 2, 2, 8}, path)},
        {"flag neither 0 nor 1", Op::set_delete_on_close, with(FlagRecord{4, 2})},
        {"rename without a target", Op::rename, with(HandleTextRecord{4, 0, 0})},
        {"define without a target", Op::define_dos_device, with(DosDeviceRecord{2, 0, 0}, path)},
        {"exact match without a target", Op::remove_dos_device, with(DosDeviceRecord{2, 0, 1}, path)},
        {"query with a target", Op::query_dos_device, with(DosDeviceRecord{2, 2, 0}, {path[0], path[1], path[0], path[1]})},
        {"load without an image", Op::load_driver, with(DriverRecord{2, 0}, path)},
        {"unknown disk flag", Op::attach_disk, with(AttachRecord{5, 1, 0, 0, 0}, {std::byte{'x'}})},
        {"disk name beyond its bound", Op::attach_disk, with(AttachRecord{1, 1, 65, 0, 0}, {std::byte{'x'}})},
        {"floppy neither 0 nor 1", Op::detach_disk, with(DetachRecord{0, 2})},
        {"watch with a body", Op::watch_drives, with(NumberRecord{1})},
        {"manager open naming a handle", Op::sc_open_manager, with(ServiceRequestRecord{4, 0, 0})},
        {"service open without a name", Op::sc_open_service, with(ServiceRequestRecord{4, 0, 0})},
        {"service name too long", Op::sc_open_service, with(ServiceRequestRecord{4, 0, max_name_bytes + 1})},
        {"open with options", Op::reg_open_key, with(RegistryKeyRecord{8, 0, 1, 1}, {std::byte{'K'}})},
        {"NUL inside a key path", Op::reg_create_key, with(RegistryKeyRecord{8, 0, 0, 2}, nul_path)},
        {"key path too long", Op::reg_open_key, with(RegistryKeyRecord{8, 0, 0, max_path_bytes + 1})},
        {"value data too large", Op::reg_set_value, with(RegistrySetRecord{8, 3, 0, host::max_value_data + 1})},
        {"value name too long", Op::reg_query_value, with(RegistryNameRecord{8, max_path_bytes + 1})},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decode_request(c.op, c.body).ok()) << c.what;
}

} // namespace
