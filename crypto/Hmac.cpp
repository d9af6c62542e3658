/*
 * Computes HMAC over a hash chosen at compile time: the inner hash covers the inner pad and the
 * data, the outer hash the outer pad and the inner digest. The intermediate values share one
 * HmacWork, which is wiped before returning.
 */
#include "crypto/Hmac.h"

#include "crypto/HmacKey.h"
#include "crypto/Wipe.h"

#include <algorithm>
#include <cstring>

namespace {

// Everything here is derived from the key; it is wiped as one piece.
template <typename Hash>
struct HmacWork {
    typename Hash::Context Context;
    uint8_t KeyBlock[HMAC_BLOCK_SIZE];
    uint8_t Pad[HMAC_BLOCK_SIZE];
    uint8_t Digest[HMAC_OUTPUT_SIZE];
};

// Hash(Pad || Message) into Digest; Digest may be the message.
template <typename Hash>
void HashPadded(HmacWork<Hash> &Work, const uint8_t *Message, size_t MessageLength, uint8_t *Digest)
{
    // Final writes Digest only after Update has consumed the message, which is why the two may be
    // the same buffer.
    Hash::Init(&Work.Context);
    Hash::Update(&Work.Context, Work.Pad, HMAC_BLOCK_SIZE);
    Hash::Update(&Work.Context, Message, MessageLength);
    Hash::Final(Digest, &Work.Context);
}

template <typename Hash>
void ComputeHmac(const uint8_t *Key, size_t KeyLength, const uint8_t *Data, size_t DataLength,
                 uint8_t *Out, size_t OutLength)
{
    HmacWork<Hash> work;
    // The context is used here only for a key over 64 bytes; HashPadded initializes it again.
    LoadHmacKeyBlock<Hash>(Key, KeyLength, work.KeyBlock, work.Context);
    XorHmacPad(work.KeyBlock, HMAC_INNER_PAD_BYTE, work.Pad);
    HashPadded(work, Data, DataLength, work.Digest);
    XorHmacPad(work.KeyBlock, HMAC_OUTER_PAD_BYTE, work.Pad);
    HashPadded(work, work.Digest, HMAC_OUTPUT_SIZE, work.Digest);
    // Asking for 32 bytes still yields 20; the rest of Out is not touched.
    CopyBytes(work.Digest, Out, std::min<size_t>(OutLength, HMAC_OUTPUT_SIZE));
    WipeMemory(&work, sizeof work);
}

} // namespace

void CopyBytes(const uint8_t *Source, uint8_t *Destination, size_t Length)
{
    // memcpy requires valid pointers even for zero bytes, so the check lets an empty key come with
    // a null pointer.
    if (Length != 0)
        std::memcpy(Destination, Source, Length);
}

void HmacSha1(const uint8_t *Key, size_t KeyLength, const uint8_t *Data, size_t DataLength,
              uint8_t *Out, size_t OutLength)
{
    ComputeHmac<Sha1Hash>(Key, KeyLength, Data, DataLength, Out, OutLength);
}

#ifndef KORV_PROGRAM_BUILD
void HmacRipemd160(const uint8_t *Key, size_t KeyLength, const uint8_t *Data, size_t DataLength,
                   uint8_t *Out, size_t OutLength)
{
    ComputeHmac<Ripemd160Hash>(Key, KeyLength, Data, DataLength, Out, OutLength);
}
#endif
