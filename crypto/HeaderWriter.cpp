/*
 * Creates a new encrypted volume header and returns a context loaded with the volume's data keys.
 * Random key material and salt come first, then PBKDF2 derives the header key from the password,
 * and the plain header is filled and encrypted in place. The context serves twice: it carries the
 * header's keys during encryption and the data keys afterwards. HeaderSecrets holds the material
 * between these steps and is wiped on success and failure alike.
 */
#include "crypto/ProgramWriter.h"

#include "crypto/Cipher.h"
#include "crypto/Crc32.h"
#include "crypto/Hmac.h"
#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"
#include "crypto/Wipe.h"
#include "crypto/Words.h"

#include <cstring>

// The writer's secrets, locked while in use and wiped before they are released.
struct HeaderSecrets {
    uint8_t PasswordKey[HEADER_MAX_PASSWORD];
    // Only this many bytes enter the key derivation; the zero padding after them does not.
    uint32_t PasswordLength;
    uint8_t Salt[HEADER_SALT_SIZE];
    uint8_t KeyArea[HEADER_KEY_AREA_SIZE];
    // The IV seed comes first and the chain's cipher keys follow; KeyArea is laid out the same
    // way.
    uint8_t Derived[HEADER_DERIVED_KEY_SIZE];
};

// Counts 100-nanosecond ticks since 1601, but of local wall-clock time, because
// SystemTimeToFileTime applies no time zone.
static uint64_t LocalTimeAsFileTime()
{
    SYSTEMTIME Now;
    FILETIME Stamp;
    GetLocalTime(&Now);
    SystemTimeToFileTime(&Now, &Stamp);
    return static_cast<uint64_t>(Stamp.dwHighDateTime) << 32 | Stamp.dwLowDateTime;
}

// Expects a zeroed Header, as fields not written here keep what they held. Numbers are stored high
// byte first.
static void FillPlainHeader(uint8_t *Header, const HeaderSecrets *Secrets)
{
    memcpy(Header, Secrets->Salt, HEADER_SALT_SIZE);
    memcpy(Header + offsetof(VolumeHeader, Magic), HEADER_MAGIC, 4);
    Header[offsetof(VolumeHeader, FormatVersion)] = HEADER_FORMAT_VERSION >> 8;
    Header[offsetof(VolumeHeader, FormatVersion) + 1] = HEADER_FORMAT_VERSION & 0xFF;
    Header[offsetof(VolumeHeader, MinProgramVersion)] = HEADER_MIN_PROGRAM_VERSION >> 8;
    Header[offsetof(VolumeHeader, MinProgramVersion) + 1] = HEADER_MIN_PROGRAM_VERSION & 0xFF;
    // Taken over the plain key area, so it has to be computed before the header is encrypted.
    StoreBe32(Header + offsetof(VolumeHeader, KeyAreaCrc), Crc32(Secrets->KeyArea, HEADER_KEY_AREA_SIZE));
    StoreBe64(Header + offsetof(VolumeHeader, VolumeCreationTime), LocalTimeAsFileTime());
    StoreBe64(Header + offsetof(VolumeHeader, HeaderTime), LocalTimeAsFileTime());
    memcpy(Header + HEADER_KEY_AREA_OFFSET, Secrets->KeyArea, HEADER_KEY_AREA_SIZE);
}

// Needs Context->ChainId set, and leaves the header's own keys in Context until LoadDataKeys
// replaces them.
static void EncryptHeaderWithPassword(uint8_t *Header, PCRYPTO_CONTEXT Context, const HeaderSecrets *Secrets)
{
    uint32_t Iv[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2];
    memcpy(Context->IvSeed, Secrets->Derived, HEADER_IV_SEED_SIZE);
    InitChainKeys(Context->ChainId, Secrets->Derived + HEADER_IV_SEED_SIZE, Context->KeySchedules);
    GetHeaderIv(Context->IvSeed, Iv, Whitening);
    EncryptHeaderBuffer(Header + HEADER_ENCRYPTED_OFFSET, HEADER_ENCRYPTED_SIZE, Context->KeySchedules, Iv,
                        Whitening, Context->ChainId);
    WipeMemory(Iv, sizeof(Iv));
    WipeMemory(Whitening, sizeof(Whitening));
}

static void LoadDataKeys(PCRYPTO_CONTEXT Context, const HeaderSecrets *Secrets)
{
    // Removes the header's schedules before the data keys take their place.
    WipeMemory(Context->KeySchedules, sizeof(Context->KeySchedules));
    InitChainKeys(Context->ChainId, Secrets->KeyArea + HEADER_IV_SEED_SIZE, Context->KeySchedules);
    memcpy(Context->IvSeed, Secrets->KeyArea, HEADER_IV_SEED_SIZE);
}

// Returns nullptr only when random bytes cannot be had, before anything is written to Header.
// Context then still belongs to the caller, which closes it.
static PCRYPTO_CONTEXT BuildHeader(uint8_t *Header, PCRYPTO_CONTEXT Context, int ChainId, HeaderSecrets *Secrets)
{
    if (!GenerateRandomBytes(Secrets->KeyArea, HEADER_KEY_AREA_SIZE))
        return nullptr;
    Context->ChainId = ChainId;
    if (!GenerateRandomBytes(Secrets->Salt, HEADER_SALT_SIZE))
        return nullptr;
    Pbkdf2HmacSha1(Secrets->PasswordKey, Secrets->PasswordLength, Secrets->Salt, HEADER_SALT_SIZE,
                   HEADER_KDF_ITERATIONS, Secrets->Derived, sizeof(Secrets->Derived));
    FillPlainHeader(Header, Secrets);
    EncryptHeaderWithPassword(Header, Context, Secrets);
    LoadDataKeys(Context, Secrets);
    return Context;
}

static void ReportHeaderFailure(int *Failure, int Reason)
{
    if (Failure != nullptr)
        *Failure = Reason;
}

// On success the caller owns the context and ends it with CloseCrypto. Failure may be null. If no
// context can be allocated, HeaderBuffer is left untouched; if random bytes fail, it is all zeros.
PCRYPTO_CONTEXT Fmt_InitVolumeHeader(uint8_t *HeaderBuffer, int ChainId, const char *Password, int *Failure)
{
    ReportHeaderFailure(Failure, HEADER_WRITE_DONE);
    PCRYPTO_CONTEXT Context = OpenCrypto();
    if (Context == nullptr) {
        ReportHeaderFailure(Failure, HEADER_WRITE_NO_CONTEXT);
        return nullptr;
    }
    memset(HeaderBuffer, 0, VOLUME_HEADER_SIZE);

    HeaderSecrets Secrets;
    // Keeps the pages with the secrets out of the paging file.
    VirtualLock(&Secrets, sizeof(Secrets));
    Secrets.PasswordLength = CopyPasswordKey(Password, Secrets.PasswordKey);
    PCRYPTO_CONTEXT Built = BuildHeader(HeaderBuffer, Context, ChainId, &Secrets);
    // Must come before the unlock, after which the pages could be written to disk.
    WipeMemory(&Secrets, sizeof(Secrets));
    VirtualUnlock(&Secrets, sizeof(Secrets));

    if (Built == nullptr) {
        CloseCrypto(Context);
        ReportHeaderFailure(Failure, HEADER_WRITE_NO_RANDOM);
    }
    return Built;
}
