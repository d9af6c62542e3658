/*
 * Opens a volume header with a password by trying key derivation functions and cipher chains until
 * the decrypted header shows the right magic and CRC. DecryptVolumeHeader creates the context and
 * hands it, with one HeaderTrial, through FindHeaderKey to TryHeaderChain. The successful trial
 * leaves its chain in the context and its plaintext in Work, and FillContextFromHeader then takes
 * the volume's own keys from there.
 */
#include "crypto/VolumeHeader.h"

#include "crypto/Cipher.h"
#include "crypto/Crc32.h"
#include "crypto/Hmac.h"
#include "crypto/Modes.h"
#include "crypto/Wipe.h"
#include "crypto/Words.h"

#include <cstring>

// Everything a header test holds besides the context; wiped as a whole when the test ends.
struct HeaderTrial {
    uint8_t PasswordKey[HEADER_MAX_PASSWORD];
    uint32_t PasswordLength;
    uint8_t Derived[HEADER_DERIVED_KEY_SIZE];
    uint8_t Work[VOLUME_HEADER_SIZE];
};

// Fills the whole of Derived, enough for the longest chain, so one costly derivation serves all
// chains tried with this Prf.
static void DeriveHeaderKey(uint32_t Prf, const uint8_t *Salt, HeaderTrial *Trial)
{
    if (Prf == PRF_HMAC_SHA1)
        Pbkdf2HmacSha1(Trial->PasswordKey, Trial->PasswordLength, Salt, HEADER_SALT_SIZE, HEADER_KDF_ITERATIONS,
                       Trial->Derived, sizeof(Trial->Derived));
    else
        Pbkdf2HmacRipemd160(Trial->PasswordKey, Trial->PasswordLength, Salt, HEADER_SALT_SIZE,
                            HEADER_KDF_ITERATIONS, Trial->Derived, sizeof(Trial->Derived));
}

static bool HeaderIsGenuine(const uint8_t *Plain)
{
    // The CRC is computed only once the magic matches, so most wrong keys cost a four-byte
    // compare.
    return memcmp(Plain + offsetof(VolumeHeader, Magic), HEADER_MAGIC, 4) == 0 &&
           Crc32(Plain + HEADER_KEY_AREA_OFFSET, HEADER_KEY_AREA_SIZE) ==
               LoadBe32(Plain + offsetof(VolumeHeader, KeyAreaCrc));
}

// Decrypts a fresh copy of the header with the chain's header key and tests it.
static bool TryHeaderChain(PCRYPTO_CONTEXT Context, int ChainId, const uint8_t *Header, HeaderTrial *Trial)
{
    uint32_t Iv[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2];

    Context->ChainId = ChainId;
    memcpy(Context->IvSeed, Trial->Derived, HEADER_IV_SEED_SIZE);
    InitChainKeys(ChainId, Trial->Derived + HEADER_IV_SEED_SIZE, Context->KeySchedules);

    memcpy(Trial->Work, Header, VOLUME_HEADER_SIZE);
    GetHeaderIv(Context->IvSeed, Iv, Whitening);
    DecryptHeaderBuffer(Trial->Work + HEADER_ENCRYPTED_OFFSET, HEADER_ENCRYPTED_SIZE, Context->KeySchedules, Iv,
                        Whitening, ChainId);
    return HeaderIsGenuine(Trial->Work);
}

// Stops at the first match, since another trial would overwrite the ChainId and Work that the
// caller reads next. Header doubles as the salt argument because the salt is its first field. A
// result of 0 means that nothing matched.
static uint32_t FindHeaderKey(PCRYPTO_CONTEXT Context, const uint8_t *Header, HeaderTrial *Trial)
{
    static const uint32_t Prfs[] = {PRF_HMAC_SHA1, PRF_HMAC_RIPEMD160};
    for (uint32_t Prf : Prfs) {
        DeriveHeaderKey(Prf, Header, Trial);
        for (int Chain = GetFirstChain(); Chain != 0; Chain = GetNextChain(Chain)) {
            if (TryHeaderChain(Context, Chain, Header, Trial))
                return Prf;
        }
    }
    return 0;
}

// Replaces the header key by the volume's data keys; no schedule of a trial survives.
static void FillContextFromHeader(PCRYPTO_CONTEXT Context, const uint8_t *Plain, uint32_t Prf)
{
    Context->VolumeCreationTime = LoadBe64(Plain + offsetof(VolumeHeader, VolumeCreationTime));
    Context->HeaderTime = LoadBe64(Plain + offsetof(VolumeHeader, HeaderTime));
    Context->Reserved = 0;
    memcpy(Context->KeyArea, Plain + HEADER_KEY_AREA_OFFSET, HEADER_KEY_AREA_SIZE);
    memcpy(Context->Salt, Plain, HEADER_SALT_SIZE);
    Context->IterationCount = HEADER_KDF_ITERATIONS;
    Context->Prf = Prf;

    // Trials of other chains may have written parts of KeySchedules that this chain's own
    // schedules do not cover.
    WipeMemory(Context->KeySchedules, sizeof(Context->KeySchedules));
    InitChainKeys(Context->ChainId, Context->KeyArea + HEADER_IV_SEED_SIZE, Context->KeySchedules);
    memcpy(Context->IvSeed, Context->KeyArea, HEADER_IV_SEED_SIZE);
}

// On success the caller owns the context; on failure *Context stays null.
int DecryptVolumeHeader(const uint8_t *Header, const char *Password, PCRYPTO_CONTEXT *Context)
{
    *Context = nullptr;
    PCRYPTO_CONTEXT Opened = OpenCrypto();
    if (Opened == nullptr)
        return VOLDRV_ERR_NO_MEMORY;

    HeaderTrial Trial;
    Trial.PasswordLength = CopyPasswordKey(Password, Trial.PasswordKey);
    const uint32_t Prf = FindHeaderKey(Opened, Header, &Trial);

    int Result = VOLDRV_OK;
    // Prf must be tested first: after a failed search Work holds only the wrong decryption of the
    // last trial, and its version field means nothing.
    if (Prf == 0)
        Result = VOLDRV_ERR_BAD_PASSWORD;
    else if (LoadBe16(Trial.Work + offsetof(VolumeHeader, MinProgramVersion)) > HEADER_READER_VERSION)
        Result = VOLDRV_ERR_NEWER_VERSION;
    else
        FillContextFromHeader(Opened, Trial.Work, Prf);

    // Comes after the context is filled, which still reads Trial.Work, and before the error
    // return, so both outcomes pass through it.
    WipeMemory(&Trial, sizeof(Trial));
    if (Result != VOLDRV_OK) {
        CloseCrypto(Opened);
        return Result;
    }
    *Context = Opened;
    return VOLDRV_OK;
}
