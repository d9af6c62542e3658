// The volume calls on a running machine's FAT volumes: labels, free space, attributes and
// listings, judged offline on the unplugged image.
#include "VolumeImages.h"

#include <fstream>
#include <iterator>
#include <map>

namespace machine::testing {
namespace {

using VolumeCalls = OnAPluggedVolume;

// Most tests here follow one path: mkfs.fat fills the partition of an image, the image is plugged,
// Win32 calls change or query the volume, and after the unplug the partition is copied out for
// mtools and fsck.fat to judge. The unplug comes before the copy, so the tools see the finished
// image and not one still in use. Tests that loop reuse one image name and delete both files at
// the end of each pass. The last two tests cover paths that are no drive root and a partition
// without a file system.
struct LabelCase {
    const char *mkfs_options;
    const char *new_label;
    const char *shown; // by GetVolumeInformationA afterwards
    const char *mlabel; // what mlabel -s says
};

TEST_F(VolumeCalls, SetVolumeLabelAgreesWithMlabel)
{
    // The rows cover a first label stored in capitals, a replaced one with a blank inside, one of
    // exactly eleven characters, which is the most FAT holds, and an empty string that takes the
    // label away.
    const LabelCase cases[] = {
        {"", "fresh", "FRESH", "Volume label is FRESH"},
        {"-n OLDNAME", "NEW LABEL", "NEW LABEL", "Volume label is NEW LABEL"},
        {"-F 32 -n OLDNAME", "ELEVENCHARS", "ELEVENCHARS", "Volume label is ELEVENCHARS"},
        {"-n OLDNAME", "", "", "Volume has no label"},
    };
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.mkfs_options + std::string(" -> ") + c.new_label);
        std::filesystem::path image = machine.layout().disks() / "part.img";
        write_fat_partition_image(image, c.mkfs_options);
        std::string root = plug(image, false);
        ASSERT_TRUE(SetVolumeLabelA(root.c_str(), c.new_label)) << GetLastError();
        EXPECT_EQ(volume_information(root).label, c.shown);
        unplug();
        std::filesystem::path volume = extract_partition(image);
        Command label = run("mlabel -s -i " + volume.string() + " ::");
        EXPECT_NE(label.output.find(c.mlabel), std::string::npos) << label.output;
        Command fsck = run(tool("fsck.fat -n " + volume.string()));
        EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
        // fsck.fat reports differences between the boot sector and its backup in words, so the
        // output is searched as well as the exit code.
        EXPECT_EQ(fsck.output.find("differences"), std::string::npos) << fsck.output;
        std::filesystem::remove(volume);
        std::filesystem::remove(image);
    }
}

TEST_F(VolumeCalls, LabelsFatCannotHoldAreRefused)
{
    std::filesystem::path image = machine.layout().disks() / "part.img";
    write_fat_partition_image(image, "-n KEEP");
    std::string root = plug(image, false);
    // The first label has twelve characters, one too many, and the others hold a character that
    // FAT forbids in a label. All three give the same error.
    for (const char *label : {"TWELVE CHARS", "A*B", "DOT.TED"}) {
        EXPECT_FALSE(SetVolumeLabelA(root.c_str(), label)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LABEL_TOO_LONG)) << label;
    }
    // A refused label must leave the old one in place.
    EXPECT_EQ(volume_information(root).label, "KEEP");
}

struct LabelOnDiskCase {
    const char *why;
    const char *mkfs_options;
    std::string find; // bytes of the partition, each place they are replaced
    std::string replace;
    const char *shown;
};

// The bytes of the disk image, each run of `find` replaced.
void patch_image(const std::filesystem::path &image, const std::string &find, const std::string &replace)
{
    std::ifstream in(image, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The same file is truncated and rewritten below, so the reader is closed first.
    in.close();
    // As many bytes are overwritten as `replace` holds, so the two strings should be equally long.
    // The image then keeps its size and all later data its offset. Searching on from the next byte
    // ends even if the replacement contains the pattern. An empty pattern would match everywhere,
    // so the caller skips it.
    for (std::size_t at = bytes.find(find); at != std::string::npos; at = bytes.find(find, at + 1))
        bytes.replace(at, replace.size(), replace);
    std::ofstream(image, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(VolumeCalls, TheLabelIsTheRootsLabelEntryAlone)
{
    // In a FAT directory entry the attribute byte follows the eleven name bytes, and 0x08 marks a
    // volume label. "OLDNAME" padded with four blanks plus this byte therefore matches the root's
    // entry but not the boot sector's copy of the label. Replacing the first byte by 0xE5 marks
    // the entry as deleted.
    const std::string label_entry_attribute(1, '\x08');
    const LabelOnDiskCase cases[] = {
        {"entry and boot sector", "-n KEPT", "", "", "KEPT"},
        {"entry erased, boot sector still naming it", "-n OLDNAME", "OLDNAME    " + label_entry_attribute,
         "\xE5LDNAME    " + label_entry_attribute, ""},
        {"FAT32 entry erased", "-F 32 -n OLDNAME", "OLDNAME    " + label_entry_attribute,
         "\xE5LDNAME    " + label_entry_attribute, ""},
        {"only the boot sector labelled", "", "NO NAME    FAT", "BOOTONLY   FAT", ""},
    };
    for (const LabelOnDiskCase &c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::path image = machine.layout().disks() / "part.img";
        write_fat_partition_image(image, c.mkfs_options);
        if (!c.find.empty())
            patch_image(image, c.find, c.replace);
        std::string root = plug(image, false);
        VolumeInformation info = volume_information(root);
        EXPECT_TRUE(info.ok) << GetLastError();
        EXPECT_EQ(info.label, c.shown);
        unplug();
        std::filesystem::path volume = extract_partition(image);
        Command label = run("mlabel -s -i " + volume.string() + " ::");
        // The expected wording follows from `shown`: an empty string means that mlabel, too, must
        // find no label, whatever the boot sector says.
        EXPECT_NE(label.output.find(*c.shown ? std::string("Volume label is ") + c.shown : "Volume has no label"),
                  std::string::npos)
            << label.output;
        std::filesystem::remove(volume);
        std::filesystem::remove(image);
    }
}

struct AttributeCase {
    const char *name;
    DWORD attributes;
    const char *mattrib_flags; // the letters mattrib shows, in its order
};

// mattrib's flag letters of one file, blanks gone: "A HR" for "  A   HR     ::/name".
std::string flags_listed(const std::string &line)
{
    // Only the part before "::" is read, so letters of the file name cannot pass for flags.
    std::string flags;
    for (char c : line.substr(0, line.find("::")))
        if (c != ' ')
            flags += c;
    return flags;
}

TEST_F(VolumeCalls, AttributesAndListingsOfAFatDriveAreTheOnDiskBits)
{
    // The first row leaves out the archive bit, so setting attributes has to replace the old set
    // and not add to it.
    const AttributeCase cases[] = {
        {"Hidden and read-only.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, "HR"},
        {"SYSTEM.BIN", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, "AS"},
        {"plain archive.dat", FILE_ATTRIBUTE_ARCHIVE, "A"},
    };
    std::filesystem::path image = machine.layout().disks() / "part.img";
    write_fat_partition_image(image, "-n ATTRS");
    std::string root = plug(image, false);
    for (const AttributeCase &c : cases) {
        ASSERT_TRUE(write_file(root + c.name, c.name));
        // The attributes are set after the contents are written, since a read-only file could not
        // be opened for writing.
        ASSERT_TRUE(SetFileAttributesA((root + c.name).c_str(), c.attributes)) << c.name << " " << GetLastError();
        EXPECT_EQ(GetFileAttributesA((root + c.name).c_str()), c.attributes) << c.name;
    }
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((root + "*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << GetLastError();
    std::map<std::string, DWORD> listed;
    // FindFirstFileA has already filled in the first entry, so it is stored before the next one is
    // asked for.
    do
        listed[found.cFileName] = found.dwFileAttributes;
    while (FindNextFileA(search, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(search);
    ASSERT_EQ(listed.size(), std::size(cases)) << "the label entry is no file";
    for (const AttributeCase &c : cases)
        EXPECT_EQ(listed[c.name], c.attributes) << c.name;
    unplug();

    std::filesystem::path volume = extract_partition(image);
    for (const AttributeCase &c : cases) {
        // The quotes keep names with blanks together as one argument in the shell.
        Command attributes = run("mattrib -i " + volume.string() + " \"::" + c.name + "\"");
        EXPECT_EQ(flags_listed(attributes.output), c.mattrib_flags) << attributes.output;
    }
    EXPECT_EQ(run(tool("fsck.fat -n " + volume.string())).exit_code, 0);
}

TEST_F(VolumeCalls, FreeSpaceShrinksByTheClustersAFileTakes)
{
    std::filesystem::path image = machine.layout().disks() / "part.img";
    write_fat_partition_image(image, "-s 8"); // 4 KiB clusters
    std::string root = plug(image, false);
    ULARGE_INTEGER before{}, total{}, total_free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &before, &total, &total_free));
    EXPECT_EQ(before.QuadPart, total_free.QuadPart);
    // The size is 4 * 4096 + 1 = 16385 bytes, so the single extra byte takes a fifth cluster and
    // free space must fall by 20480, not by 16385.
    ASSERT_TRUE(write_file(root + "five clusters.bin", std::string(4 * 4096 + 1, 'x')));
    ULARGE_INTEGER after{};
    // The call gets a path below the root that was never created, and must still answer for the
    // drive.
    ASSERT_TRUE(GetDiskFreeSpaceExA((root + "any\\folder").c_str(), &after, nullptr, nullptr));
    EXPECT_EQ(before.QuadPart - after.QuadPart, 5u * 4096);
    unplug();
    std::filesystem::path volume = extract_partition(image);
    EXPECT_EQ(free_bytes_listed(run("mdir -i " + volume.string() + " ::").output), after.QuadPart);
    Command fsck = run(tool("fsck.fat -n -v " + volume.string()));
    // The total divided by the cluster size must be the number of data clusters that fsck.fat
    // counts, so the total leaves out the FATs and other reserved areas.
    EXPECT_NE(fsck.output.find(std::to_string(total.QuadPart / 4096) + " data clusters"), std::string::npos)
        << fsck.output;
}

TEST_F(VolumeCalls, VolumeCallsRefuseWhatIsNoDriveRoot)
{
    // These are a folder below a drive, text without a drive, and a letter without its colon. No
    // volume is plugged in this test.
    for (const char *root : {"E:\\folder\\", "not a root", "E"}) {
        EXPECT_FALSE(GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) << root;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << root;
        EXPECT_FALSE(SetVolumeLabelA(root, "X")) << root;
    }
}

TEST_F(VolumeCalls, AVolumeWithoutAFileSystemIsUnrecognised)
{
    std::filesystem::path image = machine.layout().disks() / "blank.img";
    // The image has a partition table but only zeros in the partition. It still gets a drive
    // letter, so the query reaches a volume and fails on its contents.
    write_partitioned_image(image);
    std::string root = plug(image, false);
    char name[MAX_PATH] = {};
    EXPECT_FALSE(GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name)) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNRECOGNIZED_VOLUME));
}

} // namespace
} // namespace machine::testing
