// One saved volume as VolStore.bin keeps it: 512 bytes, little-endian, no file header.
#pragma once

#include <windef.h>

#include <cstddef>

#define VOLSTORE_MAGIC 0x8766F9ACu
#define VOLSTORE_RECORD_SIZE 512
#define VOLSTORE_FLAG_IN_USE 0x01
#define VOLSTORE_FLAG_IDENTITY 0x08
#define VOLSTORE_LABEL_BYTES 64
#define VOLSTORE_PATH_BYTES 256
// The first 180 bytes of the volume's sector 0: the header's salt and the start of its encrypted
// part, as stored, which tells one volume from another without its password.
#define VOLSTORE_IDENTITY_BYTES 180
#define VOLSTORE_IDENTITY_WORDS (VOLSTORE_IDENTITY_BYTES / 4)

#pragma pack(push, 1)
struct VolumeStoreRecord {
    DWORD Magic;
    BYTE Flags;
    BYTE Reserved[3];
    DWORD Value;
    char Label[VOLSTORE_LABEL_BYTES];
    char Path[VOLSTORE_PATH_BYTES];
    BYTE Identity[VOLSTORE_IDENTITY_BYTES];
};
#pragma pack(pop)

static_assert(sizeof(VolumeStoreRecord) == VOLSTORE_RECORD_SIZE);
static_assert(offsetof(VolumeStoreRecord, Flags) == 4);
static_assert(offsetof(VolumeStoreRecord, Value) == 8);
static_assert(offsetof(VolumeStoreRecord, Label) == 12);
static_assert(offsetof(VolumeStoreRecord, Path) == 76);
static_assert(offsetof(VolumeStoreRecord, Identity) == 332);
