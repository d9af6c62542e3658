// One run of the protocol decoder over arbitrary bytes, shared by the GoogleTest that feeds it
// random and mutated frames and by the libFuzzer target when that is built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::testing {

// The first 12 bytes are taken as a frame header (padded with zeros when shorter), the rest as
// its body, as a request or as an event from a watch socket. Whatever decodes must encode back
// to a frame that decodes the same.
void fuzz_decoder(const std::uint8_t *data, std::size_t size);

} // namespace host::testing
