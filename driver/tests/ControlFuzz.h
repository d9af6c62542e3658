// One run of the control-request decoding and one of the header test over arbitrary bytes, shared
// by the GoogleTest that feeds them random and mutated records and by the libFuzzer target.
#pragma once

#include <ntddk.h>

#include <cstddef>
#include <cstdint>

namespace korvdrv::testing {

// The first byte picks the request code (the driver's codes, the gaps between them and codes
// beyond), the next two the output length; the rest is the input record. The driver must answer
// without touching more than it was given and still answer a version request afterwards.
void fuzz_control_request(HANDLE control, const std::uint8_t *data, std::size_t size);

// The first 512 bytes (zero-padded) are the header, what follows is the password.
void fuzz_volume_header(const std::uint8_t *data, std::size_t size);

// How many codes the first byte of a control request chooses from.
std::size_t fuzzed_code_count();

} // namespace korvdrv::testing
