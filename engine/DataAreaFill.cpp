#include "engine/DataAreaFill.h"
#include "engine/CreationMessages.h"
#include "engine/CreationPause.h"
#include "engine/Globals.h"

#include "crypto/Cipher.h"
#include "crypto/ProgramWriter.h"
#include "crypto/Wipe.h"

#include <windows.h>

#include <cstring>

#define SECTOR_BYTES 512
#define SECTORS_PER_WRITE (SECTOR_WRITE_BUFFER_SIZE / SECTOR_BYTES)
#define PROGRESS_STEPS 30
#define SIMULATED_FIRST_COUNTDOWN 29
#define LAST_POSITION 37
#define SIMULATED_STEP_MS 200
#define LAST_FILL_POSITION 36
#define THROWAWAY_KEY_SIZE 256
// A full fill encrypts this many sectors at a time: the processor's AES encrypts eight sectors
// side by side.
#define FILL_GROUP_SECTORS 8

BOOL WriteCreationBytes(HANDLE Target, const uint8_t *Bytes, uint32_t Length)
{
    if (!CreationMayWrite())
        return FALSE;
    UINT Written = _lwrite(static_cast<HFILE>(reinterpret_cast<INT_PTR>(Target)), reinterpret_cast<LPCSTR>(Bytes),
                           Length);
    return Written == Length;
}

BOOL WriteCreationSectors(DATA_AREA_FILL *Fill, const uint8_t *Sectors, uint32_t Count)
{
    if (!CreationMayWrite())
        return FALSE;
    return WriteEncryptedSectors(Fill->Target, Sectors, Count, Fill->WriteBuffer, &Fill->FillCount,
                                 &Fill->SectorNumber, Fill->Context);
}

BOOL WriteCreationSector(DATA_AREA_FILL *Fill, const uint8_t *Sector)
{
    return WriteCreationSectors(Fill, Sector, 1);
}

static uint64_t ProgressStep(const DATA_AREA_FILL *Fill)
{
    const uint64_t Step = Fill->SectorCount / PROGRESS_STEPS;
    return Step > 0 ? Step : 1;
}

static void PostPosition(DATA_AREA_FILL *Fill)
{
    PostCreationMessage(WM_VOLCREATE_PROGRESS, static_cast<WPARAM>(Fill->Position));
    if (Fill->Position < LAST_FILL_POSITION)
        Fill->Position++;
}

static void PostSpeed(uint64_t SectorsDone, uint64_t SectorsLeft, DWORD Start)
{
    const DWORD Elapsed = (GetTickCount() - Start) / 1000;
    if (Elapsed == 0)
        return;
    const uint64_t Speed = SectorsDone * SECTOR_BYTES / 1024 / Elapsed;
    const uint64_t TimeLeft = SectorsLeft * SECTOR_BYTES / 1024 / (Speed + 1);
    PostCreationMessage(WM_VOLCREATE_SPEED, static_cast<WPARAM>(Speed));
    PostCreationMessage(WM_VOLCREATE_TIMELEFT, static_cast<WPARAM>(TimeLeft));
}

// A device keeps what it holds: only the progress runs, so the user sees the creation move.
static int SimulateFill(DATA_AREA_FILL *Fill)
{
    const uint64_t Step = Fill->SectorCount / PROGRESS_STEPS;
    for (int SecondsLeft = SIMULATED_FIRST_COUNTDOWN; Fill->Position < LAST_POSITION; SecondsLeft--) {
        if (!CreationMayWrite())
            return FILL_SECTOR_WRITE_FAILED;
        Sleep(SIMULATED_STEP_MS);
        PostCreationMessage(WM_VOLCREATE_PROGRESS, static_cast<WPARAM>(Fill->Position));
        Fill->Position++;
        PostCreationMessage(WM_VOLCREATE_SPEED, static_cast<WPARAM>(Step * 2560 / 1024));
        // Truncated toward zero: the last steps count down to 0, never below.
        PostCreationMessage(WM_VOLCREATE_TIMELEFT, static_cast<WPARAM>(SecondsLeft / 5));
    }
    return FILL_DONE;
}

// The data keys give way to a key nobody keeps, so the fill is indistinguishable from data and
// reveals nothing of the keys.
static BOOL LoadThrowawayKey(PCRYPTO_CONTEXT Context, uint8_t *Sector)
{
    uint8_t Key[THROWAWAY_KEY_SIZE];
    VirtualLock(Key, sizeof(Key));
    BOOL Ok = GenerateRandomBytes(Key, sizeof(Key)) && GenerateRandomBytes(Context->IvSeed, sizeof(Context->IvSeed)) &&
              GenerateRandomBytes(Sector, SECTOR_BYTES / 2) &&
              GenerateRandomBytes(Sector + SECTOR_BYTES / 2, SECTOR_BYTES / 2);
    if (Ok)
        InitChainKeys(Context->ChainId, Key, Context->KeySchedules);
    WipeMemory(Key, sizeof(Key));
    VirtualUnlock(Key, sizeof(Key));
    return Ok;
}

// Each group of sectors written is the encryption of the group before, so no two sectors
// repeat. The first group is one random sector eight times over: each sector's own IV sets the
// copies apart.
static void TakeLastWritten(const DATA_AREA_FILL *Fill, uint8_t *Group, uint32_t Count)
{
    const uint32_t End = Fill->FillCount > 0 ? Fill->FillCount : SECTOR_WRITE_BUFFER_SIZE;
    memcpy(Group, Fill->WriteBuffer + End - Count * SECTOR_BYTES, Count * SECTOR_BYTES);
}

// A group ends where the write buffer does, so the group written is still whole in it.
static uint32_t GroupSize(const DATA_AREA_FILL *Fill, uint64_t SectorsLeft)
{
    uint32_t Count = (SECTOR_WRITE_BUFFER_SIZE - Fill->FillCount) / SECTOR_BYTES;
    if (Count > FILL_GROUP_SECTORS)
        Count = FILL_GROUP_SECTORS;
    return SectorsLeft < Count ? static_cast<uint32_t>(SectorsLeft) : Count;
}

static void RepeatFirstSector(uint8_t *Group)
{
    for (uint32_t i = 1; i < FILL_GROUP_SECTORS; i++)
        memcpy(Group + i * SECTOR_BYTES, Group, SECTOR_BYTES);
}

static int FillRandom(DATA_AREA_FILL *Fill)
{
    uint8_t Group[FILL_GROUP_SECTORS * SECTOR_BYTES];
    if (!LoadThrowawayKey(Fill->Context, Group))
        return FILL_NO_RANDOM;
    RepeatFirstSector(Group);
    const uint64_t Step = ProgressStep(Fill);
    const DWORD Start = GetTickCount();
    uint64_t NextPost = 0;
    for (uint64_t Done = 0; Done < Fill->SectorCount;) {
        const uint32_t Count = GroupSize(Fill, Fill->SectorCount - Done);
        // The same positions as sector by sector: one at every step the group covers.
        for (; NextPost < Done + Count; NextPost += Step) {
            PostPosition(Fill);
            PostSpeed(NextPost, Fill->SectorCount - NextPost, Start);
        }
        if (!WriteCreationSectors(Fill, Group, Count))
            return FILL_SECTOR_WRITE_FAILED;
        TakeLastWritten(Fill, Group, Count);
        Done += Count;
        Fill->SectorsDone = Done;
    }
    PostCreationMessage(WM_VOLCREATE_TIMELEFT, 0);
    if (Fill->FillCount > 0 && !WriteCreationBytes(Fill->Target, Fill->WriteBuffer, Fill->FillCount))
        return FILL_LAST_WRITE_FAILED;
    Fill->FillCount = 0;
    return FILL_DONE;
}

// A container reaches its full size with plain zeros; nothing of them is encrypted.
static int FillZeros(DATA_AREA_FILL *Fill)
{
    memset(Fill->WriteBuffer, 0, SECTOR_WRITE_BUFFER_SIZE);
    const uint64_t Step = ProgressStep(Fill);
    const uint64_t Chunks = Fill->SectorCount / SECTORS_PER_WRITE;
    const DWORD Start = GetTickCount();
    uint64_t SinceStep = 0;
    for (uint64_t Chunk = 0; Chunk < Chunks; Chunk++) {
        if (!WriteCreationBytes(Fill->Target, Fill->WriteBuffer, SECTOR_WRITE_BUFFER_SIZE))
            return FILL_SECTOR_WRITE_FAILED;
        Fill->SectorsDone += SECTORS_PER_WRITE;
        SinceStep += SECTORS_PER_WRITE;
        if (SinceStep >= Step) {
            SinceStep = 0;
            PostPosition(Fill);
            PostSpeed(Fill->SectorsDone, Fill->SectorCount - Fill->SectorsDone, Start);
        }
    }
    PostCreationMessage(WM_VOLCREATE_TIMELEFT, 0);
    const uint64_t Rest = Fill->SectorCount - Chunks * SECTORS_PER_WRITE;
    if (Rest > 0 && !WriteCreationBytes(Fill->Target, Fill->WriteBuffer, static_cast<uint32_t>(Rest * SECTOR_BYTES)))
        return FILL_LAST_WRITE_FAILED;
    Fill->SectorsDone = Fill->SectorCount;
    return FILL_DONE;
}

int FillDataArea(DATA_AREA_FILL *Fill)
{
    switch (Fill->FillMode) {
    case FILL_MODE_NONE:
        return SimulateFill(Fill);
    case FILL_MODE_ZEROS:
        return FillZeros(Fill);
    default:
        return FillRandom(Fill);
    }
}

void PostFillFinished(const DATA_AREA_FILL *Fill)
{
    if (Fill->Position < LAST_POSITION)
        PostCreationMessage(WM_VOLCREATE_PROGRESS, static_cast<WPARAM>(Fill->Position));
    PostCreationMessage(WM_VOLCREATE_PROGRESS, LAST_POSITION);
}
