/*
 * Walks the fixed table of cipher chains: callers step from chain to chain, and from cipher to
 * cipher inside one, with 0 marking the end of either walk. The cipher lookups go through
 * ChainCiphers, which turns an unknown chain id into an empty list, so walks and size sums over it
 * end at once. The key and schedule sizes are sums over that same walk.
 */
#include "crypto/CipherTable.h"

// Chains are the rows after row 0 up to the all-zero row that ends the table.
static int CountChains()
{
    int Count = 0;
    while (ChainTable[Count + 1].CipherIds[0] != 0)
        Count++;
    return Count;
}

// Counted once at start-up; code that runs in an earlier static initialiser may still read 0 and
// find no chains.
static const int ChainCount = CountChains();

static const uint32_t *ChainCiphers(int ChainId)
{
    static const uint32_t NoCiphers[MAX_CHAIN_CIPHERS + 1] = {0, 0, 0, 0};
    if (ChainId <= 0 || ChainId > ChainCount)
        return NoCiphers;
    return ChainTable[ChainId].CipherIds;
}

int GetFirstChain()
{
    return 1;
}

int GetNextChain(int ChainId)
{
    int Next = ChainId + 1;
    return ChainCiphers(Next)[0] != 0 ? Next : 0;
}

uint32_t GetFirstChainCipher(int ChainId)
{
    return ChainCiphers(ChainId)[0];
}

uint32_t GetLastChainCipher(int ChainId)
{
    const uint32_t *Ciphers = ChainCiphers(ChainId);
    uint32_t Last = 0;
    for (int i = 0; i < MAX_CHAIN_CIPHERS && Ciphers[i] != 0; i++)
        Last = Ciphers[i];
    return Last;
}

// The position is found by id, so ids must not repeat within a chain: with A, B, A the step after
// the second A would give B again and the walk would not end.
uint32_t GetNextChainCipher(int ChainId, uint32_t CipherId)
{
    const uint32_t *Ciphers = ChainCiphers(ChainId);
    for (int i = 0; i < MAX_CHAIN_CIPHERS && Ciphers[i] != 0; i++) {
        if (Ciphers[i] == CipherId)
            return Ciphers[i + 1];
    }
    return 0;
}

uint32_t GetPrevChainCipher(int ChainId, uint32_t CipherId)
{
    const uint32_t *Ciphers = ChainCiphers(ChainId);
    for (int i = 0; i < MAX_CHAIN_CIPHERS && Ciphers[i] != 0; i++) {
        if (Ciphers[i] == CipherId)
            return i > 0 ? Ciphers[i - 1] : 0;
    }
    return 0;
}

uint32_t GetChainKeySize(int ChainId)
{
    uint32_t Size = 0;
    for (uint32_t Cipher = GetFirstChainCipher(ChainId); Cipher != 0; Cipher = GetNextChainCipher(ChainId, Cipher))
        Size += GetCipherKeySize(Cipher);
    return Size;
}

uint32_t GetChainScheduleSize(int ChainId)
{
    uint32_t Size = 0;
    for (uint32_t Cipher = GetFirstChainCipher(ChainId); Cipher != 0; Cipher = GetNextChainCipher(ChainId, Cipher))
        Size += GetCipherScheduleSize(Cipher);
    return Size;
}

uint32_t GetMaxChainKeySize()
{
    uint32_t Largest = 0;
    for (int Chain = GetFirstChain(); Chain != 0; Chain = GetNextChain(Chain)) {
        if (GetChainKeySize(Chain) > Largest)
            Largest = GetChainKeySize(Chain);
    }
    return Largest;
}

#ifndef KORV_PROGRAM_BUILD
uint32_t GetChainMode(int ChainId)
{
    return (ChainId > 0 && ChainId <= ChainCount) ? ChainTable[ChainId].Mode : 0;
}
#endif
