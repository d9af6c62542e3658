// The ciphers the library knows and the chains that combine them into a volume cipher.
// The driver's build and the program's build number them differently.
#pragma once

#include <cstdint>

#ifdef KORV_PROGRAM_BUILD

// Ids differ between the builds: 2 is Twofish here and Blowfish in the other numbering, so a bare
// number must not pass from one to the other.
#define APP_CIPHER_AES 1
#define APP_CIPHER_TWOFISH 2
#define APP_CIPHER_BLOWFISH 3

#define CIPHER_AES APP_CIPHER_AES
#define CIPHER_TWOFISH APP_CIPHER_TWOFISH
#define CIPHER_BLOWFISH APP_CIPHER_BLOWFISH

// Blowfish has the longest key of this build's single-cipher chains, 56 bytes.
#define MAX_CHAIN_KEY_SIZE 56
#define MAX_CHAIN_SCHEDULE_SIZE 4288

#else

#define CIPHER_AES 1
#define CIPHER_BLOWFISH 2
#define CIPHER_CAST5 3
#define CIPHER_SERPENT 4
#define CIPHER_TRIPLE_DES 5
#define CIPHER_TWOFISH 6
#define CIPHER_DES 7

#define CHAIN_MODE_CBC 1
#define CHAIN_MODE_OUTER_CBC 2
#define CHAIN_MODE_INNER_CBC 3

// The longest chain key belongs to Serpent, Blowfish and AES together: 32 + 56 + 32 = 120 bytes.
#define MAX_CHAIN_KEY_SIZE 120
// Sizes KeySchedules in CryptoContext, so it must cover the largest chain. Serpent, Blowfish and
// AES take at most 560 + 4168 + 488 = 5216 bytes.
#define MAX_CHAIN_SCHEDULE_SIZE 5336

#endif

// Also bounds the arrays in CipherLayers, which are filled without a check of their own; a longer
// chain needs this raised first.
#define MAX_CHAIN_CIPHERS 3

struct CipherDescriptor {
    uint32_t CipherId; // 0 ends the table
    const char *Name;
    uint32_t BlockSize;
    uint32_t KeySize;
    uint32_t ScheduleSize;
};

struct CipherChain {
    // The extra element leaves room for the ending 0 even after three ciphers.
    uint32_t CipherIds[MAX_CHAIN_CIPHERS + 1]; // in encryption order, then 0
#ifndef KORV_PROGRAM_BUILD
    uint32_t Mode;
#endif
};

extern const CipherDescriptor CipherTable[];
extern const CipherChain ChainTable[];

const CipherDescriptor *GetCipherDescriptor(uint32_t CipherId);
uint32_t GetCipherBlockSize(uint32_t CipherId);
uint32_t GetCipherKeySize(uint32_t CipherId);
uint32_t GetCipherScheduleSize(uint32_t CipherId);

int GetFirstChain();
int GetNextChain(int ChainId);
uint32_t GetFirstChainCipher(int ChainId);
uint32_t GetLastChainCipher(int ChainId);
// Loops over a chain run until this returns 0.
uint32_t GetNextChainCipher(int ChainId, uint32_t CipherId);
uint32_t GetPrevChainCipher(int ChainId, uint32_t CipherId);
uint32_t GetChainKeySize(int ChainId);
uint32_t GetChainScheduleSize(int ChainId);
uint32_t GetMaxChainKeySize();
#ifndef KORV_PROGRAM_BUILD
uint32_t GetChainMode(int ChainId);
#endif
