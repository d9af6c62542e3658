// fmifs.dll's Chkdsk on a running machine: damaged FAT and NTFS volumes repaired through the
// call as programs make it, then judged offline by fsck.fat and ntfsfix on the unplugged image.
#include "VolumeImages.h"

#include <fmifs.h>

namespace machine::testing {
namespace {

using CheckedVolume = OnAPluggedVolume;

// What the callback heard in one check.
struct Heard {
    std::vector<ULONG> percents;
    std::vector<BOOLEAN> finished;
    bool cant_lock = false;
    bool finished_last = false;
};
Heard *heard = nullptr; // the callback has no context argument: the check in progress

BOOLEAN WINAPI listen(FMIFS_PACKET_TYPE type, ULONG, PVOID data)
{
    heard->finished_last = false;
    if (type == FmIfsPercentCompleted)
        heard->percents.push_back(*static_cast<ULONG *>(data));
    if (type == FmIfsCantLock)
        heard->cant_lock = true;
    if (type == FmIfsFinished) {
        heard->finished.push_back(*static_cast<BOOLEAN *>(data));
        heard->finished_last = true;
    }
    return TRUE;
}

// One Chkdsk call as the secure-delete extension makes it: "X:", repair on, the rest off.
Heard chkdsk(char letter, const std::u16string &file_system, bool correct_errors = true)
{
    Heard result;
    heard = &result;
    HMODULE library = LoadLibraryA("fmifs.dll");
    EXPECT_NE(library, nullptr);
    auto check = reinterpret_cast<PFMIFS_CHKDSK>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Chkdsk")));
    EXPECT_NE(check, nullptr);
    if (check) {
        std::u16string root{static_cast<char16_t>(letter), u':'};
        std::u16string name = file_system;
        check(root.data(), name.data(), correct_errors ? TRUE : FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, listen);
    }
    EXPECT_TRUE(FreeLibrary(library));
    heard = nullptr;
    return result;
}

void expect_ended(const Heard &heard, bool clean)
{
    ASSERT_EQ(heard.finished.size(), 1u);
    EXPECT_TRUE(heard.finished_last) << "the end report comes last";
    EXPECT_EQ(heard.finished.back(), clean ? TRUE : FALSE);
}

std::uint16_t word_at(const std::vector<unsigned char> &bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t dword_at(const std::vector<unsigned char> &bytes, std::size_t at)
{
    return word_at(bytes, at) | static_cast<std::uint32_t>(word_at(bytes, at + 2)) << 16;
}

constexpr std::uint64_t partition_offset = std::uint64_t{partition_first_sector} * sector_bytes;

std::vector<unsigned char> read_at(const std::filesystem::path &disk, std::uint64_t offset, std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    std::ifstream in(disk, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(length));
    return bytes;
}

void write_at(const std::filesystem::path &disk, std::uint64_t offset, const std::vector<unsigned char> &bytes)
{
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Clusters 100 to 102 chained and ended in every FAT copy, though no directory entry owns them:
// the lost chain fsck.fat reclaims.
void write_lost_chain(const std::filesystem::path &disk, bool fat32)
{
    std::vector<unsigned char> boot = read_at(disk, partition_offset, sector_bytes);
    std::uint32_t bytes_per_sector = word_at(boot, 11);
    std::uint32_t reserved = word_at(boot, 14);
    std::uint32_t fats = boot[16];
    std::uint32_t fat_sectors = fat32 ? dword_at(boot, 36) : word_at(boot, 22);
    std::uint32_t entry_bytes = fat32 ? 4 : 2;
    std::vector<unsigned char> chain;
    for (std::uint32_t next : {101u, 102u, fat32 ? 0x0FFFFFFFu : 0xFFFFu})
        for (std::uint32_t i = 0; i < entry_bytes; ++i)
            chain.push_back(static_cast<unsigned char>(next >> (8 * i)));
    for (std::uint32_t copy = 0; copy < fats; ++copy) {
        std::uint64_t fat = partition_offset + std::uint64_t{reserved + copy * fat_sectors} * bytes_per_sector;
        write_at(disk, fat + 100 * entry_bytes, chain);
    }
}

int fsck_fat_of(const std::filesystem::path &disk)
{
    std::filesystem::path volume = extract_partition(disk);
    int status = run(tool("fsck.fat -n " + volume.string())).exit_code;
    std::filesystem::remove(volume);
    return status;
}

TEST_F(CheckedVolume, ChkdskRepairsALostChainOnFatAndFat32)
{
    struct FatCase {
        const char *options;
        const char16_t *file_system;
        bool fat32;
    };
    const FatCase cases[] = {{"-F 16", u"FAT", false}, {"-F 32", u"FAT32", true}};
    for (const FatCase &c : cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::path disk = machine.layout().disks() / "part.img";
        write_fat_partition_image(disk, c.options);
        write_lost_chain(disk, c.fat32);
        ASSERT_EQ(fsck_fat_of(disk), 1) << "the chain is lost before the check";
        std::string root = plug(disk, false);
        ASSERT_TRUE(write_file(root + "before.txt", "written before the check"));

        Heard checked = chkdsk(root[0], c.file_system);
        expect_ended(checked, true);
        EXPECT_FALSE(checked.cant_lock);
        ASSERT_FALSE(checked.percents.empty());
        EXPECT_TRUE(std::is_sorted(checked.percents.begin(), checked.percents.end()));
        EXPECT_EQ(checked.percents.back(), 100u);
        EXPECT_EQ(read_file(root + "before.txt"), "written before the check") << "the volume mounts again";
        unplug();
        EXPECT_EQ(fsck_fat_of(disk), 0) << "the repair reached the volume";
        std::filesystem::remove(disk);
    }
}

TEST_F(CheckedVolume, ChkdskWithoutCorrectingReportsTheDamageAndWritesNothing)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    write_lost_chain(disk, false);
    std::string root = plug(disk, false);
    expect_ended(chkdsk(root[0], u"FAT", false), false);
    {
        SCOPED_TRACE("the name is taken in any case");
        expect_ended(chkdsk(root[0], u"fat", false), false);
    }
    unplug();
    EXPECT_EQ(fsck_fat_of(disk), 1) << "a check that only looks leaves the volume as it was";
}

TEST_F(CheckedVolume, ChkdskRefusesAVolumeWithAnOpenFile)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    write_lost_chain(disk, false);
    std::string root = plug(disk, false);
    ASSERT_TRUE(write_file(root + "open.txt", "held open"));
    HANDLE open_file = CreateFileA((root + "open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE);

    Heard refused = chkdsk(root[0], u"FAT");
    expect_ended(refused, false);
    EXPECT_TRUE(refused.cant_lock);
    char held[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(open_file, held, sizeof held, &read, nullptr)) << "the open file was not taken away";
    EXPECT_EQ(std::string(held, read), "held open");
    CloseHandle(open_file);
    unplug();
    EXPECT_EQ(fsck_fat_of(disk), 1) << "the refused check wrote nothing";
}

TEST_F(CheckedVolume, BadChkdskRequestsEndInFailure)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    std::string root = plug(disk, false);
    struct BadCase {
        std::u16string root;
        const char16_t *file_system;
    };
    const BadCase cases[] = {
        {{static_cast<char16_t>(root[0]), u':', u'\\'}, u"FAT"}, // Chkdsk takes "X:", not a root
        {{static_cast<char16_t>(root[0]), u':'}, u"EXT4"},
        {u"Q:", u"FAT"},
    };
    for (const BadCase &c : cases) {
        Heard result;
        heard = &result;
        auto check = reinterpret_cast<PFMIFS_CHKDSK>(
            reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryA("fmifs.dll"), "Chkdsk")));
        ASSERT_NE(check, nullptr);
        std::u16string drive = c.root;
        std::u16string name = c.file_system;
        check(drive.data(), name.data(), TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, listen);
        heard = nullptr;
        expect_ended(result, false);
    }
}

// An NTFS partition made by mkntfs, laid into a partitioned image.
void write_ntfs_partition_image(const std::filesystem::path &disk)
{
    write_partitioned_image(disk);
    std::filesystem::path volume = extract_partition(disk);
    ASSERT_EQ(run(tool("mkntfs -F -q -Q -s 512 -p 2048 -H 255 -S 63 " + volume.string())).exit_code, 0);
    std::ifstream in(volume, std::ios::binary);
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(partition_offset));
    out << in.rdbuf();
    in.close();
    std::filesystem::remove(volume);
}

// The mirror's copy of MFT record `record` made to differ from the MFT: in its sequence number,
// which ntfsfix restores from the MFT, or in its FILE signature, which leaves nothing to restore.
void damage_mft_mirror(const std::filesystem::path &disk, std::uint32_t record, std::size_t field)
{
    std::vector<unsigned char> boot = read_at(disk, partition_offset, sector_bytes);
    std::uint64_t cluster_bytes = std::uint64_t{word_at(boot, 11)} * boot[13];
    std::uint64_t mirror_cluster = dword_at(boot, 0x38) | std::uint64_t{dword_at(boot, 0x3C)} << 32;
    constexpr std::uint64_t record_bytes = 1024;
    std::uint64_t at = partition_offset + mirror_cluster * cluster_bytes + record * record_bytes + field;
    std::vector<unsigned char> byte = read_at(disk, at, 1);
    byte[0] ^= 0x55;
    write_at(disk, at, byte);
}

int ntfsfix_of(const std::filesystem::path &disk)
{
    std::filesystem::path volume = extract_partition(disk);
    int status = run(tool("ntfsfix -n " + volume.string())).exit_code;
    std::filesystem::remove(volume);
    return status;
}

TEST_F(CheckedVolume, ChkdskRepairsAnNtfsMirrorAndReportsWhatItCannotRepair)
{
    if (!tool_installed("mkntfs") || !tool_installed("ntfsfix"))
        GTEST_SKIP() << "ntfs-3g's tools are not installed";
    struct NtfsCase {
        const char *what;
        std::size_t field;
        bool repaired;
    };
    constexpr std::size_t sequence_number = 0x10;
    constexpr std::size_t signature = 0;
    const NtfsCase cases[] = {
        {"a sequence number differs", sequence_number, true},
        {"the mirror's record is no record", signature, false},
    };
    for (const NtfsCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path disk = machine.layout().disks() / "ntfs.img";
        write_ntfs_partition_image(disk);
        damage_mft_mirror(disk, c.repaired ? 1 : 0, c.field);
        ASSERT_NE(ntfsfix_of(disk), 0);
        std::string root = plug(disk, false);

        expect_ended(chkdsk(root[0], u"NTFS"), c.repaired);
        if (c.repaired) {
            EXPECT_EQ(volume_information(root).file_system, "NTFS") << "the repaired volume mounts";
            ASSERT_TRUE(write_file(root + "after.txt", "on the repaired volume"));
            EXPECT_EQ(read_file(root + "after.txt"), "on the repaired volume");
        }
        unplug();
        EXPECT_EQ(ntfsfix_of(disk) == 0, c.repaired);
        std::filesystem::remove(disk);
    }
}

} // namespace
} // namespace machine::testing
