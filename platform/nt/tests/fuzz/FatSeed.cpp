// Turns a raw volume image into a FAT fuzzer input: fat_fuzz_seed VOLUME.img SEED
#include "FatFuzz.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// Exits with 2 on wrong usage and with 1 when the volume cannot be opened or the seed cannot be
// written, so a calling script can tell success by 0 alone.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VOLUME SEED\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> volume{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::uint8_t> seed = nt::fuzzing::encode_volume(volume);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(seed.data()), static_cast<std::streamsize>(seed.size()));
    // A failed open of the output shows here too, because writing to an unopened stream leaves it
    // in a failed state.
    return out ? 0 : 1;
}
