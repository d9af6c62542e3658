// The FAT scrub after a delete run on FAT12, FAT16 and FAT32 volumes that mkfs.fat made: the
// deleted files' and folders' names leave the image, the volume stays clean and kept files whole.
#include "ScrubVolumeFixture.h"
#include "Windows98.h"

#include "shellext/FatScrubber.h"
#include "shellext/FileSystemDetect.h"
#include "shellext/RawVolume.h"

namespace scrub::testing {
namespace {

using machine::testing::set_windows_98;

// Written to both files that stay, KEEP.TXT and Quarterly Summary.xls, and compared whole when
// they are read back, line end included.
const std::string kept_text = "kept text, every byte of it\r\n";

// A test plugs a new image, fills it with make_files, deletes and scrubs, then closes the scrub
// and unplugs the volume before it looks at the raw image. The helpers use one fixed set of names,
// so a name changed in make_files must also change in deleted_files, removed_folders and the two
// name checks.
class FatScrub : public OnAScrubbedVolume {
protected:
    void TearDown() override
    {
        // The scrub keeps its state in globals such as FatState and RawVolume, which outlive the
        // fixture. A test that stops at a failed assertion has not closed it, so it is closed
        // here, before the base takes the machine down. After a test that closed it already, this
        // is a second call.
        CloseFatScrub();
        OnAScrubbedVolume::TearDown();
    }

    // The engine's run over `folder`: its files noted and deleted, its subfolders noted and
    // removed, then the scrub.
    int delete_and_scrub(const std::string &folder, const std::vector<std::string> &files,
                         const std::vector<std::string> &folders)
    {
        // The target folder is noted with TRUE and before any deletion; the subfolders get FALSE
        // in delete_noted. The checks are EXPECTs, so the scrub still runs after a failed one and
        // its result goes back to the caller.
        DetectFileSystem(path(folder).c_str());
        EXPECT_TRUE(AddShortPath(path(folder).c_str(), TRUE));
        delete_noted(files, folders);
        return ScrubFatVolume(path(folder).c_str());
    }
    void delete_noted(const std::vector<std::string> &files, const std::vector<std::string> &folders)
    {
        for (const auto &file : files) {
            // Each name is noted while its entry still exists; the deletion follows.
            EXPECT_TRUE(AddDeletedShortPath(path(file).c_str())) << file;
            EXPECT_TRUE(DeleteFileA(path(file).c_str())) << file;
        }
        for (const auto &name : folders) {
            EXPECT_TRUE(AddShortPath(path(name).c_str(), FALSE)) << name;
            // RemoveDirectoryA takes an empty folder only, which Old Stuff is from the start.
            EXPECT_TRUE(RemoveDirectoryA(path(name).c_str())) << name;
        }
    }

    // One deleted and one kept file have long names, the other two fit 8.3, so both kinds of
    // directory entry are wiped and spared. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    void make_files(const std::string &folder)
    {
        if (!folder.empty()) {
            ASSERT_TRUE(CreateDirectoryA(path(folder).c_str(), NULL));
        }
        std::string in = folder.empty() ? "" : folder + "\\";
        ASSERT_TRUE(machine::testing::write_file(path(in + "KEEP.TXT"), kept_text));
        ASSERT_TRUE(machine::testing::write_file(path(in + "Long Secret Name.txt"), "secret one"));
        ASSERT_TRUE(machine::testing::write_file(path(in + "SECRET.DOC"), "secret two"));
        ASSERT_TRUE(machine::testing::write_file(path(in + "Quarterly Summary.xls"), kept_text));
        ASSERT_TRUE(CreateDirectoryA(path(in + "Old Stuff").c_str(), NULL));
    }
    std::vector<std::string> deleted_files(const std::string &folder) const
    {
        std::string in = folder.empty() ? "" : folder + "\\";
        return {in + "Long Secret Name.txt", in + "SECRET.DOC"};
    }
    std::vector<std::string> removed_folders(const std::string &folder) const
    {
        // The parentheses matter: without them the root case would yield an empty string instead
        // of "Old Stuff".
        return {(folder.empty() ? "" : folder + "\\") + "Old Stuff"};
    }

    // What a deleted entry of each wiped name keeps: the short name without its first byte, and
    // the first piece of the long name.
    void expect_no_deleted_names()
    {
        // Deletion overwrites the first byte of a short entry, and the name is stored padded to
        // 8+3 without its dot. SECRET.DOC is stored as "SECRET  DOC" and so leaves "ECRET  DOC".
        for (const char *residue : {"ONGSE~1TXT", "ECRET  DOC", "LDSTU~1   "})
            EXPECT_FALSE(image_holds(residue)) << residue;
        // A long-name entry stores its first five UTF-16 characters in one run, with other fields
        // after them. A longer piece would not be found even on an unscrubbed volume, and the
        // check would pass for nothing.
        for (const char *piece : {"Long ", "Old S"})
            EXPECT_FALSE(image_holds(utf16(piece))) << piece;
    }
    void expect_deleted_names_kept()
    {
        // The counterpart of expect_no_deleted_names: it shows that these residues do stay in the
        // image when no scrub wrote to it.
        EXPECT_TRUE(image_holds("ECRET  DOC"));
        EXPECT_TRUE(image_holds(utf16("Long ")));
    }
    void expect_clean_and_kept(const std::string &folder)
    {
        // With -n fsck.fat reports and changes nothing, so the check leaves the image as the scrub
        // left it.
        Command fsck = run(tool("fsck.fat -n -v '" + image.string() + "'"));
        EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
        std::string in = folder.empty() ? "" : folder + "/";
        for (const char *name : {"KEEP.TXT", "Quarterly Summary.xls"}) {
            std::string copy = (machine.layout().root / "copied").string();
            // Both kept files hold the same text and are copied to the same place, so a copy left
            // from the first could pass for the second.
            std::filesystem::remove(copy);
            Command copied = run("mcopy -n -i '" + image.string() + "' '::" + in + name + "' '" + copy + "'");
            ASSERT_EQ(copied.exit_code, 0) << copied.output;
            std::ifstream in_copy(copy, std::ios::binary);
            std::stringstream bytes;
            bytes << in_copy.rdbuf();
            EXPECT_EQ(bytes.str(), kept_text) << name;
        }
    }
};

struct Volume {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    const char *mkfs;
    std::uint32_t kib;
    // The value expected in FatState after the scrub.
    int state;
    const char *folder; // the target folder, "" for the root
};

class FatScrubOfEachType : public FatScrub, public ::testing::WithParamInterface<Volume> {};

TEST_P(FatScrubOfEachType, TheDeletedNamesLeaveAndTheVolumeStaysClean)
{
    const Volume &volume = GetParam();
    make_and_plug(volume.mkfs, volume.kib);
    make_files(volume.folder);
    EXPECT_EQ(delete_and_scrub(volume.folder, deleted_files(volume.folder), removed_folders(volume.folder)),
              FAT_SCRUB_DONE);
    EXPECT_EQ(FatState, volume.state);
    CloseFatScrub();
    // The file system goes on serving the volume it took back.
    EXPECT_EQ(machine::testing::read_file(path(std::string(volume.folder) + (volume.folder[0] ? "\\" : "") + "KEEP.TXT")),
              kept_text);
    unplug();
    expect_no_deleted_names();
    expect_clean_and_kept(volume.folder);
}

// The first size works out as 4,140 sectors less 1 reserved, two FATs of 12 and 32 for the root,
// which leaves 4,083 clusters of one sector. Root cases are listed apart because FAT12 and FAT16
// keep the root in a fixed area before the clusters, while on FAT32 it is a cluster chain. FAT32
// needs -s 1 here: two sectors to a cluster would leave too few clusters for that type.
INSTANTIATE_TEST_SUITE_P(
    FatVolumes, FatScrubOfEachType,
    ::testing::Values(
        // 4,083 clusters: FAT12 by the 4,085 rule, which a limit of 4,080 would misread as FAT16.
        Volume{"Fat12Of4083Clusters", "mkfs.fat -F 12 -s 1 -g 1/1 -C", 2070, FAT_STATE_FAT12, "DOCS"},
        Volume{"Fat12Root", "mkfs.fat -F 12 -s 1 -g 1/1 -C", 2070, FAT_STATE_FAT12, ""},
        Volume{"Fat16", "mkfs.fat -F 16 -C", 20480, FAT_STATE_FAT16, "DOCS"},
        Volume{"Fat16Root", "mkfs.fat -F 16 -C", 20480, FAT_STATE_FAT16, ""},
        Volume{"Fat32", "mkfs.fat -F 32 -s 1 -C", 40960, FAT_STATE_FAT32, "DOCS"},
        Volume{"Fat32Root", "mkfs.fat -F 32 -s 1 -C", 40960, FAT_STATE_FAT32, ""}),
    [](const ::testing::TestParamInfo<Volume> &info) { return std::string(info.param.name); });

class FatScrubOnWindows98 : public FatScrub, public ::testing::WithParamInterface<Volume> {};

TEST_P(FatScrubOnWindows98, TheSameScrubRunsThroughVwin32)
{
    const Volume &volume = GetParam();
    make_and_plug(volume.mkfs, volume.kib);
    make_files(volume.folder);
    set_windows_98(machine.layout());
    // Without this check a switch that had no effect would let the test pass by the ordinary
    // route.
    ASSERT_TRUE(IsWindows9x());
    EXPECT_EQ(delete_and_scrub(volume.folder, deleted_files(volume.folder), removed_folders(volume.folder)),
              FAT_SCRUB_DONE);
    CloseFatScrub();
    unplug();
    expect_no_deleted_names();
    expect_clean_and_kept(volume.folder);
}

INSTANTIATE_TEST_SUITE_P(
    FatVolumes, FatScrubOnWindows98,
    ::testing::Values(Volume{"Fat12", "mkfs.fat -F 12 -s 1 -g 1/1 -C", 2070, FAT_STATE_FAT12, "DOCS"},
                      Volume{"Fat16Root", "mkfs.fat -F 16 -C", 20480, FAT_STATE_FAT16, ""},
                      Volume{"Fat32", "mkfs.fat -F 32 -s 1 -C", 40960, FAT_STATE_FAT32, "DOCS"}),
    [](const ::testing::TestParamInfo<Volume> &info) { return std::string(info.param.name); });

TEST_F(FatScrub, AVolumeInUseIsNotLockedAndNothingIsWritten)
{
    make_and_plug("mkfs.fat -F 16 -C", 20480);
    make_files("DOCS");
    // The open file is a kept one, so the deletions still succeed and the lock on the volume is
    // the step that is refused.
    HANDLE busy = CreateFileA(path("DOCS\\KEEP.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    EXPECT_EQ(delete_and_scrub("DOCS", deleted_files("DOCS"), removed_folders("DOCS")), FAT_SCRUB_LOCK_REFUSED);
    CloseHandle(busy);
    CloseFatScrub();
    unplug();
    expect_deleted_names_kept();
}

TEST_F(FatScrub, AFatWithAValueOutsideItsClustersIsNotScrubbed)
{
    make_and_plug("mkfs.fat -F 16 -C", 20480);
    make_files("DOCS");
    // The steps of delete_and_scrub are written out here because the image must be changed between
    // the deletion and the scrub.
    DetectFileSystem(path("DOCS").c_str());
    ASSERT_TRUE(AddShortPath(path("DOCS").c_str(), TRUE));
    delete_noted(deleted_files("DOCS"), removed_folders("DOCS"));
    unplug();
    // The last cluster's entry of the first FAT now names a cluster past the end.
    {
        // Opening for both reading and writing keeps the existing content. The block closes the
        // stream, so the change is in the file before image_bytes reads it.
        std::fstream disk(image, std::ios::binary | std::ios::in | std::ios::out);
        char boot[512];
        disk.read(boot, sizeof boot);
        // Boot sector fields are little-endian, and the BYTE casts keep a char above 127 from
        // being sign-extended.
        auto word = [&](int at) { return unsigned(BYTE(boot[at]) | (BYTE(boot[at + 1]) << 8)); };
        unsigned total = word(19) ? word(19) : 0;
        // Reserved sectors, then the FATs, then the root directory rounded up to whole sectors:
        // 512 entries of 32 bytes take 32.
        unsigned first_data = word(14) + boot[16] * word(22) + (word(17) * 32 + 511) / 512;
        unsigned clusters = (total - first_data) / BYTE(boot[13]);
        // Clusters are numbered from 2, so the last one is clusters + 1, and each FAT16 entry
        // takes two bytes. With 10,000 clusters that is entry 10,001, at byte 20,002 of the FAT.
        disk.seekp(std::streamoff(word(14)) * 512 + std::streamoff(clusters + 1) * 2);
        // Stored low byte first, this is 0xFFF0 or 65,520. The volume has 40,960 sectors, so no
        // such cluster exists, and the value lies below the bad-cluster and end-of-chain marks.
        disk.write("\xF0\xFF", 2);
    }
    std::string before = image_bytes();
    plug_image();
    EXPECT_EQ(ScrubFatVolume(path("DOCS").c_str()), FAT_SCRUB_FAILED);
    CloseFatScrub();
    unplug();
    EXPECT_EQ(image_bytes(), before);
}

TEST_F(FatScrub, WithoutARemovalListNothingIsDone)
{
    make_and_plug("mkfs.fat -F 16 -C", 20480);
    // DetectFileSystem is not called in this test, so both the scrub and AddShortPath are refused,
    // and no volume handle may be left open.
    CloseFatScrub();
    EXPECT_EQ(ScrubFatVolume(path("").c_str()), FAT_SCRUB_FAILED);
    EXPECT_FALSE(AddShortPath(path("").c_str(), TRUE));
    EXPECT_EQ(RawVolume.Volume, INVALID_HANDLE_VALUE);
}

} // namespace
} // namespace scrub::testing
