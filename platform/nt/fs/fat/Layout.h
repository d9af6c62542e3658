/*
 * Describes the boot sector, FSInfo sector and directory entries of a FAT volume byte for byte,
 * with the marks and bit masks used to read them. The structures are packed to one byte, so a
 * sector or entry can be copied straight into one, and the assertions stop the build if a field
 * moves. A boot sector is the common parameter block followed by the FAT12/16 or the FAT32 tail.
 * The directory entry types are two views of the same 32 bytes, told apart by their attributes.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace nt::fs::fat {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// The records of a FAT volume as they lie on the disk, little-endian as the machine is.
#pragma pack(push, 1)

struct BiosParameterBlock {
    u8 jump[3];
    char oem_name[8];
    u16 bytes_per_sector;
    u8 sectors_per_cluster;
    u16 reserved_sectors;
    u8 fat_count;
    u16 root_entry_count;
    // Zero when the count does not fit in 16 bits; total_sectors_32 then holds it.
    u16 total_sectors_16;
    u8 media;
    // Zero on FAT32, which keeps the size in fat_size_32 instead.
    u16 fat_size_16;
    u16 sectors_per_track;
    u16 head_count;
    u32 hidden_sectors;
    u32 total_sectors_32;
};
static_assert(sizeof(BiosParameterBlock) == 36);
static_assert(offsetof(BiosParameterBlock, bytes_per_sector) == 11);
static_assert(offsetof(BiosParameterBlock, root_entry_count) == 17);
static_assert(offsetof(BiosParameterBlock, fat_size_16) == 22);
static_assert(offsetof(BiosParameterBlock, total_sectors_32) == 32);

// What follows the parameter block on FAT12 and FAT16.
struct ExtendedBootRecord {
    u8 drive_number;
    u8 reserved;
    u8 boot_signature;
    u32 volume_serial;
    char volume_label[11];
    char file_system_type[8];
};
static_assert(sizeof(ExtendedBootRecord) == 26);

// What follows the parameter block on FAT32, before its own extended boot record.
struct Fat32Fields {
    u32 fat_size_32;
    u16 extended_flags;
    u16 version;
    u32 root_cluster;
    u16 fs_info_sector;
    u16 backup_boot_sector;
    u8 reserved[12];
};
static_assert(sizeof(Fat32Fields) == 28);

struct Fat16BootSector {
    BiosParameterBlock bpb;
    ExtendedBootRecord extended;
};
static_assert(offsetof(Fat16BootSector, extended.volume_serial) == 39);
static_assert(offsetof(Fat16BootSector, extended.volume_label) == 43);

// The 28 bytes of FAT32 fields push the extended record from offset 36 to 64, so the serial number
// moves from 39 to 67. The volume type must be known before either layout is used.
struct Fat32BootSector {
    BiosParameterBlock bpb;
    Fat32Fields fat32;
    ExtendedBootRecord extended;
};
static_assert(offsetof(Fat32BootSector, fat32.root_cluster) == 44);
static_assert(offsetof(Fat32BootSector, fat32.fs_info_sector) == 48);
static_assert(offsetof(Fat32BootSector, extended.volume_serial) == 67);
static_assert(offsetof(Fat32BootSector, extended.volume_label) == 71);

struct FsInfoSector {
    u32 lead_signature;
    u8 reserved1[480];
    u32 structure_signature;
    u32 free_count;
    u32 next_free;
    u8 reserved2[12];
    // Lies at offset 508. Stored little-endian, its expected value puts 0x55 and 0xAA at 510 and
    // 511, the same place as the boot sector's signature.
    u32 trail_signature;
};
static_assert(sizeof(FsInfoSector) == 512);
static_assert(offsetof(FsInfoSector, free_count) == 488);

struct ShortEntry {
    char name[11];
    u8 attributes;
    u8 case_flags; // the lowercase bits of the base and the extension
    u8 creation_tenths;
    u16 creation_time;
    u16 creation_date;
    u16 access_date;
    // The upper half of the cluster number, apart from the lower half at offset 26; a FAT32
    // cluster needs both.
    u16 first_cluster_high;
    u16 write_time;
    u16 write_date;
    u16 first_cluster_low;
    u32 file_size;
};
static_assert(sizeof(ShortEntry) == 32);
static_assert(offsetof(ShortEntry, first_cluster_high) == 20);
static_assert(offsetof(ShortEntry, first_cluster_low) == 26);

// Holds 5 + 6 + 2 = 13 UTF-16 units of a long name. The attributes share offset 11 with
// ShortEntry, so they can be tested before the kind of entry is known. Without packing, name1
// would move from offset 1 to 2.
struct LongEntry {
    u8 order;
    char16_t name1[5];
    u8 attributes;
    u8 type;
    u8 checksum;
    char16_t name2[6];
    u16 first_cluster_low;
    char16_t name3[2];
};
static_assert(sizeof(LongEntry) == 32);
static_assert(offsetof(LongEntry, attributes) == 11);
static_assert(offsetof(LongEntry, checksum) == 13);
static_assert(offsetof(LongEntry, name2) == 14);
static_assert(offsetof(LongEntry, name3) == 28);

#pragma pack(pop)

constexpr std::size_t entry_size = sizeof(ShortEntry);
constexpr std::size_t short_name_length = 11;
constexpr std::size_t short_base_length = 8;
constexpr std::size_t short_extension_length = 3;
constexpr std::size_t long_entry_characters = 13;
// At 13 units an entry this takes up to 20 entries, well within the 63 that long_entry_order_mask
// can number.
constexpr std::size_t max_long_name = 255;

constexpr u8 end_of_directory_mark = 0x00;
constexpr u8 deleted_entry_mark = 0xE5;
constexpr u8 kanji_lead_e5 = 0x05; // a first name byte of 0xE5 is kept as this
constexpr u8 last_long_entry_flag = 0x40;
constexpr u8 long_entry_order_mask = 0x3F;

constexpr u8 attribute_read_only = 0x01;
constexpr u8 attribute_hidden = 0x02;
constexpr u8 attribute_system = 0x04;
constexpr u8 attribute_volume_id = 0x08;
constexpr u8 attribute_directory = 0x10;
constexpr u8 attribute_archive = 0x20;
constexpr u8 attribute_long_name = attribute_read_only | attribute_hidden | attribute_system | attribute_volume_id;
// Compare under this mask, not by testing single bits: a volume label also has the volume bit, but
// only the full combination 0x0F marks a long-name entry.
constexpr u8 attribute_long_name_mask = attribute_long_name | attribute_directory | attribute_archive;
// The directory bit is left out because it states what the entry is; attributes_of adds it back
// when reporting.
constexpr u8 attributes_kept = attribute_read_only | attribute_hidden | attribute_system | attribute_archive;

constexpr u8 case_lower_base = 0x08;
constexpr u8 case_lower_extension = 0x10;

constexpr u16 boot_signature_offset = 510;
constexpr u8 boot_signature_low = 0x55;
constexpr u8 boot_signature_high = 0xAA;
constexpr u8 extended_boot_signature = 0x29;
constexpr u8 extended_boot_signature_old = 0x28;

constexpr u32 fs_info_lead_signature = 0x41615252;
constexpr u32 fs_info_structure_signature = 0x61417272;
constexpr u32 fs_info_trail_signature = 0xAA550000;
constexpr u32 fs_info_unknown = 0xFFFFFFFF;

// Entries 0 and 1 of the FAT belong to no cluster, so valid numbers run from 2 to cluster_count +
// 1.
constexpr u32 first_data_cluster = 2;
constexpr u32 fat32_cluster_mask = 0x0FFFFFFF;

} // namespace nt::fs::fat
