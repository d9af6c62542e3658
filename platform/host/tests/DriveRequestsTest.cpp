// A tool's request to drive a window of another process, as the host carries it: the call from
// the tool, the push to the window's process and its answer, each bounded and checked.
#include "FrameBytes.h"

#include "host/broadcasts/BroadcastEvents.h"
#include "host/server/Router.h"
#include "host/windows/WindowCalls.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace host::wire;
using namespace host::broadcasts;
namespace windows = host::windows;
namespace calls = host::windows::calls;

using host::testing::body_of;
using host::testing::header_of;

// Decodes a body as the given op and encodes the outcome again. An error therefore means that the
// body was refused, and equal bytes mean that no field was lost or altered on the way.
platform::Result<std::vector<std::byte>, DecodeError> recoded(Op op, std::span<const std::byte> body)
{
    return host::server::builtin_protocol().recode(op, body);
}

// Token 12 is what the push test reads back. The window value needs more than 32 bits, so a
// decoder that narrowed it would change the bytes when the push is encoded again.
host::WindowPush drive_push(host::DriveRequest request)
{
    return {0, host::WindowPushKind::drive, 12, 0x0000123400000002, 0, 5000, 0, 0, std::move(request)};
}

// Lays the record's raw bytes before the tail without checking either, which lets the tests build
// bodies whose fields are out of bounds. The record must be trivially copyable.
template <typename Record>
std::vector<std::byte> body_with(const Record &record, const std::string &tail = {})
{
    std::vector<std::byte> body(sizeof(record) + tail.size());
    std::memcpy(body.data(), &record, sizeof(record));
    std::memcpy(body.data() + sizeof(record), tail.data(), tail.size());
    return body;
}

TEST(DriveRequests, RequestsAndAnswersSurviveEncodeAndDecode)
{
    // Covers empty operands, both operands filled, the longest wait together with the longest
    // operand, and an answer with an error and no text, so values exactly at a bound must be
    // accepted.
    const std::vector<std::byte> frames[] = {
        encode_request<calls::drive_window>({0x0000123400000002, 20000, {"controls", "", ""}}, 3),
        encode_request<calls::drive_window>({0x0000123400000002, 20000, {"choose", "1041", "Three"}}, 3),
        encode_request<calls::drive_window>(
            {1, windows::max_drive_timeout, {"type", std::string(windows::max_drive_operand_bytes, 'x'), ""}}, 3),
        encode_request<calls::answer_drive>({12, 0, "1001 Button \"OK\" at 1,2 3x4\n"}, 3),
        encode_request<calls::answer_drive>({12, 1421, ""}, 3),
    };
    for (const auto &frame : frames) {
        auto op = host::server::builtin_protocol().check_request_header(header_of(frame));
        ASSERT_TRUE(op.ok());
        auto again = recoded(op.value(), body_of(frame));
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.value(), std::vector<std::byte>(body_of(frame).begin(), body_of(frame).end()));
        // Every shorter prefix, from no bytes to one byte less than the full body, must be
        // refused. A decoder that ignored missing text would pass the round trip above and fail
        // here.
        for (std::size_t length = 0; length < body_of(frame).size(); ++length)
            EXPECT_FALSE(recoded(op.value(), body_of(frame).first(length)).ok()) << length;
    }
}

TEST(DriveRequests, APushCarriesItsRequestAndNothingElse)
{
    // The second request has an operand of 4096 bytes, so that long texts go through the event
    // path too.
    for (const host::DriveRequest &request : {host::DriveRequest{"menu", "&File/E&xit", ""},
                                              host::DriveRequest{"choose", "1041", std::string(4096, 'y')}}) {
        auto frame = encode_event(drive_push(request), 4);
        auto event = check_event_header(header_of(frame));
        ASSERT_TRUE(event.ok());
        auto heard = decode_event(event.value(), body_of(frame));
        ASSERT_TRUE(heard.ok());
        // std::get throws if the event decoded to some other kind of broadcast, which also fails
        // the test.
        const auto &push = std::get<host::WindowPush>(heard.value());
        EXPECT_EQ(push.kind, host::WindowPushKind::drive);
        EXPECT_EQ(push.token, 12u);
        EXPECT_EQ(push.request.first, request.first);
        EXPECT_EQ(push.request.second, request.second);
        // The sequence number is part of the frame, so it has to be the same 4 as in the first
        // encoding.
        EXPECT_EQ(encode_event(heard.value(), 4), frame);
        for (std::size_t length = 0; length < body_of(frame).size(); ++length)
            EXPECT_FALSE(decode_event(event.value(), body_of(frame).first(length)).ok()) << length;
    }
    // A post carries no request: texts behind its record are refused.
    host::WindowPush post{0, host::WindowPushKind::post, 0, 7, 0x0400, 0, 1, 2, {}};
    auto frame = encode_event(post, 5);
    std::vector<std::byte> longer(body_of(frame).begin(), body_of(frame).end());
    // The added bytes are zeros, which would read as three empty texts. They must be refused even
    // so, because a post's body ends with its record.
    longer.resize(longer.size() + sizeof(windows::DriveTextsRecord));
    EXPECT_FALSE(decode_event(Event::window_push, longer).ok());
    // The header alone is enough for the refusal: one byte above the limit is turned down before
    // there is a body to read.
    FrameHeader oversized{max_window_push_body + 1, protocol_version, static_cast<std::uint16_t>(Event::window_push), 1};
    EXPECT_EQ(check_event_header(oversized).error(), DecodeError::oversized);
}

TEST(DriveRequests, FieldsOutOfBoundsAreRefused)
{
    // The verb has five bytes, hence the count of 5 in the cases that use it.
    std::string verb = "click";
    auto texts = [](std::uint32_t verb_bytes, std::uint32_t first, std::uint32_t second) {
        return windows::DriveTextsRecord{verb_bytes, first, second};
    };
    // Builds a request body in wire order: the window's record, the three byte counts, then the
    // texts themselves.
    auto drive = [&](windows::DriveWindowRecord record, windows::DriveTextsRecord counts, const std::string &tail) {
        return body_with(record, std::string(reinterpret_cast<const char *>(&counts), sizeof counts) + tail);
    };
    // Its values are within bounds, so a case that uses it is refused for its texts.
    windows::DriveWindowRecord fine{7, 1000, 0};
    // Each case breaks one rule and keeps the rest. The counts agree with the bytes that follow,
    // even for texts that are too long, so a refusal comes from the bound and not from a body of
    // the wrong length. The text with the NUL gives its length of 5 explicitly, as a plain literal
    // would stop after "cl".
    struct Case {
        const char *what;
        Op op;
        std::vector<std::byte> body;
    } cases[] = {
        {"no verb", calls::drive_window::op, drive(fine, texts(0, 0, 0), "")},
        {"a verb beyond its bound", calls::drive_window::op,
         drive(fine, texts(windows::max_drive_verb_bytes + 1, 0, 0), std::string(windows::max_drive_verb_bytes + 1, 'v'))},
        {"an operand beyond its bound", calls::drive_window::op,
         drive(fine, texts(5, windows::max_drive_operand_bytes + 1, 0),
               verb + std::string(windows::max_drive_operand_bytes + 1, 'o'))},
        {"a second operand beyond its bound", calls::drive_window::op,
         drive(fine, texts(5, 0, windows::max_drive_operand_bytes + 1),
               verb + std::string(windows::max_drive_operand_bytes + 1, 'o'))},
        {"a NUL inside the verb", calls::drive_window::op, drive(fine, texts(5, 0, 0), std::string("cl\0ck", 5))},
        {"no window", calls::drive_window::op, drive({0, 1000, 0}, texts(5, 0, 0), verb)},
        {"reserved field set", calls::drive_window::op, drive({7, 1000, 1}, texts(5, 0, 0), verb)},
        {"a wait beyond its bound", calls::drive_window::op, drive({7, windows::max_drive_timeout + 1, 0}, texts(5, 0, 0), verb)},
        {"an answer beyond its bound", calls::answer_drive::op,
         body_with(windows::DriveAnswerRecord{1, 0, windows::max_drive_answer_bytes + 1},
                   std::string(windows::max_drive_answer_bytes + 1, 'a'))},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(recoded(c.op, c.body).ok()) << c.what;
}

} // namespace
