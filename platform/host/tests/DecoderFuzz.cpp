#include "DecoderFuzz.h"

#include "host/wire/Protocol.h"

#include <cstdlib>
#include <cstring>

namespace host::testing {

void fuzz_decoder(const std::uint8_t *data, std::size_t size)
{
    using namespace wire;
    FrameHeader header{};
    std::memcpy(&header, data, std::min(size, sizeof(header)));
    auto body = std::as_bytes(std::span(data, size)).subspan(std::min(size, sizeof(header)));
    auto event = check_event_header(header);
    if (event) {
        // A receiver reads the body the header counts, no more and no less.
        if (body.size() != header.body_length)
            return;
        auto broadcast = decode_event(event.value(), body);
        // An event has one encoding only: what decodes is, byte for byte, what was sent.
        if (broadcast && encode_event(broadcast.value(), header.sequence) !=
                             std::vector<std::byte>(reinterpret_cast<const std::byte *>(data),
                                                    reinterpret_cast<const std::byte *>(data) + size))
            std::abort();
        return;
    }
    auto op = check_request_header(header);
    if (!op)
        return;
    auto request = decode_request(op.value(), body);
    if (!request)
        return;
    auto again = encode_request(request.value(), header.sequence);
    auto redecoded = decode_request(op.value(), std::span(again).subspan(sizeof(FrameHeader)));
    if (!redecoded || encode_request(redecoded.value(), header.sequence) != again)
        std::abort();
}

} // namespace host::testing
