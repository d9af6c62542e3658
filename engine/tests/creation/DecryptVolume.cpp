// Opens a volume the way the driver does and writes its data sectors in plain, so that tools
// that know nothing of the encryption can judge the file system inside.
//
//   engine_decrypt_volume VOLUME PASSWORD OUTPUT all|structures
//
// "structures" decrypts only the FAT boot area, FATs and root directory and leaves the rest of
// OUTPUT as a hole: enough for a file-system check of an empty volume, fast for big ones.
#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t sector_bytes = 512;
constexpr uint64_t sectors_per_chunk = 128;

uint64_t little(const uint8_t *at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = value << 8 | at[i];
    return value;
}

// Sectors from the boot sector through the root directory (FAT32: its first cluster).
uint64_t structure_sectors(const uint8_t *boot)
{
    uint64_t reserved = little(boot + 14, 2);
    uint64_t fats = boot[16];
    uint64_t root_entries = little(boot + 17, 2);
    uint64_t fat_size = little(boot + 22, 2);
    uint64_t root = (root_entries * 32 + sector_bytes - 1) / sector_bytes;
    if (fat_size == 0) {
        fat_size = little(boot + 36, 4);
        root = boot[13];
    }
    return reserved + fats * fat_size + root;
}

bool decrypt_range(int in, int out, PCRYPTO_CONTEXT context, uint64_t first, uint64_t count)
{
    std::vector<uint8_t> buffer(sectors_per_chunk * sector_bytes);
    for (uint64_t done = 0; done < count;) {
        uint64_t now = std::min(sectors_per_chunk, count - done);
        uint64_t number = first + done; // volume sector number; file offset number * 512
        ssize_t got = pread(in, buffer.data(), now * sector_bytes, static_cast<off_t>(number * sector_bytes));
        if (got != static_cast<ssize_t>(now * sector_bytes))
            return false;
        DecryptSectors(buffer.data(), number, static_cast<uint32_t>(now), context->KeySchedules, context->IvSeed,
                       context->ChainId);
        if (pwrite(out, buffer.data(), now * sector_bytes, static_cast<off_t>((number - 1) * sector_bytes)) !=
            got)
            return false;
        done += now;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s VOLUME PASSWORD OUTPUT all|structures\n", argv[0]);
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[3], O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) {
        std::perror("open");
        return 1;
    }
    uint8_t header[sector_bytes];
    if (pread(in, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return 1;
    PCRYPTO_CONTEXT context = nullptr;
    int result = DecryptVolumeHeader(header, argv[2], &context);
    if (result != VOLDRV_OK) {
        std::fprintf(stderr, "header: result %d\n", result);
        return 1;
    }
    uint64_t sectors = static_cast<uint64_t>(lseek(in, 0, SEEK_END)) / sector_bytes - 1;
    if (ftruncate(out, static_cast<off_t>(sectors * sector_bytes)) != 0)
        return 1;
    uint64_t count = sectors;
    if (std::strcmp(argv[4], "structures") == 0) {
        if (!decrypt_range(in, out, context, 1, 1))
            return 1;
        uint8_t boot[sector_bytes];
        if (pread(out, boot, sizeof boot, 0) != static_cast<ssize_t>(sizeof boot))
            return 1;
        count = std::min(sectors, structure_sectors(boot));
    }
    bool ok = decrypt_range(in, out, context, 1, count);
    std::printf("%d\n", context->ChainId);
    CloseCrypto(context);
    close(in);
    close(out);
    return ok ? 0 : 1;
}
