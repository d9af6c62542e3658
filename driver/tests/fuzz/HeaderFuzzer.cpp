// libFuzzer over the header test: 512 bytes of header, then the password.
#include "../ControlFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    korvdrv::testing::fuzz_volume_header(data, size);
    return 0;
}
