/*
 * Puts several block ciphers behind one numeric id: a key is expanded into a raw byte slot, and
 * that slot is later cast back to the cipher's own schedule type to transform one block in place.
 * InitCipherKey or InitChainKeys must therefore fill a slot before EncipherBlock or DecipherBlock
 * reads it under the same id. Blocks are 8 bytes for Blowfish, CAST5 and both forms of DES, and 16
 * for the others. With KORV_PROGRAM_BUILD only AES, Blowfish and Twofish remain, and DecipherBlock
 * is left out.
 */
#include "crypto/Cipher.h"

#include "crypto/Aes.h"
#include "crypto/CipherTable.h"
#include "crypto/Twofish.h"

#include <openssl/blowfish.h>

#include <cstring>

#ifndef KORV_PROGRAM_BUILD
#include "crypto/Serpent.h"

#include <openssl/cast.h>
#include <openssl/des.h>
#endif

// Key sizes in the unit each key setup call takes: bits for AES, Twofish and Serpent, bytes for
// CAST5 and DES.
#define AES_KEY_BITS 256
#define TWOFISH_KEY_BITS 256
#define SERPENT_KEY_BITS 256
#define CAST5_KEY_BYTES 16
#define DES_KEY_BYTES 8

static AES_SCHEDULE *AesEncryptSchedule(uint8_t *Schedule)
{
    return reinterpret_cast<AES_SCHEDULE *>(Schedule);
}

// The AES slot holds two schedules back to back; + 1 steps over a whole AES_SCHEDULE, not one
// byte.
static AES_SCHEDULE *AesDecryptSchedule(uint8_t *Schedule)
{
    return reinterpret_cast<AES_SCHEDULE *>(Schedule) + 1;
}

// Blowfish and DES take the block as two words; the halves are little-endian.
static void LoadHalves(const uint8_t *Block, uint32_t *Halves)
{
    for (int i = 0; i < 2; i++) {
        // Bytes 01 02 03 04 load as 0x04030201.
        Halves[i] = static_cast<uint32_t>(Block[4 * i]) | static_cast<uint32_t>(Block[4 * i + 1]) << 8 |
                    static_cast<uint32_t>(Block[4 * i + 2]) << 16 | static_cast<uint32_t>(Block[4 * i + 3]) << 24;
    }
}

static void StoreHalves(const uint32_t *Halves, uint8_t *Block)
{
    for (int i = 0; i < 2; i++) {
        for (int b = 0; b < 4; b++)
            Block[4 * i + b] = static_cast<uint8_t>(Halves[i] >> (8 * b));
    }
}

// BF_encrypt works on words, so the byte order is chosen here. OpenSSL's BF_ecb_encrypt reads the
// halves big-endian and would give other ciphertext.
static void BlowfishBlock(uint8_t *Block, const uint8_t *Schedule, bool Encrypt)
{
    BF_LONG Halves[2];
    LoadHalves(Block, Halves);
    if (Encrypt)
        BF_encrypt(Halves, reinterpret_cast<const BF_KEY *>(Schedule));
    else
        BF_decrypt(Halves, reinterpret_cast<const BF_KEY *>(Schedule));
    StoreHalves(Halves, Block);
}

#ifndef KORV_PROGRAM_BUILD
// A triple-DES slot is three single-DES slots in a row, so Index 2 starts two DES schedule sizes
// in.
static DES_key_schedule *DesSchedule(uint8_t *Schedule, int Index)
{
    return reinterpret_cast<DES_key_schedule *>(Schedule + Index * GetCipherScheduleSize(CIPHER_DES));
}

static void DesKeySchedule(const uint8_t *Key, uint8_t *Schedule)
{
    DES_cblock KeyBlock;
    memcpy(KeyBlock, Key, DES_KEY_BYTES);
    DES_key_sched(&KeyBlock, reinterpret_cast<DES_key_schedule *>(Schedule));
    memset(KeyBlock, 0, sizeof(KeyBlock));
}

// The schedules go in the same order both ways: DES_ecb3_encrypt encrypts, decrypts and encrypts
// with 0, 1 and 2, and runs them backwards itself when asked to decrypt.
static void TripleDesBlock(uint8_t *Block, const uint8_t *Schedule, int Encrypt)
{
    uint8_t *Schedules = const_cast<uint8_t *>(Schedule);
    DES_cblock Out;
    DES_ecb3_encrypt(reinterpret_cast<const_DES_cblock *>(Block), &Out, DesSchedule(Schedules, 0),
                     DesSchedule(Schedules, 1), DesSchedule(Schedules, 2), Encrypt);
    memcpy(Block, Out, sizeof(Out));
}

static void DesBlock(uint8_t *Block, const uint8_t *Schedule, int Encrypt)
{
    DES_LONG Halves[2];
    LoadHalves(Block, Halves);
    // DES_encrypt1 includes the initial and final permutations and takes little-endian halves, so
    // this matches plain DES on the block. The cast is there because it takes a non-const
    // schedule.
    DES_encrypt1(Halves, reinterpret_cast<DES_key_schedule *>(const_cast<uint8_t *>(Schedule)), Encrypt);
    StoreHalves(Halves, Block);
}

static void Cast5Block(uint8_t *Block, const uint8_t *Schedule, int Encrypt)
{
    uint8_t Out[8];
    CAST_ecb_encrypt(Block, Out, reinterpret_cast<const CAST_KEY *>(Schedule), Encrypt);
    memcpy(Block, Out, sizeof(Out));
}
#endif

// AES fills both its schedules here; the other ciphers use one expansion for both directions. An
// unknown id writes nothing.
void InitCipherKey(uint32_t CipherId, const uint8_t *Key, uint8_t *Schedule)
{
    switch (CipherId) {
    case CIPHER_AES:
        AesSetEncryptKey(Key, AES_KEY_BITS, AesEncryptSchedule(Schedule));
        AesSetDecryptKey(Key, AES_KEY_BITS, AesDecryptSchedule(Schedule));
        break;
    case CIPHER_BLOWFISH:
        BF_set_key(reinterpret_cast<BF_KEY *>(Schedule), static_cast<int>(GetCipherKeySize(CIPHER_BLOWFISH)), Key);
        break;
    case CIPHER_TWOFISH:
        TwofishSetKey(reinterpret_cast<TWOFISH_SCHEDULE *>(Schedule), Key, TWOFISH_KEY_BITS);
        break;
#ifndef KORV_PROGRAM_BUILD
    case CIPHER_CAST5:
        CAST_set_key(reinterpret_cast<CAST_KEY *>(Schedule), CAST5_KEY_BYTES, Key);
        break;
    case CIPHER_SERPENT:
        SerpentSetKey(Key, SERPENT_KEY_BITS, reinterpret_cast<SERPENT_SCHEDULE *>(Schedule));
        break;
    case CIPHER_TRIPLE_DES:
        // Three whole 8-byte DES keys; the key size counts only their effective bits.
        for (int i = 0; i < 3; i++)
            DesKeySchedule(Key + i * DES_KEY_BYTES, reinterpret_cast<uint8_t *>(DesSchedule(Schedule, i)));
        break;
    case CIPHER_DES:
        DesKeySchedule(Key, Schedule);
        break;
#endif
    default:
        break;
    }
}

// Schedule slots are packed in chain order with no gaps: the second cipher's slot starts
// GetCipherScheduleSize(first) bytes in, so whoever reads them must step by the same sizes. An
// unknown chain writes nothing.
void InitChainKeys(int ChainId, const uint8_t *Key, uint8_t *Schedules)
{
    for (uint32_t Cipher = GetFirstChainCipher(ChainId); Cipher != 0; Cipher = GetNextChainCipher(ChainId, Cipher)) {
        InitCipherKey(Cipher, Key, Schedules);
        Key += GetCipherKeySize(Cipher);
        Schedules += GetCipherScheduleSize(Cipher);
    }
}

void EncipherBlock(uint32_t CipherId, uint8_t *Block, const uint8_t *Schedule)
{
    switch (CipherId) {
    case CIPHER_AES:
        AesEncryptBlock(Block, Block, reinterpret_cast<const AES_SCHEDULE *>(Schedule));
        break;
    case CIPHER_BLOWFISH:
        BlowfishBlock(Block, Schedule, true);
        break;
    case CIPHER_TWOFISH:
        TwofishEncrypt(reinterpret_cast<const TWOFISH_SCHEDULE *>(Schedule), Block, Block);
        break;
#ifndef KORV_PROGRAM_BUILD
    case CIPHER_CAST5:
        Cast5Block(Block, Schedule, CAST_ENCRYPT);
        break;
    case CIPHER_SERPENT:
        SerpentEncrypt(Block, Block, reinterpret_cast<const SERPENT_SCHEDULE *>(Schedule));
        break;
    case CIPHER_TRIPLE_DES:
        TripleDesBlock(Block, Schedule, DES_ENCRYPT);
        break;
    case CIPHER_DES:
        DesBlock(Block, Schedule, DES_ENCRYPT);
        break;
#endif
    default:
        break;
    }
}

#ifndef KORV_PROGRAM_BUILD
// Undoes EncipherBlock for one cipher; a chain must be undone from its last cipher to its first,
// as DecipherLayers does.
void DecipherBlock(uint32_t CipherId, uint8_t *Block, const uint8_t *Schedule)
{
    switch (CipherId) {
    case CIPHER_AES:
        AesDecryptBlock(Block, Block, reinterpret_cast<const AES_SCHEDULE *>(Schedule) + 1);
        break;
    case CIPHER_BLOWFISH:
        BlowfishBlock(Block, Schedule, false);
        break;
    case CIPHER_TWOFISH:
        TwofishDecrypt(reinterpret_cast<const TWOFISH_SCHEDULE *>(Schedule), Block, Block);
        break;
    case CIPHER_CAST5:
        Cast5Block(Block, Schedule, CAST_DECRYPT);
        break;
    case CIPHER_SERPENT:
        SerpentDecrypt(Block, Block, reinterpret_cast<const SERPENT_SCHEDULE *>(Schedule));
        break;
    case CIPHER_TRIPLE_DES:
        TripleDesBlock(Block, Schedule, DES_DECRYPT);
        break;
    case CIPHER_DES:
        DesBlock(Block, Schedule, DES_DECRYPT);
        break;
    default:
        break;
    }
}
#endif
