// The fixed records of a shell link file, little-endian and packed as they lie in the file.
#pragma once

#include <guiddef.h>

#include <cstddef>

namespace win32::shell {

// Both the size of the header record and the value its first field must hold; decoding refuses a
// file with another one.
constexpr DWORD link_header_size = 0x4C;

// Link flags: which parts follow the header.
constexpr DWORD has_link_target_id_list = 0x00000001;
constexpr DWORD has_link_info = 0x00000002;
constexpr DWORD has_name = 0x00000004;
// Never set by the encoder; the decoder reads this string and drops it.
constexpr DWORD has_relative_path = 0x00000008;
constexpr DWORD has_working_dir = 0x00000010;
constexpr DWORD has_arguments = 0x00000020;
constexpr DWORD has_icon_location = 0x00000040;
// Picks the width of all the counted strings at once: two bytes a character when set, one when
// clear.
constexpr DWORD is_unicode = 0x00000080;

// Link information flags.
constexpr DWORD volume_id_and_local_base_path = 0x00000001;

// Seven DWORDs, against nine in the longer form that adds the UTF-16 offsets.
constexpr DWORD link_info_header_size_ansi = 0x1C;
constexpr DWORD link_info_header_size_unicode = 0x24;
constexpr DWORD volume_id_header_size = 0x10;
constexpr DWORD volume_label_is_unicode = 0x14; // the label offset that says "see the next field"

#pragma pack(push, 1)
// Copied to and from the file as raw bytes, so the order and width of the fields are the format
// itself.
struct ShellLinkHeader {
    DWORD HeaderSize;
    GUID LinkCLSID;
    DWORD LinkFlags;
    DWORD FileAttributes;
    FILETIME CreationTime;
    FILETIME AccessTime;
    FILETIME WriteTime;
    DWORD FileSize;
    INT IconIndex;
    DWORD ShowCommand;
    WORD HotKey;
    WORD Reserved1;
    DWORD Reserved2;
    DWORD Reserved3;
};

// Opens a block of LinkInfoSize bytes, this header included. The offsets count from the start of
// the block, so one of 0x24 points just past the longer header.
struct LinkInfoHeader {
    DWORD LinkInfoSize;
    DWORD LinkInfoHeaderSize;
    DWORD LinkInfoFlags;
    DWORD VolumeIDOffset;
    DWORD LocalBasePathOffset;
    DWORD CommonNetworkRelativeLinkOffset;
    DWORD CommonPathSuffixOffset;
    // Present when the header size is 0x24 or more.
    DWORD LocalBasePathOffsetUnicode;
    DWORD CommonPathSuffixOffsetUnicode;
};

// VolumeLabelOffset counts from the start of this record. VolumeIDSize covers the label too, so it
// is more than the record's own 0x10 bytes.
struct VolumeIdHeader {
    DWORD VolumeIDSize;
    DWORD DriveType;
    DWORD DriveSerialNumber;
    DWORD VolumeLabelOffset;
};
#pragma pack(pop)

// These hold the records to the file's layout at compile time: a field added, widened or moved
// stops the build instead of writing links that cannot be read.
static_assert(sizeof(ShellLinkHeader) == link_header_size);
static_assert(offsetof(ShellLinkHeader, LinkCLSID) == 0x04);
static_assert(offsetof(ShellLinkHeader, LinkFlags) == 0x14);
static_assert(offsetof(ShellLinkHeader, FileAttributes) == 0x18);
static_assert(offsetof(ShellLinkHeader, CreationTime) == 0x1C);
static_assert(offsetof(ShellLinkHeader, AccessTime) == 0x24);
static_assert(offsetof(ShellLinkHeader, WriteTime) == 0x2C);
static_assert(offsetof(ShellLinkHeader, FileSize) == 0x34);
static_assert(offsetof(ShellLinkHeader, IconIndex) == 0x38);
static_assert(offsetof(ShellLinkHeader, ShowCommand) == 0x3C);
static_assert(offsetof(ShellLinkHeader, HotKey) == 0x40);
static_assert(sizeof(LinkInfoHeader) == link_info_header_size_unicode);
static_assert(offsetof(LinkInfoHeader, CommonPathSuffixOffset) == 0x18);
// The UTF-16 offsets begin where the short header ends, so copying only its 0x1C bytes leaves them
// untouched.
static_assert(offsetof(LinkInfoHeader, LocalBasePathOffsetUnicode) == link_info_header_size_ansi);
static_assert(sizeof(VolumeIdHeader) == volume_id_header_size);

} // namespace win32::shell
