/*
 * Encrypts sectors into a buffer held by the caller and writes that buffer to the target each time
 * it fills. WriteBuffer, FillCount and SectorNumber carry the state from call to call, so one run
 * of sectors must keep passing the same ones. Sectors that do not fill the buffer stay in it,
 * unwritten, even though the call returns 1.
 */
#include "crypto/Modes.h"
#include "crypto/ProgramWriter.h"

#include <cstring>

static int FlushWriteBuffer(HANDLE Target, uint8_t *WriteBuffer, uint32_t *FillCount)
{
    // The whole buffer is written whatever FillCount says, so this may run only when it is full.
    UINT Written = _lwrite(static_cast<HFILE>(reinterpret_cast<INT_PTR>(Target)),
                           reinterpret_cast<LPCSTR>(WriteBuffer), SECTOR_WRITE_BUFFER_SIZE);
    if (Written != SECTOR_WRITE_BUFFER_SIZE)
        return 0;
    *FillCount = 0;
    return 1;
}

int WriteEncryptedSectors(HANDLE Target, const uint8_t *Sectors, uint32_t Count, uint8_t *WriteBuffer,
                          uint32_t *FillCount, uint64_t *SectorNumber, PCRYPTO_CONTEXT Context)
{
    // A buffer left full by a failed write has no room; never write past its end.
    if (Count > 0 && *FillCount > SECTOR_WRITE_BUFFER_SIZE - SECTOR_SIZE)
        return 0;
    while (Count > 0) {
        // FillCount must be a whole number of sectors: otherwise a nearly full buffer gives Room 0
        // and the loop never ends.
        const uint32_t Room = (SECTOR_WRITE_BUFFER_SIZE - *FillCount) / SECTOR_SIZE;
        const uint32_t Taken = Count < Room ? Count : Room;
        uint8_t *Slot = WriteBuffer + *FillCount;
        // The caller's sectors stay plain: some callers write the same sector more than once.
        memcpy(Slot, Sectors, Taken * SECTOR_SIZE);
        EncryptSectors(Slot, *SectorNumber, Taken, Context->KeySchedules, Context->IvSeed, Context->ChainId);
        *SectorNumber += Taken;
        *FillCount += Taken * SECTOR_SIZE;
        Sectors += Taken * SECTOR_SIZE;
        Count -= Taken;
        if (*FillCount >= SECTOR_WRITE_BUFFER_SIZE && !FlushWriteBuffer(Target, WriteBuffer, FillCount))
            return 0;
    }
    return 1;
}

int WriteEncryptedSector(HANDLE Target, const uint8_t *Sector, uint8_t *WriteBuffer, uint32_t *FillCount,
                         uint64_t *SectorNumber, PCRYPTO_CONTEXT Context)
{
    return WriteEncryptedSectors(Target, Sector, 1, WriteBuffer, FillCount, SectorNumber, Context);
}
