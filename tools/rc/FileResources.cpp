/*
 * Turns the contents of resource files into the bytes a module stores. FileFinder fetches a whole
 * file from the first folder that has it, and the two converters then work on those bytes in
 * memory. A bitmap only loses its file header, while an icon file is split into one resource per
 * image plus a directory that ties them together by id. Sizes and offsets read from an icon file
 * are checked against its length before they are used to cut it up.
 */
#include "rc/FileResources.h"

#include <fstream>
#include <sstream>

namespace rc {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t bitmap_file_header_size = 14;
constexpr std::string_view bitmap_signature = "BM";
constexpr std::size_t icon_dir_size = 6;
constexpr std::size_t icon_dir_entry_size = 16;
constexpr std::uint16_t icon_type = 1;

// Puts the low byte first whatever the host's byte order: 0x34 0x12 gives 0x1234. The casts keep a
// byte above 0x7F from turning negative. The caller must have checked that both bytes exist.
std::uint16_t u16_at(const std::string &bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t u32_at(const std::string &bytes, std::size_t at)
{
    return u16_at(bytes, at) | static_cast<std::uint32_t>(u16_at(bytes, at + 2)) << 16;
}

// A file's name in the script is a Windows path: "res\\Korvana.ico".
fs::path local_path(std::string name)
{
    for (char &c : name)
        if (c == '\\')
            c = '/';
    return name;
}

} // namespace

Parsed<std::string> FileFinder::read(const std::string &name, const SourcePlace &place)
{
    fs::path relative = local_path(name);
    for (const fs::path &folder : folders_) {
        fs::path path = relative.is_absolute() ? relative : folder / relative;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Recorded only once the file has opened, so folders tried in vain leave no entry.
        files_read_.push_back(path);
        return bytes.str();
    }
    return platform::fail(Diagnostic{place, "cannot find resource file '" + name + "'"});
}

Parsed<std::string> bitmap_bytes(std::string file, const SourcePlace &place)
{
    // A file of exactly the header's size is refused too, so a successful result holds at least
    // one byte.
    if (file.size() <= bitmap_file_header_size || !file.starts_with(bitmap_signature))
        return platform::fail(Diagnostic{place, "not a .bmp file"});
    return file.substr(bitmap_file_header_size);
}

// ICONDIR { reserved, type, count } and ICONDIRENTRY { width, height, colours, reserved, planes,
// bit count, bytes, offset }; the group's GRPICONDIRENTRY keeps the first twelve bytes and puts
// the image's id where the offset was.
Parsed<std::vector<CompiledResource>> icon_resources(const std::string &file, const CompiledResource &group,
                                                     unsigned &next_icon_id)
{
    if (file.size() < icon_dir_size || u16_at(file, 0) != 0 || u16_at(file, 2) != icon_type)
        return platform::fail(Diagnostic{group.place, "not an .ico file"});
    std::uint16_t count = u16_at(file, 4);
    // Two images need 6 + 2 * 16 = 38 bytes. Passing this check is what allows the loop to read
    // each entry without testing again.
    if (count == 0 || file.size() < icon_dir_size + count * icon_dir_entry_size)
        return platform::fail(Diagnostic{group.place, "an .ico file with a broken directory"});
    std::vector<CompiledResource> resources;
    ByteWriter directory;
    directory.u16(0);
    directory.u16(icon_type);
    directory.u16(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::size_t entry = icon_dir_size + i * icon_dir_entry_size;
        std::uint32_t size = u32_at(file, entry + 8);
        std::uint32_t offset = u32_at(file, entry + 12);
        // Written as a subtraction because offset + size could wrap around in 32 bits. The first
        // test keeps the subtraction from going below zero.
        if (offset > file.size() || size > file.size() - offset)
            return platform::fail(Diagnostic{group.place, "an .ico file whose image lies beyond its end"});
        // The counter belongs to the caller, so the images of the next icon file carry on from
        // here and do not reuse these ids.
        auto id = static_cast<std::uint16_t>(next_icon_id++);
        directory.raw(std::string_view{file}.substr(entry, 12));
        directory.u16(id);
        resources.push_back({ResourceName::of(resource_type::icon), ResourceName::of(id), group.language,
                             file.substr(offset, size), group.place});
    }
    // The copy keeps the name, language and place of the script's statement; only the type and the
    // bytes are replaced.
    CompiledResource group_resource = group;
    group_resource.type = ResourceName::of(resource_type::group_icon);
    group_resource.bytes = directory.take();
    resources.push_back(std::move(group_resource));
    return resources;
}

} // namespace rc
