// A volume file that a file system's tool made, plugged into a test kernel as the one partition
// of a disk image and taken out again for the tools to judge.
#pragma once

#include "../../../tests/DiskFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nt::test {

namespace disk = drivers::disk;
namespace fs = std::filesystem;

inline constexpr std::uint32_t partition_start = 2048;
inline constexpr const char *volume_label = "KORVTEST";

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
inline void disk_of_volume(const fs::path &volume, const fs::path &image, UCHAR type, std::uint32_t signature)
{
    auto bytes = bytes_of(volume);
    write_image(image, (static_cast<std::uint64_t>(partition_start) * sector_bytes) + bytes.size(), signature,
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

// A kernel with the volume file of a test plugged as a partition, reached at root.
class PartitionVolumeTest : public DiskTest {
protected:
    void SetUp() override
    {
        DiskTest::SetUp();
        volume = folder / "volume.bin";
        image = folder / "disk.img";
    }
    void plug_partition(UCHAR partition_type, std::uint32_t signature)
    {
        disk_of_volume(volume, image, partition_type, signature);
        changes.clear();
        auto plugged = disk::plug(image, {});
        ASSERT_TRUE(plugged.ok()) << std::hex << plugged.error();
        ASSERT_FALSE(changes.empty());
        root = std::u16string(u"\\??\\") + changes.front().first + u":\\";
    }
    void unplug_volume()
    {
        ASSERT_TRUE(disk::unplug(image).ok());
        volume_of_disk(image, volume);
    }

    fs::path volume;
    fs::path image;
    std::u16string root;
};

} // namespace nt::test
