// libFuzzer entry point: clang++ -fsanitize=fuzzer builds this when KORVANA_FUZZ is on.
#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    host::testing::fuzz_decoder(data, size);
    return 0;
}
