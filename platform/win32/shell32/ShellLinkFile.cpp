/*
 * Turns a link's data into the bytes of a .lnk file and back. Encoding settles the flags first,
 * then writes the header, the link information if there is a target path, the strings that are not
 * empty, and a closing zero block. Decoding walks the same order with one Reader handed from part
 * to part, so a part must be consumed in full, even when its content is dropped, for the next to
 * be found. A part that is cut short makes the whole decode give nothing.
 */
#include "win32/shell32/ShellLinkFile.h"

#include "host/common/Utf16.h"
#include "win32/shell32/ShellLinkRecords.h"

#include <shobjidl.h>

#include <cstring>
#include <limits>

namespace win32::shell {
namespace {

// Counted in UTF-16 units, not in the bytes of the kept text: "ä" is two bytes in UTF-8 but one
// unit here.
constexpr size_t max_link_string = std::numeric_limits<WORD>::max();

// The record goes out as its bytes lie in memory, so T must be a packed record or a plain integer.
template <typename T>
void append_record(std::vector<BYTE> &out, const T &record)
{
    // Grown and copied into: GCC 12's optimiser takes an insert into the empty buffer for an
    // overflow and fails the optimised builds.
    std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &record, sizeof(T));
}

void append_ansi(std::vector<BYTE> &out, const std::string &text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void append_utf16(std::vector<BYTE> &out, std::u16string_view text)
{
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
}

// Writes a 16-bit count of UTF-16 units, then the units with no terminator: "ab" gives 02 00 61 00
// 62 00. The text must pass fits_link_string, since the cast would count 65536 units as 0 and a
// reader would take the text for the next part.
void append_counted(std::vector<BYTE> &out, const std::string &text)
{
    std::u16string wide = host::utf16_of(text);
    append_record(out, static_cast<WORD>(wide.size()));
    append_utf16(out, wide);
}

std::vector<BYTE> volume_id(const LinkVolume &volume)
{
    std::vector<BYTE> out;
    // The size covers the header, the label and its NUL: "SYS" gives 16 + 3 + 1 = 20. The label
    // offset, 16, differs from the 0x14 that marks a UTF-16 label.
    VolumeIdHeader header{static_cast<DWORD>(volume_id_header_size + volume.label.size() + 1), volume.drive_type,
                          volume.serial_number, volume_id_header_size};
    append_record(out, header);
    append_ansi(out, volume.label);
    return out;
}

// The local path comes twice, in the ANSI code page and in UTF-16, each with an empty suffix.
std::vector<BYTE> link_info(const LinkTarget &target)
{
    std::vector<BYTE> volume = volume_id(target.volume);
    std::vector<BYTE> body = volume;
    DWORD base = link_info_header_size_unicode;
    LinkInfoHeader header{};
    header.LinkInfoHeaderSize = link_info_header_size_unicode;
    header.LinkInfoFlags = volume_id_and_local_base_path;
    header.VolumeIDOffset = base;
    // Each offset is the header's size plus the body so far, so it must be taken just before its
    // text is appended. With the label "SYS" and the path "C:\a.exe", the path starts at 36 + 20 =
    // 56, its suffix at 65, the UTF-16 path at 66 and its suffix at 84, and the whole takes 86
    // bytes.
    header.LocalBasePathOffset = base + static_cast<DWORD>(body.size());
    append_ansi(body, target.path);
    header.CommonPathSuffixOffset = base + static_cast<DWORD>(body.size());
    append_ansi(body, "");
    header.LocalBasePathOffsetUnicode = base + static_cast<DWORD>(body.size());
    append_utf16(body, host::utf16_of(target.path));
    append_utf16(body, std::u16string(1, u'\0'));
    header.CommonPathSuffixOffsetUnicode = base + static_cast<DWORD>(body.size());
    append_utf16(body, std::u16string(1, u'\0'));
    header.LinkInfoSize = base + static_cast<DWORD>(body.size());
    std::vector<BYTE> out;
    append_record(out, header);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

DWORD flags_of(const ShellLinkData &link)
{
    // Set even for a link without strings, as append_counted writes only UTF-16. An empty field
    // gets neither flag nor bytes, and decoding leaves it empty.
    DWORD flags = is_unicode;
    if (!link.target.path.empty())
        flags |= has_link_info;
    if (!link.description.empty())
        flags |= has_name;
    if (!link.working_directory.empty())
        flags |= has_working_dir;
    if (!link.arguments.empty())
        flags |= has_arguments;
    if (!link.icon_location.empty())
        flags |= has_icon_location;
    return flags;
}

ShellLinkHeader header_of(const ShellLinkData &link, DWORD flags)
{
    // Zeroed first, so the reserved fields go out as zero.
    ShellLinkHeader header{};
    header.HeaderSize = link_header_size;
    header.LinkCLSID = CLSID_ShellLink;
    header.LinkFlags = flags;
    header.FileAttributes = link.target.attributes;
    header.CreationTime = link.target.creation_time;
    header.AccessTime = link.target.access_time;
    header.WriteTime = link.target.write_time;
    header.FileSize = link.target.file_size;
    header.IconIndex = link.icon_index;
    header.ShowCommand = link.show_command;
    header.HotKey = link.hot_key;
    return header;
}

// Reads within one span and never past it.
class Reader {
public:
    explicit Reader(std::span<const BYTE> data) : data_(data) {}

    template <typename T>
    bool read(T &out)
    {
        // position_ never exceeds the size, so the subtraction cannot wrap. A read that does not
        // fit leaves the position where it was.
        if (data_.size() - position_ < sizeof(T))
            return false;
        std::memcpy(&out, data_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return true;
    }
    std::optional<std::span<const BYTE>> take(size_t length)
    {
        if (data_.size() - position_ < length)
            return std::nullopt;
        auto part = data_.subspan(position_, length);
        position_ += length;
        return part;
    }

private:
    std::span<const BYTE> data_;
    size_t position_ = 0;
};

// The text runs from the offset to a NUL that must lie within the block; without one, nothing is
// given.
std::optional<std::string> ansi_at(std::span<const BYTE> block, DWORD offset)
{
    if (offset >= block.size())
        return std::nullopt;
    auto rest = block.subspan(offset);
    const void *end = std::memchr(rest.data(), 0, rest.size());
    if (end == nullptr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(rest.data()), static_cast<const BYTE *>(end) - rest.data());
}

std::optional<std::string> unicode_at(std::span<const BYTE> block, DWORD offset)
{
    std::u16string text;
    // Units are built from single bytes, so an odd offset works too. Both bytes must be inside the
    // block, so a lone last byte ends the search without a text.
    for (size_t at = offset; at + 1 < block.size(); at += 2) {
        char16_t c = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
        if (c == 0)
            return host::utf8_of(text);
        text += c;
    }
    return std::nullopt;
}

std::optional<LinkVolume> decode_volume_id(std::span<const BYTE> info, DWORD offset)
{
    if (offset >= info.size())
        return std::nullopt;
    Reader reader(info.subspan(offset));
    VolumeIdHeader header{};
    if (!reader.read(header) || header.VolumeIDSize < volume_id_header_size || header.VolumeIDSize > info.size() - offset)
        return std::nullopt;
    // Label offsets count from the start of the volume record, not of the link information, so the
    // label is looked up in a span of its own.
    std::span<const BYTE> block = info.subspan(offset, header.VolumeIDSize);
    std::optional<std::string> label;
    if (header.VolumeLabelOffset == volume_label_is_unicode) {
        // The real offset is in the four bytes after the header, where the reader now stands.
        DWORD unicode_offset = 0;
        if (reader.read(unicode_offset))
            label = unicode_at(block, unicode_offset);
    } else {
        label = ansi_at(block, header.VolumeLabelOffset);
    }
    if (!label)
        return std::nullopt;
    return LinkVolume{header.DriveType, header.DriveSerialNumber, *label};
}

// The local path of a link to a file on a drive; links over the network give no local path.
bool decode_link_info(Reader &reader, LinkTarget &target)
{
    DWORD size = 0;
    // The size counts its own four bytes, so it is read through a copy and the block is then taken
    // whole. That leaves the reader at the next part, whatever the fields inside say.
    Reader probe = reader;
    if (!probe.read(size) || size < link_info_header_size_ansi)
        return false;
    auto block = reader.take(size);
    if (!block)
        return false;
    std::span<const BYTE> info = *block;
    LinkInfoHeader header{};
    // Only the short header is sure to be there. The UTF-16 offsets stay zero unless the header's
    // own size shows that they are present.
    std::memcpy(&header, info.data(), link_info_header_size_ansi);
    bool unicode = header.LinkInfoHeaderSize >= link_info_header_size_unicode;
    if (header.LinkInfoHeaderSize < link_info_header_size_ansi || header.LinkInfoHeaderSize > size)
        return false;
    if (unicode)
        std::memcpy(&header, info.data(), sizeof(header));
    if (!(header.LinkInfoFlags & volume_id_and_local_base_path))
        return true;
    std::optional<LinkVolume> volume = decode_volume_id(info, header.VolumeIDOffset);
    std::optional<std::string> path, suffix;
    if (unicode && header.LocalBasePathOffsetUnicode != 0) {
        path = unicode_at(info, header.LocalBasePathOffsetUnicode);
        suffix = unicode_at(info, header.CommonPathSuffixOffsetUnicode);
    } else {
        path = ansi_at(info, header.LocalBasePathOffset);
        suffix = ansi_at(info, header.CommonPathSuffixOffset);
    }
    if (!volume || !path || !suffix)
        return false;
    target.volume = *volume;
    // The path may come in two pieces: "C:\Data\" and "a.txt" give "C:\Data\a.txt".
    target.path = *path + *suffix;
    return true;
}

bool decode_counted(Reader &reader, bool unicode, std::string &out)
{
    WORD count = 0;
    if (!reader.read(count))
        return false;
    // The count is in characters: 3 takes six bytes as UTF-16 and three as ANSI.
    auto bytes = reader.take(unicode ? count * size_t{2} : count);
    if (!bytes)
        return false;
    if (!unicode) {
        out.assign(reinterpret_cast<const char *>(bytes->data()), bytes->size());
        return true;
    }
    std::u16string wide;
    for (size_t at = 0; at < bytes->size(); at += 2)
        wide += static_cast<char16_t>((*bytes)[at] | ((*bytes)[at + 1] << 8));
    out = host::utf8_of(wide);
    return true;
}

bool decode_strings(Reader &reader, DWORD flags, ShellLinkData &link)
{
    bool unicode = flags & is_unicode;
    std::string relative_path;
    // The order is that of the file, as the strings carry no tag of their own. The relative path
    // is read only to get past it.
    const std::pair<DWORD, std::string *> strings[] = {
        {has_name, &link.description},           {has_relative_path, &relative_path},
        {has_working_dir, &link.working_directory}, {has_arguments, &link.arguments},
        {has_icon_location, &link.icon_location},
    };
    for (const auto &[flag, text] : strings)
        if ((flags & flag) && !decode_counted(reader, unicode, *text))
            return false;
    return true;
}

} // namespace

bool fits_link_string(const std::string &text)
{
    return host::utf16_of(text).size() <= max_link_string;
}

std::vector<BYTE> encode_shell_link(const ShellLinkData &link)
{
    // One value serves both the header and the choice of parts below, so the two cannot disagree.
    DWORD flags = flags_of(link);
    std::vector<BYTE> out;
    append_record(out, header_of(link, flags));
    if (flags & has_link_info) {
        std::vector<BYTE> info = link_info(link.target);
        out.insert(out.end(), info.begin(), info.end());
    }
    const std::pair<DWORD, const std::string *> strings[] = {
        {has_name, &link.description},
        {has_working_dir, &link.working_directory},
        {has_arguments, &link.arguments},
        {has_icon_location, &link.icon_location},
    };
    for (const auto &[flag, text] : strings)
        if (flags & flag)
            append_counted(out, *text);
    append_record(out, DWORD{0}); // the terminal block: no extra data
    return out;
}

std::optional<ShellLinkData> decode_shell_link(std::span<const BYTE> file)
{
    Reader reader(file);
    ShellLinkHeader header{};
    if (!reader.read(header) || header.HeaderSize != link_header_size || !(header.LinkCLSID == CLSID_ShellLink))
        return std::nullopt;
    ShellLinkData link;
    link.target.attributes = header.FileAttributes;
    link.target.creation_time = header.CreationTime;
    link.target.access_time = header.AccessTime;
    link.target.write_time = header.WriteTime;
    link.target.file_size = header.FileSize;
    link.icon_index = header.IconIndex;
    link.show_command = header.ShowCommand;
    link.hot_key = header.HotKey;
    if (header.LinkFlags & has_link_target_id_list) {
        // The item list is stepped over, not kept. Its size does not count itself: 20 moves the
        // reader 22 bytes.
        WORD id_list_size = 0;
        if (!reader.read(id_list_size) || !reader.take(id_list_size))
            return std::nullopt;
    }
    if ((header.LinkFlags & has_link_info) && !decode_link_info(reader, link.target))
        return std::nullopt;
    if (!decode_strings(reader, header.LinkFlags, link))
        return std::nullopt;
    return link;
}

} // namespace win32::shell
