// fmifs.dll's Chkdsk on a running machine: damaged FAT and NTFS volumes repaired through the
// call as programs make it, then judged offline by fsck.fat and ntfsfix on the unplugged image.
#include "DamagedVolumes.h"

#include <fmifs.h>

namespace machine::testing {
namespace {

using CheckedVolume = OnAPluggedVolume;

// What the callback heard in one check.
struct Heard {
    // Kept in order of arrival, so that a test can check that progress never goes backwards.
    std::vector<ULONG> percents;
    // A list and not a flag, so that a second end report shows up as a size of 2.
    std::vector<BOOLEAN> finished;
    bool cant_lock = false;
    // Cleared by every packet and set again only by the end report, so it stays true only when
    // nothing came after that report.
    bool finished_last = false;
};
// listen dereferences it unchecked, so it must point to a live Heard for as long as the check
// runs, and only one check can run at a time.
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
    // The step through void (*)() keeps GCC from warning about a cast between unlike function
    // types.
    auto check = reinterpret_cast<PFMIFS_CHKDSK>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Chkdsk")));
    EXPECT_NE(check, nullptr);
    if (check) {
        std::u16string root{static_cast<char16_t>(letter), u':'};
        // A writable copy, since data() of the const parameter would give a pointer to const.
        std::u16string name = file_system;
        check(root.data(), name.data(), correct_errors ? TRUE : FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, listen);
    }
    EXPECT_TRUE(FreeLibrary(library));
    heard = nullptr;
    return result;
}

void expect_ended(const Heard &heard, bool clean)
{
    // The assertion guards the back() below, which is undefined on an empty list. It leaves only
    // this function, so the calling test goes on after a failure here.
    ASSERT_EQ(heard.finished.size(), 1u);
    EXPECT_TRUE(heard.finished_last) << "the end report comes last";
    EXPECT_EQ(heard.finished.back(), clean ? TRUE : FALSE);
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
        // fsck.fat exits with 1 when it finds errors it could repair and with 0 when it finds
        // none. Checking for 1 first shows that the later 0 is the work of Chkdsk.
        ASSERT_EQ(fsck_fat_of(disk), 1) << "the chain is lost before the check";
        std::string root = plug(disk, false);
        // Written through the mounted volume, so the file has to outlive both the repair and the
        // mount that follows it.
        ASSERT_TRUE(write_file(root + "before.txt", "written before the check"));

        Heard checked = chkdsk(root[0], c.file_system);
        expect_ended(checked, true);
        EXPECT_FALSE(checked.cant_lock);
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(checked.percents.empty());
        EXPECT_TRUE(std::is_sorted(checked.percents.begin(), checked.percents.end()));
        EXPECT_EQ(checked.percents.back(), 100u);
        EXPECT_EQ(read_file(root + "before.txt"), "written before the check") << "the volume mounts again";
        // The offline checker reads the image file itself, so the volume is unplugged before it
        // looks.
        unplug();
        EXPECT_EQ(fsck_fat_of(disk), 0) << "the repair reached the volume";
        // Both cases use the same image name, so the next one starts without the old file.
        std::filesystem::remove(disk);
    }
}

TEST_F(CheckedVolume, ChkdskWithoutCorrectingReportsTheDamageAndWritesNothing)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    write_lost_chain(disk, false);
    std::string root = plug(disk, false);
    // With correcting off, damage that is found and left in place ends the check with FALSE. The
    // second run below ends the same way, as the first changed nothing.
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
    // This handle stays open across the check, and it is what keeps the volume from being locked.
    HANDLE open_file = CreateFileA((root + "open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE);

    Heard refused = chkdsk(root[0], u"FAT");
    expect_ended(refused, false);
    EXPECT_TRUE(refused.cant_lock);
    char held[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(open_file, held, sizeof held, &read, nullptr)) << "the open file was not taken away";
    // The text is cut to the count ReadFile gave, which should be the 9 bytes of "held open".
    EXPECT_EQ(std::string(held, read), "held open");
    CloseHandle(open_file);
    unplug();
    EXPECT_EQ(fsck_fat_of(disk), 1) << "the refused check wrote nothing";
}

TEST_F(CheckedVolume, BadChkdskRequestsEndInFailure)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    // No damage is written to this volume, so a failed check below comes from the request and not
    // from the disk.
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
        // The call is made here and not through chkdsk(), because that helper builds "X:" from a
        // letter and could not pass a root with a backslash or a drive name of its own.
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

TEST_F(CheckedVolume, ChkdskRepairsAnNtfsMirrorAndReportsWhatItCannotRepair)
{
    if (!tool_installed("mkntfs") || !tool_installed("ntfsfix"))
        GTEST_SKIP() << "ntfs-3g's tools are not installed";
    struct NtfsCase {
        const char *what;
        std::size_t field;
        bool repaired;
    };
    // Offsets from the start of an MFT record, which damage_mft_mirror adds to the record's place
    // in the mirror.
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
        // The repairable case changes record 1, at byte 1 * 1024 + 0x10 = 1040 of the mirror. The
        // other changes the first byte of record 0, and so its signature. Either way one byte is
        // altered, and the MFT itself is left alone.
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
        // Holds for both cases: a repaired volume must satisfy ntfsfix, and one that was reported
        // as beyond repair must still fail it.
        EXPECT_EQ(ntfsfix_of(disk) == 0, c.repaired);
        std::filesystem::remove(disk);
    }
}

} // namespace
} // namespace machine::testing
