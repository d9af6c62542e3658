// Key setup and single-block transforms, dispatched by cipher id.
#pragma once

#include <cstdint>

void InitCipherKey(uint32_t CipherId, const uint8_t *Key, uint8_t *Schedule);
// Builds the schedules of every cipher of the chain back to back from the chain's key bytes.
void InitChainKeys(int ChainId, const uint8_t *Key, uint8_t *Schedules);

void EncipherBlock(uint32_t CipherId, uint8_t *Block, const uint8_t *Schedule);
#ifndef KORV_PROGRAM_BUILD
void DecipherBlock(uint32_t CipherId, uint8_t *Block, const uint8_t *Schedule);
#endif
