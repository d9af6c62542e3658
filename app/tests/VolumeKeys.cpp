// Opens a volume header with its password the way the driver does and prints, in hex, the key
// material a process that created or opened the volume held: the header's IV seed and key, derived
// from the password, and the volume's own IV seed and data keys from the key area.
//
//   app_volume_keys HEADER PASSWORD
//
// HEADER is a file whose first 512 bytes are the volume's header. A test that looks for these
// bytes in its own memory runs this beside it, so that its search meets no copy of its own.
#include "crypto/CipherTable.h"
#include "crypto/Hmac.h"
#include "crypto/VolumeHeader.h"
#include "crypto/Wipe.h"

#include <cstdio>
#include <fstream>

namespace {

void print_hex(const char *name, const uint8_t *bytes, uint32_t length)
{
    std::printf("%s ", name);
    for (uint32_t i = 0; i < length; i++)
        std::printf("%02x", bytes[i]);
    std::printf("\n");
}

// The header key as the creation derived it: the same PRF, salt and iteration count.
void print_header_keys(const uint8_t *header, const char *password, PCRYPTO_CONTEXT context, uint32_t key_size)
{
    uint8_t passwordKey[HEADER_MAX_PASSWORD];
    uint8_t derived[HEADER_DERIVED_KEY_SIZE];
    uint32_t passwordLength = CopyPasswordKey(password, passwordKey);
    if (context->Prf == PRF_HMAC_SHA1)
        Pbkdf2HmacSha1(passwordKey, passwordLength, header, HEADER_SALT_SIZE, context->IterationCount, derived,
                       sizeof derived);
    else
        Pbkdf2HmacRipemd160(passwordKey, passwordLength, header, HEADER_SALT_SIZE, context->IterationCount,
                            derived, sizeof derived);
    print_hex("header-iv-seed", derived, HEADER_IV_SEED_SIZE);
    print_hex("header-key", derived + HEADER_IV_SEED_SIZE, key_size);
    WipeMemory(passwordKey, sizeof passwordKey);
    WipeMemory(derived, sizeof derived);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s HEADER PASSWORD\n", argv[0]);
        return 2;
    }
    uint8_t header[VOLUME_HEADER_SIZE];
    std::ifstream in(argv[1], std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(header), sizeof header)) {
        std::fprintf(stderr, "%s: no header of %d bytes\n", argv[1], VOLUME_HEADER_SIZE);
        return 1;
    }
    PCRYPTO_CONTEXT context = nullptr;
    int result = DecryptVolumeHeader(header, argv[2], &context);
    if (result != VOLDRV_OK) {
        std::fprintf(stderr, "header: result %d\n", result);
        return 1;
    }
    uint32_t keySize = GetChainKeySize(context->ChainId);
    print_header_keys(header, argv[2], context, keySize);
    print_hex("iv-seed", context->KeyArea, HEADER_IV_SEED_SIZE);
    print_hex("data-key", context->KeyArea + HEADER_IV_SEED_SIZE, keySize);
    CloseCrypto(context);
    return 0;
}
