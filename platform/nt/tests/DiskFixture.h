#pragma once

#include "KernelFixture.h"

#include "nt/drivers/disk/DiskClass.h"
#include "nt/drivers/mountmgr/DriveNotification.h"

#include <ntdddisk.h>
#include <ntddstor.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace nt::test {

constexpr ULONG sector_bytes = 512;

struct MbrPartition {
    UCHAR type;
    std::uint32_t first_sector;
    std::uint32_t sectors;
    bool active = false;
};

// An image file of the given size, zero-filled, with an MBR when partitions are given.
inline void write_image(const std::filesystem::path &path, std::uint64_t size, std::uint32_t signature,
                        const std::vector<MbrPartition> &partitions)
{
    std::vector<unsigned char> first(sector_bytes, 0);
    if (!partitions.empty()) {
        std::memcpy(first.data() + 440, &signature, sizeof signature);
        for (std::size_t i = 0; i < partitions.size(); ++i) {
            unsigned char *entry = first.data() + 446 + 16 * i;
            entry[0] = partitions[i].active ? 0x80 : 0x00;
            entry[4] = partitions[i].type;
            std::memcpy(entry + 8, &partitions[i].first_sector, 4);
            std::memcpy(entry + 12, &partitions[i].sectors, 4);
        }
        first[510] = 0x55;
        first[511] = 0xAA;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(first.data()), static_cast<std::streamsize>(first.size()));
    out.seekp(static_cast<std::streamoff>(size - 1));
    out.put('\0');
}

struct ControlResult {
    NTSTATUS status;
    ULONG_PTR information;
};

inline ControlResult control(HANDLE handle, ULONG code, const void *input, ULONG input_length, void *output,
                             ULONG output_length)
{
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = ZwDeviceIoControlFile(handle, nullptr, nullptr, nullptr, &status_block, code,
                                            const_cast<void *>(input), input_length, output, output_length);
    return {status, status_block.Information};
}

template <class Record>
ControlResult query(HANDLE handle, ULONG code, Record &answer)
{
    return control(handle, code, nullptr, 0, &answer, sizeof answer);
}

// A kernel with the C: letter taken, as the host folder takes it on the machine, a temporary
// folder for images, and a record of the drive changes the mount manager announces.
class DiskTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        // A folder of its own per run: two builds may run the same test at once.
        std::string pattern = (std::filesystem::temp_directory_path() / "korv-disk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        UNICODE_STRING link = unicode(u"\\DosDevices\\C:");
        UNICODE_STRING target = unicode(u"\\Device\\HostFolderC");
        ASSERT_EQ(IoCreateSymbolicLink(&link, &target), STATUS_SUCCESS);
    }
    void TearDown() override
    {
        KernelTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Two partitions of a 4 MiB disk: 1 MiB of FAT at 1 MiB, 1 MiB of NTFS at 2 MiB.
    std::filesystem::path two_partition_image()
    {
        auto path = folder / "two.img";
        write_image(path, 4u << 20, two_partition_signature,
                    {{PARTITION_HUGE, 2048, 2048, true}, {PARTITION_IFS, 4096, 2048}});
        return path;
    }

    static constexpr std::uint32_t two_partition_signature = 0x4B4F5256;

    std::filesystem::path folder;
    std::vector<std::pair<char16_t, drivers::mountmgr::DriveChange>> changes;
    drivers::mountmgr::DriveNotification listener{
        [this](char16_t letter, drivers::mountmgr::DriveChange change) { changes.emplace_back(letter, change); }};
};

} // namespace nt::test
