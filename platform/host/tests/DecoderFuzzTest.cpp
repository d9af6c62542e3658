/*
 * Drives fuzz_decoder from GoogleTest with two kinds of input: random bodies behind well-formed
 * headers, and frames from seeds() damaged by a few edits. The first kind takes its ops from
 * random_op or from the event range, while the second starts from frames that encode_request and
 * the event encoders built. Both end in run, where a broken round trip aborts the process. The
 * generators have fixed seeds, so the input sequence repeats from run to run and a failure can be
 * reproduced.
 */
#include "DecoderFuzz.h"

#include "host/broadcasts/BroadcastEvents.h"
#include "host/kernel/KernelCalls.h"
#include "host/registry/RegistryCalls.h"
#include "host/server/Router.h"
#include "host/services/ServiceCalls.h"
#include "host/wire/ConnectionCalls.h"
#include "host/windows/WindowCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace host::wire;
using host::broadcasts::Event;

constexpr int random_inputs = 20000;
// Applies to each frame in seeds(), so a seed added there lengthens the mutation test by 3000
// inputs.
constexpr int mutations_per_seed = 3000;

namespace kernel = host::kernel::calls;
namespace services = host::services::calls;
namespace registry = host::registry::calls;
namespace broadcasts = host::broadcasts::calls;
namespace connection = host::connection::calls;

// Frames that decode, for the mutations to start from.
std::vector<std::vector<std::byte>> seeds()
{
    // The requests below refer to these two bytes only while they are encoded. The frames returned
    // own their bytes.
    const std::byte data[] = {std::byte{7}, std::byte{8}};
    host::ServiceConfig service{"Svc", "Svc", 1, 3, 1, "C:\\a.sys"};
    using host::kernel::ControlArguments;
    // Each call or event shape listed here gives the mutations a start deep inside its decoder,
    // which random bytes seldom reach. A new call needs a line here to get the same treatment.
    return {
        encode_request<kernel::create_file>({u"\\??\\C:\\f", 0x80000000, 0, 1, 1, 0x40}, 1),
        encode_request<kernel::write>({4, 0, data}, 1),
        encode_request<kernel::device_control>({4, 0x222000, 8, data}, 1),
        encode_request<kernel::set_end_of_file>({4, 1 << 20}, 1),
        encode_request<kernel::query_directory>({4, true, u"*"}, 1),
        encode_request<kernel::remove_dos_device>({u"X:", u"\\Device\\Harddisk1\\Partition0", true}, 1),
        encode_request<kernel::load_driver>({u"\\Driver\\Svc", u"\\??\\C:\\a.sys"}, 1),
        encode_request<kernel::attach_disk>({"/tmp/x.img", {false}}, 1),
        encode_request<services::create_service>({4, 0xF01FF, service}, 1),
        encode_request<kernel::attach_disk>({"/tmp/f.img", {.removable = true, .floppy = true}}, 1),
        encode_request<kernel::detach_disk>({0, true}, 1),
        encode_request<connection::watch>({}, 1),
        encode_request<kernel::query_volume_information>({ControlArguments{4, 5, 64, {}}}, 1),
        encode_request<kernel::set_volume_information>({ControlArguments{4, 2, 0, data}}, 1),
        encode_request<kernel::query_information>({ControlArguments{4, 22, 512, {}}}, 1),
        encode_request<kernel::set_security>({ControlArguments{4, 4, 0, data}}, 1),
        encode_request<registry::create_key>({0x80000001u, 0xF003F, 0, "Software\\Korvana"}, 1),
        encode_request<registry::set_value>({8, 1, "RuningPath", data}, 1),
        encode_request<registry::query_value>({8, ""}, 1),
        encode_request<registry::enum_value>({8, 2}, 1),
        encode_request<registry::close_key>({8}, 1),
        encode_request<broadcasts::send_device_broadcast>({0x8000, 0x10, 0}, 1),
        encode_request<broadcasts::notify_shell_change>({0x100, 1, "E:\\", ""}, 1),
        encode_request<broadcasts::notify_shell_change>({0x20000, 0, std::string("\x04\x00" "ab" "\x00\x00", 6), ""}, 1),
        encode_request<services::open_service>({4, 0xF01FF, "Svc"}, 1),
        host::broadcasts::encode_drive_change({u'E', true}, 1),
        host::broadcasts::encode_drive_change({u'Z', false}, 2),
        host::broadcasts::encode_event(host::DeviceBroadcast{0x8004, 0x2000000, 1}, 3),
        host::broadcasts::encode_event(host::ShellChange{0x80, 1, "F:\\", ""}, 4),
        host::broadcasts::encode_event(host::ShellChange{0x1, 3, std::string(4, '\x01'), std::string(4, '\x02')}, 5),
        encode_request<host::windows::calls::drive_window>({7, 1000, {"choose", "1041", "Three"}}, 1),
        encode_request<host::windows::calls::answer_drive>({3, 0, "1001 Button \"OK\"\n"}, 1),
        host::broadcasts::encode_event(host::WindowPush{0, host::WindowPushKind::drive, 3, 7, 0, 1000, 0, 0,
                                                        {"menu", "&File/E&xit", ""}},
                                       6),
    };
}

// An op of every endpoint the host serves, each call as likely as any other.
std::uint16_t random_op(std::mt19937 &random)
{
    struct Range {
        std::uint8_t endpoint;
        std::uint8_t calls;
    };
    // Each endpoint stands with its number of calls, which serves as its weight in the pick below.
    // An endpoint left out of this table gets no random bodies from this function.
    const Range endpoints[] = {
        {host::connection::endpoint, host::connection::call_count}, {host::kernel::endpoint, host::kernel::call_count},
        {host::services::endpoint, host::services::call_count},     {host::registry::endpoint, host::registry::call_count},
        {host::broadcasts::endpoint, host::broadcasts::call_count},
    };
    std::uint32_t total = 0;
    for (const Range &range : endpoints)
        total += range.calls;
    // One number is drawn over the calls of all the listed endpoints together. With counts of 3
    // and 5, a pick of 4 passes the first endpoint, becomes 1, and gives call 2 of the second,
    // since calls are numbered from 1.
    std::uint32_t pick = random() % total;
    for (const Range &range : endpoints) {
        if (pick < range.calls)
            return make_op(range.endpoint, static_cast<std::uint8_t>(1 + pick));
        pick -= range.calls;
    }
    // The loop has returned before this point, because pick starts below the sum of the counts it
    // is compared with.
    return 0;
}

// There is no result to expect: fuzz_decoder calls std::abort when a decoded frame does not encode
// back to the same thing, which ends the whole test program.
void run(const std::vector<std::uint8_t> &input)
{
    host::testing::fuzz_decoder(input.data(), input.size());
}

TEST(DecoderFuzz, RandomBytesWithAValidHeader)
{
    std::mt19937 random(20240601);
    for (int i = 0; i < random_inputs; ++i) {
        // The body is 0 to 199 bytes long, and the random bytes where the header goes are
        // overwritten further down.
        std::vector<std::uint8_t> input(sizeof(FrameHeader) + random() % 200);
        for (auto &byte : input)
            byte = static_cast<std::uint8_t>(random());
        // Now and then an event's op, as a watch socket carries them.
        bool event = random() % 8 == 0;
        // About one input in eight takes the op of drive_change or one of the two numbers after
        // it. The rest are requests.
        auto op = event ? static_cast<std::uint16_t>(static_cast<std::uint16_t>(Event::drive_change) + random() % 3)
                        : random_op(random);
        // A drive change gets a body of 0 to 5 bytes in place of the longer random one.
        if (event && op == static_cast<std::uint16_t>(Event::drive_change))
            input.resize(sizeof(FrameHeader) + random() % 6);
        // The header is filled in after the resize so that it counts the final body. fuzz_decoder
        // drops an event whose count differs from its body, so a stale length would keep events
        // from being decoded at all.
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
            // Each round copies the seed afresh, so damage does not build up beyond the one to
            // four edits made below.
            std::vector<std::uint8_t> input(seed.size());
            std::memcpy(input.data(), seed.data(), seed.size());
            int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                switch (random() % 4) {
                case 0: // flip a byte, header included
                    // The XOR value is 1 to 255 and never 0, so the byte always changes.
                    input[random() % input.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
                    break;
                case 1: // cut the tail
                    // The new length runs from 0 to the present size, so the input may become
                    // empty or stay whole. The header's count is not adjusted here or when
                    // growing: a request's body still reaches its decoder with the wrong count,
                    // while an event is dropped.
                    input.resize(random() % (input.size() + 1));
                    break;
                case 2: // grow
                    input.push_back(static_cast<std::uint8_t>(random()));
                    break;
                default: // a counted length becomes extreme
                    // Needs at least one whole four-byte word of body to overwrite.
                    if (input.size() >= sizeof(FrameHeader) + 4) {
                        std::uint32_t extreme = random() % 2 ? 0xFFFFFFFF : 0x7FFFFFFF;
                        // Picks a word at a multiple of four bytes into the body. A body of 10
                        // bytes has two whole words, so the write starts at body offset 0 or 4 and
                        // ends by offset 8, within the buffer.
                        std::memcpy(&input[sizeof(FrameHeader) + 4 * (random() % ((input.size() - sizeof(FrameHeader)) / 4))],
                                    &extreme, sizeof(extreme));
                    }
                    break;
                }
                // Further edits would take a remainder by a size of zero.
                if (input.empty())
                    break;
            }
            run(input);
        }
    }
}

} // namespace
