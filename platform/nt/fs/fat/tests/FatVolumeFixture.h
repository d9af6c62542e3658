// FAT volumes made by mkfs.fat, plugged into a test kernel as a partition of a disk image, and
// the calls and outside tools (fsck.fat, mtools) the FAT tests judge them with.
#pragma once

#include "../../../tests/DiskFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace nt::test {

namespace disk = drivers::disk;
namespace fs = std::filesystem;

inline constexpr std::uint32_t partition_start = 2048;
inline constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
inline constexpr const char *volume_label = "KORVTEST";

struct FatKind {
    const char *name;
    int bits;
    unsigned megabytes;
    UCHAR partition_type;
    const char16_t *file_system;
};

inline const FatKind kinds[] = {
    {"Fat12", 12, 16, PARTITION_FAT_12, u"FAT"},
    {"Fat16", 16, 32, PARTITION_FAT_16, u"FAT"},
    {"Fat32", 32, 64, PARTITION_FAT32, u"FAT32"},
};

// An ASCII name for messages and for comparing with the tools' output.
inline std::string narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

inline std::string shell(const std::string &command, int *status = nullptr)
{
    std::string output;
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int code = ::pclose(pipe);
    if (status)
        *status = code;
    return output;
}

inline std::string mtools(const std::string &tool, const fs::path &volume, const std::string &arguments)
{
    return shell("MTOOLS_SKIP_CHECK=1 " + tool + " -i '" + volume.string() + "' " + arguments);
}

inline std::vector<char> bytes_of(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void put_bytes(const fs::path &path, const std::vector<char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A disk of one partition at 1 MiB holding the volume file, and the volume taken out again.
inline void disk_of_volume(const fs::path &volume, const fs::path &image, UCHAR type)
{
    auto bytes = bytes_of(volume);
    write_image(image, (static_cast<std::uint64_t>(partition_start) * sector_bytes) + bytes.size(), 0x464154,
                {{type, partition_start, static_cast<std::uint32_t>(bytes.size() / sector_bytes)}});
    std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(partition_start) * sector_bytes);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void volume_of_disk(const fs::path &image, const fs::path &volume)
{
    auto bytes = bytes_of(image);
    put_bytes(volume, std::vector<char>(bytes.begin() + static_cast<std::ptrdiff_t>(partition_start) * sector_bytes, bytes.end()));
}

struct Created {
    NTSTATUS status;
    ULONG_PTR information;
    ob::UniqueHandle handle;
};

inline Created create(const std::u16string &path, ACCESS_MASK access, ULONG disposition, ULONG options = 0,
               ULONG attributes = FILE_ATTRIBUTE_NORMAL)
{
    UNICODE_STRING name = unicode(path.c_str());
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK status_block{};
    Created result{STATUS_UNSUCCESSFUL, 0, {}};
    result.status = ZwCreateFile(result.handle.put(), access | SYNCHRONIZE, &object, &status_block, nullptr, attributes,
                                 share_all, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    result.information = status_block.Information;
    return result;
}

inline NTSTATUS write_file(const std::u16string &path, const std::string &data, ULONG attributes = FILE_ATTRIBUTE_NORMAL)
{
    Created file = create(path, GENERIC_READ | GENERIC_WRITE, FILE_OVERWRITE_IF, FILE_NON_DIRECTORY_FILE, attributes);
    if (!NT_SUCCESS(file.status))
        return file.status;
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER at{};
    return ZwWriteFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, const_cast<char *>(data.data()),
                       static_cast<ULONG>(data.size()), &at, nullptr);
}

struct ReadBack {
    NTSTATUS status;
    std::string data;
};

inline ReadBack read_file(const std::u16string &path)
{
    Created file = create(path, GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (!NT_SUCCESS(file.status))
        return {file.status, {}};
    std::string data;
    std::vector<char> chunk(256 * 1024);
    while (true) {
        IO_STATUS_BLOCK status_block{};
        NTSTATUS status = ZwReadFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, chunk.data(),
                                     static_cast<ULONG>(chunk.size()), nullptr, nullptr);
        if (status == STATUS_END_OF_FILE)
            return {STATUS_SUCCESS, data};
        if (!NT_SUCCESS(status))
            return {status, data};
        data.append(chunk.data(), status_block.Information);
    }
}

struct Listed {
    std::u16string name;
    std::u16string short_name;
    ULONG attributes;
    LONGLONG size;
};

// The names of a directory as FileBothDirectoryInformation gives them, "." and ".." left out.
inline Result<std::vector<Listed>> list(HANDLE directory)
{
    std::vector<Listed> names;
    std::vector<unsigned char> buffer(4096);
    for (bool first = true;; first = false) {
        IO_STATUS_BLOCK status_block{};
        NTSTATUS status = ZwQueryDirectoryFile(directory, nullptr, nullptr, nullptr, &status_block, buffer.data(),
                                               static_cast<ULONG>(buffer.size()), FileBothDirectoryInformation, FALSE,
                                               nullptr, first);
        if (status == STATUS_NO_MORE_FILES || status == STATUS_NO_SUCH_FILE)
            return names;
        if (!NT_SUCCESS(status))
            return fail(status);
        for (std::size_t at = 0;;) {
            auto *entry = reinterpret_cast<FILE_BOTH_DIR_INFORMATION *>(buffer.data() + at);
            std::u16string name(reinterpret_cast<const char16_t *>(entry->FileName), entry->FileNameLength / 2);
            std::u16string short_name(reinterpret_cast<const char16_t *>(entry->ShortName), entry->ShortNameLength / 2);
            if (name != u"." && name != u"..")
                names.push_back({name, short_name, entry->FileAttributes, entry->EndOfFile.QuadPart});
            if (!entry->NextEntryOffset)
                break;
            at += entry->NextEntryOffset;
        }
    }
}

template <class Record>
inline std::u16string volume_text(const std::u16string &root, FS_INFORMATION_CLASS type, std::size_t text_offset,
                           ULONG Record::*length_field)
{
    Created opened = create(root, FILE_READ_ATTRIBUTES, FILE_OPEN);
    if (!NT_SUCCESS(opened.status))
        return u"(open failed)";
    std::vector<unsigned char> buffer(512);
    IO_STATUS_BLOCK status_block{};
    if (!NT_SUCCESS(ZwQueryVolumeInformationFile(opened.handle.get(), &status_block, buffer.data(),
                                                 static_cast<ULONG>(buffer.size()), type)))
        return u"(query failed)";
    const auto *record = reinterpret_cast<const Record *>(buffer.data());
    return std::u16string(reinterpret_cast<const char16_t *>(buffer.data() + text_offset), (record->*length_field) / 2);
}

// One entry of a FAT12/16 root directory as it lies in the volume file.
struct RawEntry {
    std::string name; // the eleven bytes of the short name
    unsigned char attributes;
    unsigned char case_flags;
    bool long_name; // long-name entries lie right before it
};

// The root directory's short entries in order, deleted ones left out; FAT32's root lies elsewhere.
inline std::vector<RawEntry> raw_root_entries(const fs::path &volume)
{
    constexpr unsigned char long_name_attributes = 0x0F;
    constexpr unsigned char deleted_mark = 0xE5;
    auto bytes = bytes_of(volume);
    auto u16_at = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    std::size_t sector = u16_at(11);
    std::size_t root_at = (u16_at(14) + static_cast<std::size_t>(static_cast<unsigned char>(bytes[16])) * u16_at(22)) * sector;
    std::vector<RawEntry> entries;
    bool after_long_name = false;
    for (std::size_t at = root_at; at < root_at + u16_at(17) * 32 && bytes[at] != 0; at += 32) {
        auto attributes = static_cast<unsigned char>(bytes[at + 11]);
        bool deleted = static_cast<unsigned char>(bytes[at]) == deleted_mark;
        if (!deleted && attributes == long_name_attributes) {
            after_long_name = true;
            continue;
        }
        if (!deleted)
            entries.push_back({std::string(&bytes[at], 11), attributes, static_cast<unsigned char>(bytes[at + 12]),
                               after_long_name});
        after_long_name = false;
    }
    return entries;
}

// A kernel with a FAT volume made by mkfs.fat, as a partition of a disk image.
class FatVolumeTest : public DiskTest {
protected:
    // mkfs.fat's options, and the volume's size in KiB.
    void make_volume(const std::string &options, unsigned kilobytes)
    {
        volume = folder / "volume.bin";
        image = folder / "disk.img";
        int status = 0;
        std::string out =
            shell("mkfs.fat " + options + " -C '" + volume.string() + "' " + std::to_string(kilobytes), &status);
        ASSERT_EQ(status, 0) << out;
    }
    void make_volume(const FatKind &kind)
    {
        make_volume("-F " + std::to_string(kind.bits) + " -n " + volume_label + " -i 1234ABCD", kind.megabytes * 1024);
    }
    void plug_volume(UCHAR partition_type)
    {
        disk_of_volume(volume, image, partition_type);
        changes.clear();
        auto plugged = disk::plug(image, {});
        ASSERT_TRUE(plugged.ok()) << std::hex << plugged.error();
        ASSERT_FALSE(changes.empty());
        root = std::u16string(u"\\??\\") + changes.front().first + u":\\";
    }
    void plug_volume(const FatKind &kind) { plug_volume(kind.partition_type); }
    void unplug_volume()
    {
        ASSERT_TRUE(disk::unplug(image).ok());
        volume_of_disk(image, volume);
    }
    std::string fsck()
    {
        int status = 0;
        std::string out = shell("fsck.fat -n '" + volume.string() + "'", &status);
        return status == 0 ? std::string() : out;
    }

    fs::path volume;
    fs::path image;
    std::u16string root;
};

// The same, once for each kind of FAT.
class FatVolume : public FatVolumeTest, public ::testing::WithParamInterface<FatKind> {};

} // namespace nt::test
