#include "DecoderFuzz.h"

#include "host/broadcasts/BroadcastEvents.h"
#include "host/server/Router.h"

#include <cstdlib>
#include <cstring>

namespace host::testing {

// Every endpoint's request decoders, through the protocol the host serves, and the events a
// watch receives.
void fuzz_decoder(const std::uint8_t *data, std::size_t size)
{
    using namespace wire;
    FrameHeader header{};
    std::memcpy(&header, data, std::min(size, sizeof(header)));
    auto body = std::as_bytes(std::span(data, size)).subspan(std::min(size, sizeof(header)));
    auto event = broadcasts::check_event_header(header);
    if (event) {
        // A receiver reads the body the header counts, no more and no less.
        if (body.size() != header.body_length)
            return;
        auto broadcast = broadcasts::decode_event(event.value(), body);
        // An event has one encoding only: what decodes is, byte for byte, what was sent.
        if (broadcast && broadcasts::encode_event(broadcast.value(), header.sequence) !=
                             std::vector<std::byte>(reinterpret_cast<const std::byte *>(data),
                                                    reinterpret_cast<const std::byte *>(data) + size))
            std::abort();
        return;
    }
    const Protocol &protocol = server::builtin_protocol();
    auto op = protocol.check_request_header(header);
    if (!op)
        return;
    auto again = protocol.recode(op.value(), body);
    if (!again)
        return;
    auto redecoded = protocol.recode(op.value(), again.value());
    if (!redecoded || redecoded.value() != again.value())
        std::abort();
}

} // namespace host::testing
