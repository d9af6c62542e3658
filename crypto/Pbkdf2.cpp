#include "crypto/Hmac.h"

#include "crypto/HmacKey.h"
#include "crypto/Wipe.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t StateWords = HMAC_OUTPUT_SIZE / 4;
constexpr size_t LengthOffset = HMAC_BLOCK_SIZE - 8;
// Every hash after the first of a block is over one pad block and one 20-byte digest.
constexpr uint64_t IterationMessageBits = (HMAC_BLOCK_SIZE + HMAC_OUTPUT_SIZE) * 8;

// Everything here is derived from the password; it is wiped as one piece.
template <typename Hash>
struct Pbkdf2Work {
    typename Hash::Context InnerStart; // the hash after the inner pad block
    typename Hash::Context OuterStart; // the hash after the outer pad block
    typename Hash::Context Context;
    uint8_t KeyBlock[HMAC_BLOCK_SIZE];
    uint8_t Pad[HMAC_BLOCK_SIZE];
    uint8_t Message[HMAC_BLOCK_SIZE]; // the last digest, padded as the final block of a hash
    uint32_t State[StateWords];
    uint32_t Sum[StateWords];
    uint8_t Output[HMAC_OUTPUT_SIZE];
};

template <typename Hash>
void StartPaddedHash(Pbkdf2Work<Hash> &Work, uint8_t PadByte, typename Hash::Context &Start)
{
    XorHmacPad(Work.KeyBlock, PadByte, Work.Pad);
    Hash::Init(&Start);
    Hash::Update(&Start, Work.Pad, HMAC_BLOCK_SIZE);
}

// The pad blocks are hashed once per password, and the padding of the iterated digests is
// written once, so that an iteration costs two compressions and nothing more.
template <typename Hash>
void PrepareKey(Pbkdf2Work<Hash> &Work, const uint8_t *Password, size_t PasswordLength)
{
    LoadHmacKeyBlock<Hash>(Password, PasswordLength, Work.KeyBlock, Work.Context);
    StartPaddedHash(Work, HMAC_INNER_PAD_BYTE, Work.InnerStart);
    StartPaddedHash(Work, HMAC_OUTER_PAD_BYTE, Work.OuterStart);
    std::memset(Work.Message, 0, HMAC_BLOCK_SIZE);
    Work.Message[HMAC_OUTPUT_SIZE] = 0x80;
    Hash::StoreLength(Work.Message + LengthOffset, IterationMessageBits);
}

// U1 = PRF(P, S || INT(i)), left in Message and in Sum.
template <typename Hash>
void ComputeFirstDigest(Pbkdf2Work<Hash> &Work, const uint8_t *Salt, size_t SaltLength,
                        uint32_t BlockIndex)
{
    uint8_t index[4] = {uint8_t(BlockIndex >> 24), uint8_t(BlockIndex >> 16),
                        uint8_t(BlockIndex >> 8), uint8_t(BlockIndex)};
    Work.Context = Work.InnerStart;
    Hash::Update(&Work.Context, Salt, SaltLength);
    Hash::Update(&Work.Context, index, sizeof index);
    Hash::Final(Work.Message, &Work.Context);
    Work.Context = Work.OuterStart;
    Hash::Update(&Work.Context, Work.Message, HMAC_OUTPUT_SIZE);
    Hash::Final(Work.Message, &Work.Context);
    for (size_t i = 0; i < StateWords; ++i)
        Work.Sum[i] = Hash::LoadWord(Work.Message + 4 * i);
}

template <typename Hash>
void FinishPaddedHash(Pbkdf2Work<Hash> &Work, const typename Hash::Context &Start)
{
    std::memcpy(Work.State, Start.State, sizeof Work.State);
    Hash::Transform(Work.State, Work.Message);
    for (size_t i = 0; i < StateWords; ++i)
        Hash::StoreWord(Work.Message + 4 * i, Work.State[i]);
}

// Uj = PRF(P, Uj-1), folded into Sum.
template <typename Hash>
void ComputeNextDigest(Pbkdf2Work<Hash> &Work)
{
    FinishPaddedHash(Work, Work.InnerStart);
    FinishPaddedHash(Work, Work.OuterStart);
    for (size_t i = 0; i < StateWords; ++i)
        Work.Sum[i] ^= Work.State[i];
}

template <typename Hash>
void ComputeOutputBlock(Pbkdf2Work<Hash> &Work, const uint8_t *Salt, size_t SaltLength,
                        uint32_t Iterations, uint32_t BlockIndex)
{
    ComputeFirstDigest(Work, Salt, SaltLength, BlockIndex);
    for (uint32_t j = 1; j < Iterations; ++j)
        ComputeNextDigest(Work);
    for (size_t i = 0; i < StateWords; ++i)
        Hash::StoreWord(Work.Output + 4 * i, Work.Sum[i]);
}

template <typename Hash>
void DeriveKey(const uint8_t *Password, size_t PasswordLength, const uint8_t *Salt,
               size_t SaltLength, uint32_t Iterations, uint8_t *Out, size_t OutLength)
{
    Pbkdf2Work<Hash> work;
    PrepareKey(work, Password, PasswordLength);
    uint32_t blockIndex = 1;
    for (size_t done = 0; done < OutLength; done += HMAC_OUTPUT_SIZE, ++blockIndex) {
        ComputeOutputBlock(work, Salt, SaltLength, Iterations, blockIndex);
        CopyBytes(work.Output, Out + done, std::min<size_t>(OutLength - done, HMAC_OUTPUT_SIZE));
    }
    WipeMemory(&work, sizeof work);
}

} // namespace

void Pbkdf2HmacSha1(const uint8_t *Password, size_t PasswordLength, const uint8_t *Salt,
                    size_t SaltLength, uint32_t Iterations, uint8_t *Out, size_t OutLength)
{
    DeriveKey<Sha1Hash>(Password, PasswordLength, Salt, SaltLength, Iterations, Out, OutLength);
}

#ifndef KORV_PROGRAM_BUILD
void Pbkdf2HmacRipemd160(const uint8_t *Password, size_t PasswordLength, const uint8_t *Salt,
                         size_t SaltLength, uint32_t Iterations, uint8_t *Out, size_t OutLength)
{
    DeriveKey<Ripemd160Hash>(Password, PasswordLength, Salt, SaltLength, Iterations, Out,
                             OutLength);
}
#endif
