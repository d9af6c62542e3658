#include "crypto/Modes.h"
#include "crypto/ProgramWriter.h"

#include <cstring>

static int FlushWriteBuffer(HANDLE Target, uint8_t *WriteBuffer, uint32_t *FillCount)
{
    UINT Written = _lwrite(static_cast<HFILE>(reinterpret_cast<INT_PTR>(Target)),
                           reinterpret_cast<LPCSTR>(WriteBuffer), SECTOR_WRITE_BUFFER_SIZE);
    if (Written != SECTOR_WRITE_BUFFER_SIZE)
        return 0;
    *FillCount = 0;
    return 1;
}

int WriteEncryptedSector(HANDLE Target, const uint8_t *Sector, uint8_t *WriteBuffer, uint32_t *FillCount,
                         uint64_t *SectorNumber, PCRYPTO_CONTEXT Context)
{
    // A buffer left full by a failed write has no room; never write past its end.
    if (*FillCount > SECTOR_WRITE_BUFFER_SIZE - SECTOR_SIZE)
        return 0;
    const uint64_t Number = (*SectorNumber)++;
    uint8_t *Slot = WriteBuffer + *FillCount;
    // The caller's sector stays plain: some callers write the same sector more than once.
    memcpy(Slot, Sector, SECTOR_SIZE);
    EncryptSectors(Slot, Number, 1, Context->KeySchedules, Context->IvSeed, Context->ChainId);
    *FillCount += SECTOR_SIZE;
    if (*FillCount >= SECTOR_WRITE_BUFFER_SIZE)
        return FlushWriteBuffer(Target, WriteBuffer, FillCount);
    return 1;
}
