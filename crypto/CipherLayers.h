// The ciphers one CBC pass runs each block through, with their schedules.
#pragma once

#include "crypto/CipherTable.h"

#include <cstdint>

struct CipherLayers {
    uint32_t Count;
    uint32_t BlockSize;
    uint32_t Ids[MAX_CHAIN_CIPHERS];
    const uint8_t *Schedules[MAX_CHAIN_CIPHERS];
};

// A chain id takes every cipher of the chain, schedules back to back from Schedule; chain id 0
// takes CipherId alone with Schedule as its schedule.
inline void CollectCipherLayers(const uint8_t *Schedule, int ChainId, uint32_t CipherId, CipherLayers *Layers)
{
    Layers->Count = 0;
    if (ChainId == 0) {
        if (GetCipherDescriptor(CipherId) != nullptr) {
            Layers->Ids[0] = CipherId;
            Layers->Schedules[0] = Schedule;
            Layers->Count = 1;
        }
    } else {
        for (uint32_t Cipher = GetFirstChainCipher(ChainId); Cipher != 0; Cipher = GetNextChainCipher(ChainId, Cipher)) {
            Layers->Ids[Layers->Count] = Cipher;
            Layers->Schedules[Layers->Count] = Schedule;
            Layers->Count++;
            Schedule += GetCipherScheduleSize(Cipher);
        }
    }
    Layers->BlockSize = Layers->Count ? GetCipherBlockSize(Layers->Ids[0]) : 0;
}
