// Reading requests off a client's stream without trusting what their headers promise. A header
// may claim the largest body and never send it: the body's buffer grows with the bytes that have
// come, so a client costs the host what it sent rather than what it announced, and a client that
// stops in the middle of a request is given up after a pause of the stream's limit.
#pragma once

#include "host/wire/Frame.h"

#include "base/Wipe.h"

#include <chrono>
#include <cstdint>

namespace host::server {

// From now on, a read of `fd` that waits longer than `pause` for a byte fails.
void limit_request_pauses(int fd, std::chrono::milliseconds pause);

// The next request's header. Between requests a client may stay silent for as long as it likes;
// once the header's first byte has come, the rest must follow within the pause limit. False at
// the end of the stream, an error, or a pause past the limit.
bool read_request_header(int fd, wire::FrameHeader &header);

// `length` bytes of body into `body`, which holds them and nothing more on success; false as
// read_request_header is, the rest of the body then lost.
bool read_request_body(int fd, std::uint32_t length, base::WipedBytes &body);

// Done with a request: a buffer a large body grew is given back rather than kept for the next.
void release_request_body(base::WipedBytes &body);

} // namespace host::server
