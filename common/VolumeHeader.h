// The 512-byte header at sector 0 of every volume. Bytes 0-63 are plain, 64-511 are
// encrypted with the key derived from the password. Numbers are big-endian on disk.
#pragma once

#include <cstddef>
#include <cstdint>

#define VOLUME_HEADER_SIZE 512
#define VOLUME_SECTOR_SIZE 512
#define HEADER_SALT_SIZE 64
#define HEADER_ENCRYPTED_OFFSET 64
#define HEADER_ENCRYPTED_SIZE (VOLUME_HEADER_SIZE - HEADER_ENCRYPTED_OFFSET)
#define HEADER_KEY_AREA_OFFSET 256
#define HEADER_KEY_AREA_SIZE 256
#define HEADER_IV_SEED_SIZE 32
#define HEADER_KDF_ITERATIONS 2000
#define HEADER_MAX_PASSWORD 64

#define HEADER_MAGIC "KVEL"
#define HEADER_FORMAT_VERSION 0x0200
#define HEADER_MIN_PROGRAM_VERSION 0x0102
// The newest minimum program version this code can open.
#define HEADER_READER_VERSION 0x0102

#pragma pack(push, 1)
struct VolumeHeader {
    uint8_t Salt[HEADER_SALT_SIZE];
    char Magic[4];
    uint8_t FormatVersion[2];
    uint8_t MinProgramVersion[2];
    uint8_t KeyAreaCrc[4];
    uint8_t VolumeCreationTime[8];
    uint8_t HeaderTime[8];
    uint8_t Reserved[164];
    uint8_t KeyArea[HEADER_KEY_AREA_SIZE]; // IV seed, then the chain's data keys, then random
};
#pragma pack(pop)

static_assert(sizeof(VolumeHeader) == VOLUME_HEADER_SIZE);
static_assert(offsetof(VolumeHeader, Magic) == 64);
static_assert(offsetof(VolumeHeader, FormatVersion) == 68);
static_assert(offsetof(VolumeHeader, MinProgramVersion) == 70);
static_assert(offsetof(VolumeHeader, KeyAreaCrc) == 72);
static_assert(offsetof(VolumeHeader, VolumeCreationTime) == 76);
static_assert(offsetof(VolumeHeader, HeaderTime) == 84);
static_assert(offsetof(VolumeHeader, Reserved) == 92);
static_assert(offsetof(VolumeHeader, KeyArea) == HEADER_KEY_AREA_OFFSET);
