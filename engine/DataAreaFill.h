// The data area of a new volume, filled by one of the three fill modes, with the progress,
// speed and time-left messages of the creation page.
#pragma once

#include "crypto/CryptoContext.h"

#include <windef.h>

#include <cstdint>

#define FILL_MODE_NONE -1
#define FILL_MODE_ZEROS 0
#define FILL_MODE_RANDOM 1

#define FILL_DONE 0
#define FILL_SECTOR_WRITE_FAILED 1 // a write of a full buffer, or a stop by the cancel
#define FILL_LAST_WRITE_FAILED 2   // the write of the rest behind the last full buffer
#define FILL_NO_RANDOM 3

struct DATA_AREA_FILL {
    HANDLE Target;
    PCRYPTO_CONTEXT Context;
    uint8_t *WriteBuffer; // 64 KiB
    uint32_t FillCount;   // bytes of WriteBuffer waiting, 0 on entry
    uint64_t SectorNumber;
    uint64_t SectorCount;
    int FillMode;
    int Position; // the next progress position
    uint64_t SectorsDone;
};

// One of FILL_*; posts positions from Fill->Position up to at most 36 on the way.
int FillDataArea(DATA_AREA_FILL *Fill);
// After a fill that ended FILL_DONE: the position it reached, where short of the last, then the
// last position.
void PostFillFinished(const DATA_AREA_FILL *Fill);

// Writes Length bytes at the target's position unless the creation was cancelled; TRUE only
// when every byte went.
BOOL WriteCreationBytes(HANDLE Target, const uint8_t *Bytes, uint32_t Length);
// WriteEncryptedSector and WriteEncryptedSectors, stopped by the cancel like every other write
// of the creation.
BOOL WriteCreationSector(DATA_AREA_FILL *Fill, const uint8_t *Sector);
BOOL WriteCreationSectors(DATA_AREA_FILL *Fill, const uint8_t *Sectors, uint32_t Count);
