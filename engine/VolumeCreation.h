// Creating a new, empty encrypted volume in a container file or on a partition or disk.
#pragma once

#include "crypto/CryptoContext.h"

#include <windef.h>

#include <cstdint>

#define CREATION_FS_FAT 1
#define CREATION_FS_NTFS 5

#define CREATION_HEADER_POSITION 2

// The program chain of a cipher's display name, or 0 for any other text.
int ChainIdOfCipherName(LPCSTR CipherName);

// TRUE when a volume of Size bytes (header included) can be created with FileSystem: at least
// the driver's smallest volume, and, for FAT, room for a file system with a data cluster.
BOOL IsCreatableVolumeSize(uint64_t Size, int FileSystem);

// Fills SectorCount sectors from FirstSector on by FillMode, with the creation's progress.
BOOL FormatNoFs(uint64_t FirstSector, uint64_t SectorCount, HANDLE Target, PCRYPTO_CONTEXT Context, int FillMode);

// The cancel of a creation: the writer stops before its next write and closes its target. 0.
int CloseCreationHandle();
