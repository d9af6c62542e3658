/*
 * Holds the constant tables of ciphers and chains for both builds and answers questions about a
 * single cipher. The size getters all go through GetCipherDescriptor, which scans CipherTable up
 * to its closing row, and they turn an unknown id into 0. Schedule sizes matter beyond this table:
 * code that walks a chain's schedules, laid back to back, steps by them.
 */
#include "crypto/CipherTable.h"

#include "crypto/Aes.h"
#include "crypto/Twofish.h"

#include <openssl/blowfish.h>

#ifndef KORV_PROGRAM_BUILD
#include "crypto/Serpent.h"

#include <openssl/cast.h>
#include <openssl/des.h>
#endif

// One slot takes two AES_SCHEDULE structures of 244 bytes each, 2 * 244 = 488, which the assertion
// below pins exactly.
#define AES_SCHEDULE_SIZE (2 * sizeof(AES_SCHEDULE))
// Blowfish keeps 18 subkeys and four S-boxes of 256 entries, all 32-bit words: (18 + 1024) * 4 =
// 4168.
#define BLOWFISH_SCHEDULE_SIZE 4168
// DES has 16 rounds of 8 subkey bytes each, 128 in all; Triple DES needs three such schedules, 384
// bytes.
#define DES_SCHEDULE_SIZE 128

// Each schedule slot must hold the library's own schedule type.
static_assert(AES_SCHEDULE_SIZE == 488);
static_assert(sizeof(BF_KEY) <= BLOWFISH_SCHEDULE_SIZE);
static_assert(sizeof(TWOFISH_SCHEDULE) <= TWOFISH_SCHEDULE_SIZE);

#ifdef KORV_PROGRAM_BUILD

const CipherDescriptor CipherTable[] = {
    {APP_CIPHER_AES, "AES", 16, 32, AES_SCHEDULE_SIZE},
    {APP_CIPHER_TWOFISH, "Twofish", 16, 32, TWOFISH_SCHEDULE_SIZE},
    {APP_CIPHER_BLOWFISH, "Blowfish", 8, 56, BLOWFISH_SCHEDULE_SIZE},
    {0, nullptr, 0, 0, 0},
};

// Each chain here has at most one cipher, so these rows need no mode.
const CipherChain ChainTable[] = {
    {{0, 0, 0, 0}},
    {{APP_CIPHER_AES, 0, 0, 0}},
    {{APP_CIPHER_TWOFISH, 0, 0, 0}},
    {{APP_CIPHER_BLOWFISH, 0, 0, 0}},
    {{0, 0, 0, 0}},
};

#else

// CAST_KEY carries a short-key flag beside its 32 subkey words, so its slot is larger than
// the 128 bytes of subkeys alone.
#define CAST5_SCHEDULE_SIZE 132

static_assert(sizeof(CAST_KEY) <= CAST5_SCHEDULE_SIZE);
static_assert(sizeof(DES_key_schedule) <= DES_SCHEDULE_SIZE);
static_assert(sizeof(SERPENT_SCHEDULE) <= 560);

// Alphabetical by name; lookups go by id.
const CipherDescriptor CipherTable[] = {
    {CIPHER_AES, "AES", 16, 32, AES_SCHEDULE_SIZE},
    {CIPHER_BLOWFISH, "Blowfish", 8, 56, BLOWFISH_SCHEDULE_SIZE},
    {CIPHER_CAST5, "CAST5", 8, 16, CAST5_SCHEDULE_SIZE},
    {CIPHER_DES, "DES", 8, 7, DES_SCHEDULE_SIZE},
    {CIPHER_SERPENT, "Serpent", 16, 32, sizeof(SERPENT_SCHEDULE)},
    {CIPHER_TRIPLE_DES, "Triple DES", 8, 21, 3 * DES_SCHEDULE_SIZE},
    {CIPHER_TWOFISH, "Twofish", 16, 32, TWOFISH_SCHEDULE_SIZE},
    {0, nullptr, 0, 0, 0},
};

// Outer CBC rows may only combine ciphers of one block size, because CollectCipherLayers takes the
// block size of the whole pass from the first cipher. The chains that mix Blowfish's 8-byte blocks
// with 16-byte ones therefore use inner CBC.
const CipherChain ChainTable[] = {
    {{0, 0, 0, 0}, 0},
    {{CIPHER_AES, 0, 0, 0}, CHAIN_MODE_CBC},
    {{CIPHER_BLOWFISH, 0, 0, 0}, CHAIN_MODE_CBC},
    {{CIPHER_CAST5, 0, 0, 0}, CHAIN_MODE_CBC},
    {{CIPHER_SERPENT, 0, 0, 0}, CHAIN_MODE_CBC},
    {{CIPHER_TRIPLE_DES, 0, 0, 0}, CHAIN_MODE_CBC},
    {{CIPHER_TWOFISH, 0, 0, 0}, CHAIN_MODE_CBC},
    {{CIPHER_BLOWFISH, CIPHER_AES, 0, 0}, CHAIN_MODE_INNER_CBC},
    {{CIPHER_SERPENT, CIPHER_BLOWFISH, CIPHER_AES, 0}, CHAIN_MODE_INNER_CBC},
    {{CIPHER_TWOFISH, CIPHER_AES, 0, 0}, CHAIN_MODE_OUTER_CBC},
    {{CIPHER_SERPENT, CIPHER_TWOFISH, CIPHER_AES, 0}, CHAIN_MODE_OUTER_CBC},
    {{CIPHER_AES, CIPHER_SERPENT, 0, 0}, CHAIN_MODE_OUTER_CBC},
    {{CIPHER_AES, CIPHER_TWOFISH, CIPHER_SERPENT, 0}, CHAIN_MODE_OUTER_CBC},
    {{CIPHER_SERPENT, CIPHER_TWOFISH, 0, 0}, CHAIN_MODE_OUTER_CBC},
    {{0, 0, 0, 0}, 0},
};

#endif

// The result points into the constant table, so it stays valid and is not to be freed. Id 0 gives
// nullptr, since the scan stops at the closing row before comparing.
const CipherDescriptor *GetCipherDescriptor(uint32_t CipherId)
{
    for (const CipherDescriptor *Row = CipherTable; Row->CipherId != 0; Row++) {
        if (Row->CipherId == CipherId)
            return Row;
    }
    return nullptr;
}

uint32_t GetCipherBlockSize(uint32_t CipherId)
{
    const CipherDescriptor *Row = GetCipherDescriptor(CipherId);
    return Row ? Row->BlockSize : 0;
}

uint32_t GetCipherKeySize(uint32_t CipherId)
{
    const CipherDescriptor *Row = GetCipherDescriptor(CipherId);
    return Row ? Row->KeySize : 0;
}

// A changed size moves the schedule of every later cipher in a chain, for key setup and for the
// passes alike.
uint32_t GetCipherScheduleSize(uint32_t CipherId)
{
    const CipherDescriptor *Row = GetCipherDescriptor(CipherId);
    return Row ? Row->ScheduleSize : 0;
}
