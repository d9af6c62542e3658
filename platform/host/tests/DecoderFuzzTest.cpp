#include "DecoderFuzz.h"

#include "host/wire/Protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace host::wire;

constexpr int random_inputs = 20000;
constexpr int mutations_per_seed = 3000;

// Frames that decode, for the mutations to start from.
std::vector<std::vector<std::byte>> seeds()
{
    const std::byte data[] = {std::byte{7}, std::byte{8}};
    host::ServiceConfig service{"Svc", "Svc", 1, 3, 1, "C:\\a.sys"};
    std::vector<Request> requests{
        {Op::create_file, CreateFileArguments{{u"\\??\\C:\\f", 0x80000000, 0, 1, 1, 0x40}}},
        {Op::write, TransferArguments{4, 2, 0, data}},
        {Op::device_control, ControlArguments{4, 0x222000, 8, data}},
        {Op::query_directory, HandleTextArguments{4, true, u"*"}},
        {Op::remove_dos_device, DosDeviceArguments{u"X:", u"\\Device\\Harddisk1\\Partition0", true}},
        {Op::load_driver, DriverArguments{u"\\Driver\\Svc", u"\\??\\C:\\a.sys"}},
        {Op::attach_disk, AttachArguments{"/tmp/x.img", {false}}},
        {Op::sc_create_service, CreateServiceArguments{4, 0xF01FF, service}},
        {Op::attach_disk, AttachArguments{"/tmp/f.img", {.removable = true, .floppy = true}}},
        {Op::detach_disk, DetachArguments{0, true}},
        {Op::watch_drives, NoArguments{}},
        {Op::query_volume_information, ControlArguments{4, 5, 64, {}}},
        {Op::set_volume_information, ControlArguments{4, 2, 0, data}},
        {Op::reg_create_key, RegistryArguments{0x80000001u, 0xF003F, 0, 0, 0, "Software\\Korvana", {}}},
        {Op::reg_set_value, RegistryArguments{8, 0, 0, 1, 0, "RuningPath", data}},
        {Op::reg_query_value, RegistryArguments{8, 0, 0, 0, 0, "", {}}},
        {Op::reg_enum_value, RegistryArguments{8, 0, 0, 0, 2, "", {}}},
        {Op::reg_close_key, HandleArgument{8}},
        {Op::send_device_broadcast, host::DeviceBroadcast{0x8000, 0x10, 0}},
        {Op::notify_shell_change, host::ShellChange{0x100, 1, "E:\\", ""}},
        {Op::notify_shell_change, host::ShellChange{0x20000, 0, std::string("\x04\x00" "ab" "\x00\x00", 6), ""}},
    };
    std::vector<std::vector<std::byte>> frames;
    for (const Request &request : requests)
        frames.push_back(encode_request(request, 1));
    frames.push_back(encode_drive_change({u'E', true}, 1));
    frames.push_back(encode_drive_change({u'Z', false}, 2));
    frames.push_back(encode_event(host::DeviceBroadcast{0x8004, 0x2000000, 1}, 3));
    frames.push_back(encode_event(host::ShellChange{0x80, 1, "F:\\", ""}, 4));
    frames.push_back(encode_event(host::ShellChange{0x1, 3, std::string(4, '\x01'), std::string(4, '\x02')}, 5));
    return frames;
}

void run(const std::vector<std::uint8_t> &input)
{
    host::testing::fuzz_decoder(input.data(), input.size());
}

TEST(DecoderFuzz, RandomBytesWithAValidHeader)
{
    std::mt19937 random(20240601);
    for (int i = 0; i < random_inputs; ++i) {
        std::vector<std::uint8_t> input(sizeof(FrameHeader) + random() % 200);
        for (auto &byte : input)
            byte = static_cast<std::uint8_t>(random());
        // Now and then an event's op, as a watch socket carries them.
        bool event = random() % 8 == 0;
        auto op = event ? static_cast<std::uint16_t>(static_cast<std::uint16_t>(Event::drive_change) + random() % 3)
                        : static_cast<std::uint16_t>(1 + random() % last_op);
        if (event && op == static_cast<std::uint16_t>(Event::drive_change))
            input.resize(sizeof(FrameHeader) + random() % 6);
        FrameHeader header{static_cast<std::uint32_t>(input.size() - sizeof(FrameHeader)), protocol_version, op, 1};
        std::memcpy(input.data(), &header, sizeof(header));
        run(input);
    }
}

TEST(DecoderFuzz, MutatedValidFrames)
{
    std::mt19937 random(7);
    for (const auto &seed : seeds()) {
        for (int i = 0; i < mutations_per_seed; ++i) {
            std::vector<std::uint8_t> input(seed.size());
            std::memcpy(input.data(), seed.data(), seed.size());
            int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                switch (random() % 4) {
                case 0: // flip a byte, header included
                    input[random() % input.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
                    break;
                case 1: // cut the tail
                    input.resize(random() % (input.size() + 1));
                    break;
                case 2: // grow
                    input.push_back(static_cast<std::uint8_t>(random()));
                    break;
                default: // a counted length becomes extreme
                    if (input.size() >= sizeof(FrameHeader) + 4) {
                        std::uint32_t extreme = random() % 2 ? 0xFFFFFFFF : 0x7FFFFFFF;
                        std::memcpy(&input[sizeof(FrameHeader) + 4 * (random() % ((input.size() - sizeof(FrameHeader)) / 4))],
                                    &extreme, sizeof(extreme));
                    }
                    break;
                }
                if (input.empty())
                    break;
            }
            run(input);
        }
    }
}

} // namespace
