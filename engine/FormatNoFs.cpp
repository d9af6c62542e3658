/*
 * Fills a volume's data area without creating a file system: it seeks to the first sector, hands
 * one DATA_AREA_FILL to FillDataArea and posts the end only on full success.
 */
#include "engine/CreationMessages.h"
#include "engine/DataAreaFill.h"
#include "engine/VolumeCreation.h"

#include "crypto/ProgramWriter.h"

#include <windows.h>

#include <vector>

#define SECTOR_BYTES 512
#define FIRST_FILL_POSITION 3

BOOL FormatNoFs(uint64_t FirstSector, uint64_t SectorCount, HANDLE Target, PCRYPTO_CONTEXT Context, int FillMode)
{
    LARGE_INTEGER Offset;
    Offset.QuadPart = static_cast<LONGLONG>(FirstSector * SECTOR_BYTES);
    // Sequential writes follow, so the position must be right beforehand.
    if (!SetFilePointerEx(Target, Offset, nullptr, FILE_BEGIN)) {
        ShowCreationText(FALSE, "INTERNAL:FormatNofs file seek failed");
        return FALSE;
    }
    PostCreationMessage(WM_VOLCREATE_PROGRESS, FIRST_FILL_POSITION);

    std::vector<uint8_t> WriteBuffer(SECTOR_WRITE_BUFFER_SIZE);
    DATA_AREA_FILL Fill{Target, Context, WriteBuffer.data(), 0, FirstSector, SectorCount, FillMode,
                        FIRST_FILL_POSITION + 1, 0};
    const int Outcome = FillDataArea(&Fill);
    // The FALSE differs from the FAT formatter's TRUE, which forces its message to be shown.
    if (Outcome == FILL_LAST_WRITE_FAILED)
        ShowCreationMessage(FALSE, IDS_DEVICE_WRITE_FAILED, "FormatNoFs", 1);
    if (Outcome != FILL_DONE)
        return FALSE;
    PostFillFinished(&Fill);
    return TRUE;
}
