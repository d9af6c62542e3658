// libFuzzer over the FAT file system: inputs as FatFuzz.h describes them.
#include "FatFuzz.h"

#include "nt/Kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One kernel for the process; libFuzzer leaves by exit, and the kernel's threads end with it.
    static nt::Kernel *kernel = new nt::Kernel;
    (void)kernel;
    (void)nt::fuzzing::fuzz_fat_volume(data, size);
    return 0;
}
