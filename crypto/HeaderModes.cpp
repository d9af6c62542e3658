/*
 * Runs the header's encrypted area through a chain, either in one CBC pass over all ciphers or in
 * one full pass per cipher. Decryption mirrors this, taking the ciphers from last to first.
 */
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"

static bool PassesWholeChain(int ChainId)
{
#ifdef KORV_PROGRAM_BUILD
    (void)ChainId;
    // With one cipher per chain, the pass per cipher already is the whole chain.
    return false;
#else
    return GetChainMode(ChainId) == CHAIN_MODE_OUTER_CBC;
#endif
}

// Every cipher gets the same IV and whitening; an 8-byte cipher uses the first two IV words.
void EncryptHeaderBuffer(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedules, const uint32_t *Iv,
                         const uint32_t *Whitening, int ChainId)
{
    if (PassesWholeChain(ChainId)) {
        EncryptBufferCbc(Buffer, Length, Schedules, Iv, Whitening, ChainId, 0);
        return;
    }
    for (uint32_t Cipher = GetFirstChainCipher(ChainId); Cipher != 0; Cipher = GetNextChainCipher(ChainId, Cipher)) {
        // Chain id 0 makes the pass use Cipher alone, with Schedules pointing at that cipher's own
        // schedule.
        EncryptBufferCbc(Buffer, Length, Schedules, Iv, Whitening, 0, Cipher);
        Schedules += GetCipherScheduleSize(Cipher);
    }
}

#ifndef KORV_PROGRAM_BUILD
void DecryptHeaderBuffer(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedules, const uint32_t *Iv,
                         const uint32_t *Whitening, int ChainId)
{
    if (PassesWholeChain(ChainId)) {
        DecryptBufferCbc(Buffer, Length, Schedules, Iv, Whitening, ChainId, 0);
        return;
    }
    // Starts just past the last schedule and steps back before each use. For Blowfish then AES,
    // 4168 + 488 = 4656, so AES is undone first at offset 4168 and Blowfish next at 0.
    const uint8_t *Schedule = Schedules + GetChainScheduleSize(ChainId);
    for (uint32_t Cipher = GetLastChainCipher(ChainId); Cipher != 0; Cipher = GetPrevChainCipher(ChainId, Cipher)) {
        Schedule -= GetCipherScheduleSize(Cipher);
        DecryptBufferCbc(Buffer, Length, Schedule, Iv, Whitening, 0, Cipher);
    }
}
#endif
