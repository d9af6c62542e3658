// libFuzzer over the control device: the first byte picks the code, the next two the output
// length, the rest is the record (see ControlFuzz.h).
#include "../ControlFuzz.h"
#include "FuzzedKorvdrv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    korvdrv::testing::fuzz_control_request(korvdrv::fuzzing::control_device(), data, size);
    return 0;
}
