/*
 * Exercises a FAT driver inside a test kernel and sets its view of a volume against that of
 * fsck.fat, mtools and the raw bytes. A volume is made with mkfs.fat, plugged in as a partition
 * and reached through NT paths; where the host's tools judge what the kernel wrote, the handles
 * are closed and the volume unplugged first. The cases on FatVolume run once per kind of FAT. The
 * two on DiskTest damage a volume's bytes before plugging it in: one expects a given status for
 * each defect, the other only has to finish.
 */
#include "FatVolumeFixture.h"

#include "../../common/tests/JudgedTree.h"

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

namespace nt::test {
namespace {

TEST_P(FatVolume, ATreeWrittenThroughTheKernelIsWhatTheJudgesRead)
{
    const FatKind &kind = GetParam();
    make_volume(kind);
    plug_volume(kind);
    EXPECT_EQ(file_system_of(root), kind.file_system);
    EXPECT_EQ(label_of(root).label, u"KORVTEST");

    const std::string big = big_content();
    // A fatal assertion inside a helper returns from that helper alone; the wrapper ends the test
    // as well, so the checks below never run on a half-written tree.
    ASSERT_NO_FATAL_FAILURE(write_judged_tree(root, big));
    // The path differs in case from the name the tools list below, so this also checks that lookup
    // ignores case. Comparing down to a bool keeps a mismatch from printing both contents whole.
    EXPECT_EQ(read_file(root + u"projects\\BIG.BIN").data == big, true);

    Created listing = create(root + u"Projects\\Nested folder", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    ASSERT_EQ(listing.status, STATUS_SUCCESS);
    auto names = list_children(listing.handle.get());
    ASSERT_TRUE(names.ok());
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(names->front().name, u"A rather long name.text");
    // The alias drops the blanks and upper-cases the rest: "A rather long name" becomes
    // ARATHERLONGNAME, cut to six characters plus ~1, and the extension "text" is cut to TEX.
    EXPECT_EQ(names->front().short_name, u"ARATHE~1.TEX");
    listing.handle.reset();
    unplug_volume();

    // An empty string means fsck.fat exited with 0; otherwise the helper returns the tool's
    // output, so a failure shows what it objected to.
    EXPECT_EQ(fsck(), "");
    std::string tree = mtools("mdir", volume, "-/ -a -b ::");
    for (const char *path : {"::/Projects/", "::/Projects/Nested folder/", "::/Projects/Nested folder/A rather long name.text",
                             "::/README.TXT", "::/Mixed Case.txt", "::/Projects/big.bin", "::/hidden.dat", "::/locked.txt"})
        EXPECT_NE(tree.find(path), std::string::npos) << path << " not in\n" << tree;
    EXPECT_EQ(mtools("mtype", volume, "'::/Projects/Nested folder/A rather long name.text'"), "long named\n");
    EXPECT_EQ(mtools("mtype", volume, "::/Projects/big.bin") == big, true);
    EXPECT_NE(mtools("mattrib", volume, "::/hidden.dat").find(" H "), std::string::npos);
    EXPECT_NE(mtools("mattrib", volume, "::/locked.txt").find(" R "), std::string::npos);
    EXPECT_NE(mtools("mlabel", volume, "-s ::").find(volume_label), std::string::npos);
}

TEST_P(FatVolume, ATreeTheJudgesWroteReadsBackThroughTheKernel)
{
    const FatKind &kind = GetParam();
    make_volume(kind);
    put_bytes(folder / "note.txt", std::vector<char>{'h', 'e', 'l', 'l', 'o'});
    mtools("mmd", volume, "'::/Some Folder'");
    mtools("mcopy", volume, "'" + (folder / "note.txt").string() + "' '::/Some Folder/A note with a long name.txt'");
    mtools("mcopy", volume, "'" + (folder / "note.txt").string() + "' ::/SHORT.TXT");
    mtools("mattrib", volume, "+h ::/SHORT.TXT");
    plug_volume(kind);
    EXPECT_EQ(read_file(root + u"some folder\\a NOTE with a long name.TXT").data, "hello");
    Created top = create(root, FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    ASSERT_EQ(top.status, STATUS_SUCCESS);
    auto names = list_children(top.handle.get());
    ASSERT_TRUE(names.ok());
    std::map<std::u16string, ULONG> attributes;
    for (const Listed &item : *names)
        attributes[item.name] = item.attributes;
    // The volume was made with a label, which is an entry of the root directory too, so a count of
    // two also shows that the label is not listed as a file. The count comes before the lookups
    // because operator[] would add a missing name, with attributes 0 that then fail the bit tests.
    EXPECT_EQ(attributes.size(), 2u);
    EXPECT_TRUE(attributes[u"Some Folder"] & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(attributes[u"SHORT.TXT"] & FILE_ATTRIBUTE_HIDDEN);
}

TEST_P(FatVolume, DeletingMarksTheShortAndLongEntriesAndFreesTheClusters)
{
    const FatKind &kind = GetParam();
    make_volume(kind);
    plug_volume(kind);
    ASSERT_EQ(write_file(root + u"To be removed soon.txt", std::string(10000, 'x')), STATUS_SUCCESS);
    // Unplugging here gives a snapshot of the image with the file still in place; the same image
    // is then plugged back in for the deletion.
    ASSERT_TRUE(disk::unplug(image).ok());
    auto before = bytes_of(image);
    ASSERT_TRUE(disk::plug(image, {}).ok());
    {
        Created doomed = create(root + u"TO BE REMOVED SOON.TXT", DELETE, FILE_OPEN);
        ASSERT_EQ(doomed.status, STATUS_SUCCESS);
        // Setting the disposition only marks the file. It goes when its last handle closes, at the
        // end of this scope, so the lookup that must fail comes after the closing brace.
        FILE_DISPOSITION_INFORMATION info{TRUE};
        IO_STATUS_BLOCK status_block{};
        ASSERT_EQ(ZwSetInformationFile(doomed.handle.get(), &status_block, &info, sizeof info, FileDispositionInformation),
                  STATUS_SUCCESS);
    }
    EXPECT_EQ(read_file(root + u"To be removed soon.txt").status, STATUS_OBJECT_NAME_NOT_FOUND);
    unplug_volume();
    auto after = bytes_of(image);
    // The short entry and its two long-name entries: the first byte of each is the mark, the rest as it was.
    std::string alias = "TOBERE~1TXT";
    // The alias is searched for as the eleven bytes on the disk, without a dot. The file's data is
    // nothing but 'x', so it cannot match by accident.
    auto found = std::search(before.begin(), before.end(), alias.begin(), alias.end());
    ASSERT_NE(found, before.end());
    std::size_t short_at = static_cast<std::size_t>(found - before.begin());
    // The name has 22 characters and a long-name entry holds 13, so it takes two entries of 32
    // bytes, lying 64 and 32 bytes before the short one.
    for (std::size_t entry : {short_at - 64, short_at - 32, short_at}) {
        EXPECT_EQ(static_cast<unsigned char>(after[entry]), 0xE5u) << entry;
        EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(entry) + 1,
                               before.begin() + static_cast<std::ptrdiff_t>(entry) + 32,
                               after.begin() + static_cast<std::ptrdiff_t>(entry) + 1));
    }
    // The freed clusters are judged here: a chain still allocated with no entry owning it is an
    // inconsistency fsck.fat looks for.
    EXPECT_EQ(fsck(), "");
}

// Two files grown in turns get clusters in alternating runs; reads and writes that span several
// runs, and pieces that start or end inside a sector, land where the file's chain says.
TEST_P(FatVolume, FilesGrownInTurnsReadBackAcrossTheirClusterRuns)
{
    const FatKind &kind = GetParam();
    make_volume(kind);
    plug_volume(kind);
    Created first = create(root + u"first.bin", GENERIC_READ | GENERIC_WRITE, FILE_CREATE, FILE_NON_DIRECTORY_FILE);
    Created second = create(root + u"second.bin", GENERIC_READ | GENERIC_WRITE, FILE_CREATE, FILE_NON_DIRECTORY_FILE);
    ASSERT_EQ(first.status, STATUS_SUCCESS);
    ASSERT_EQ(second.status, STATUS_SUCCESS);
    std::string contents[2];
    // Apart from 512, no size is a multiple of a sector, so later pieces start inside one: the
    // first file's second write begins at 3000, which is 440 bytes into its sixth sector. Over the
    // twelve rounds that file grows to 217024 bytes.
    const std::size_t pieces[] = {3000, 9000, 20000, 512, 70000};
    for (int round = 0; round < 12; ++round) {
        for (int which = 0; which < 2; ++which) {
            std::string piece(pieces[(round + which) % std::size(pieces)], '\0');
            // The letter changes after 97 bytes, a length that does not divide a sector, so
            // neighbouring sectors differ and a misplaced one shows up in the comparison. Round 1
            // of the second file starts at 'k' (7 + 3 = 10) and turns to 'l' at byte 97.
            for (std::size_t i = 0; i < piece.size(); ++i)
                piece[i] = static_cast<char>('a' + (round * 7 + which * 3 + i / 97) % 26);
            IO_STATUS_BLOCK status_block{};
            LARGE_INTEGER at{};
            // Each write starts exactly where the file's expected contents end, so the file grows
            // without gaps.
            at.QuadPart = static_cast<LONGLONG>(contents[which].size());
            ASSERT_EQ(ZwWriteFile((which ? second : first).handle.get(), nullptr, nullptr, nullptr, &status_block,
                                  piece.data(), static_cast<ULONG>(piece.size()), &at, nullptr),
                      STATUS_SUCCESS);
            contents[which] += piece;
        }
    }
    // Both handles are closed first, so the contents are read back through fresh opens and not
    // through those that wrote them.
    first.handle.reset();
    second.handle.reset();
    EXPECT_EQ(read_file(root + u"first.bin").data == contents[0], true);
    EXPECT_EQ(read_file(root + u"second.bin").data == contents[1], true);
    unplug_volume();
    EXPECT_EQ(fsck(), "");
    EXPECT_EQ(mtools("mtype", volume, "::/first.bin") == contents[0], true);
    EXPECT_EQ(mtools("mtype", volume, "::/second.bin") == contents[1], true);
}

// This covers the FatVolume tests defined further down too, as GoogleTest does not mind the order.
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, FatVolume, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<FatKind> &info) { return std::string(info.param.name); });

// A small FAT16 volume with one file of three clusters, damaged as each case says.
struct Damage {
    const char *name;
    // Changes the volume file's bytes in place. The three positions are byte offsets into it,
    // worked out while it was still intact: the root directory, the first FAT and the file's short
    // entry.
    void (*apply)(std::vector<char> &volume, std::size_t root_at, std::size_t fat_at, std::size_t entry_at);
    NTSTATUS open_status;
};

// Stores the low byte first, as FAT does: 0xFFF0 becomes F0 FF. The caller must make sure that
// both bytes lie inside the vector.
void put16(std::vector<char> &bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// The first two cases spoil the boot sector, and the file is then expected not to be found at all.
// The others leave it alone and spoil only the file's chain, so the open itself must report
// corruption. Data clusters are numbered from 2, which rules out cluster 1; cluster 0 means no
// chain, which contradicts the entry's size of 1500 bytes.
const Damage damages[] = {
    {"BytesPerSectorZero", [](std::vector<char> &v, std::size_t, std::size_t, std::size_t) { put16(v, 11, 0); },
     STATUS_OBJECT_NAME_NOT_FOUND},
    {"SectorsPerClusterThree", [](std::vector<char> &v, std::size_t, std::size_t, std::size_t) { v[13] = 3; },
     STATUS_OBJECT_NAME_NOT_FOUND},
    {"ChainLoopsBack",
     [](std::vector<char> &v, std::size_t, std::size_t fat, std::size_t entry) {
         std::uint16_t first = static_cast<std::uint16_t>(static_cast<unsigned char>(v[entry + 26]) |
                                                          static_cast<unsigned char>(v[entry + 27]) << 8);
         // A FAT16 entry takes two bytes, hence the factor. With the file's clusters in a row,
         // first + 2 is the last one, and its end mark is replaced by a link to the start: 2, 3,
         // 4, then 2 again.
         put16(v, fat + 2 * (first + 2u), first);
     },
     STATUS_FILE_CORRUPT_ERROR},
    {"ChainLeavesTheVolume",
     [](std::vector<char> &v, std::size_t, std::size_t fat, std::size_t entry) {
         std::uint16_t first = static_cast<std::uint16_t>(static_cast<unsigned char>(v[entry + 26]) |
                                                          static_cast<unsigned char>(v[entry + 27]) << 8);
         // 0xFFF0 lies below FAT16's bad-cluster and end-of-chain marks, so it reads as a link to
         // cluster 65520, while 8 MiB in 512-byte clusters has at most 16384.
         put16(v, fat + 2 * first, 0xFFF0);
     },
     STATUS_FILE_CORRUPT_ERROR},
    {"EntryPointsAtClusterOne", [](std::vector<char> &v, std::size_t, std::size_t, std::size_t entry) { put16(v, entry + 26, 1); },
     STATUS_FILE_CORRUPT_ERROR},
    {"EntryPointsAtClusterZero", [](std::vector<char> &v, std::size_t, std::size_t, std::size_t entry) { put16(v, entry + 26, 0); },
     STATUS_FILE_CORRUPT_ERROR},
};

class DamagedFat : public DiskTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFat, OpeningGivesACleanError)
{
    fs::path volume = folder / "volume.bin";
    fs::path image = folder / "disk.img";
    ASSERT_EQ(shell("mkfs.fat -F 16 -s 1 -C '" + volume.string() + "' 8192 >/dev/null; echo $?"), "0\n");
    // 1500 bytes need three clusters of 512, the length the looping case counts on.
    put_bytes(folder / "data.bin", std::vector<char>(1500, 'd'));
    mtools("mcopy", volume, "'" + (folder / "data.bin").string() + "' ::/DATA.BIN");
    auto bytes = bytes_of(volume);
    auto u16_at = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // The boot sector gives the layout: the reserved sectors come first, then the copies of the
    // FAT, then the root directory. This has to be read before the damage, which may overwrite
    // these very fields.
    std::size_t fat_at = u16_at(14) * sector_bytes;
    std::size_t root_at = fat_at + static_cast<std::size_t>(static_cast<unsigned char>(bytes[16])) * u16_at(22) * sector_bytes;
    std::string name = "DATA    BIN";
    auto entry = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(root_at), bytes.end(), name.begin(), name.end());
    ASSERT_NE(entry, bytes.end());
    GetParam().apply(bytes, root_at, fat_at, static_cast<std::size_t>(entry - bytes.begin()));
    put_bytes(volume, bytes);
    disk_of_volume(volume, image, PARTITION_FAT_16);
    ASSERT_TRUE(disk::plug(image, {}).ok());
    auto before = bytes_of(image);
    ReadBack read = read_file(u"\\??\\D:\\DATA.BIN");
    EXPECT_EQ(read.status, GetParam().open_status);
    // Writes near the damage fail too, and touch nothing outside the volume.
    (void)write_file(u"\\??\\D:\\DATA.BIN", "new");
    ASSERT_TRUE(disk::unplug(image).ok());
    auto after = bytes_of(image);
    // Compares the part of the image ahead of the partition, where a write aimed before the
    // volume's start would land.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + partition_start * sector_bytes, after.begin()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFat, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// Lists a tree to a small depth, reading each file's start; what it finds does not matter.
void walk(const std::u16string &path, int depth)
{
    Created directory = create(path, FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (!NT_SUCCESS(directory.status))
        return;
    auto names = list_children(directory.handle.get());
    if (!names)
        return;
    for (const Listed &item : *names) {
        // The root path already ends in a backslash and the deeper ones do not, so the separator
        // is added only where it is missing.
        std::u16string child = path + (path.back() == u'\\' ? u"" : u"\\") + item.name;
        if (item.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A damaged directory can lead back to itself or a parent, so the depth is what ends
            // the recursion. Starting with 3, the root and up to three levels below it are listed.
            if (depth > 0)
                walk(child, depth - 1);
        } else {
            (void)read_file(child);
        }
    }
}

TEST_F(DiskTest, RandomlyDamagedVolumesNeitherCrashNorHang)
{
    fs::path volume = folder / "volume.bin";
    fs::path image = folder / "disk.img";
    ASSERT_EQ(shell("mkfs.fat -F 12 -s 1 -r 32 -C '" + volume.string() + "' 128 >/dev/null; echo $?"), "0\n");
    put_bytes(folder / "data.bin", std::vector<char>(3000, 'd'));
    mtools("mmd", volume, "'::/A folder'");
    mtools("mcopy", volume, "'" + (folder / "data.bin").string() + "' '::/A folder/Long file name.bin'");
    mtools("mcopy", volume, "'" + (folder / "data.bin").string() + "' ::/SHORT.BIN");
    const auto pristine = bytes_of(volume);
    constexpr std::size_t damaged_region = 24 * sector_bytes; // the boot sector, both FATs, the root and some data
    constexpr int cases = 2000;
    // The fixed seed gives the same damage on each run, so a failing case can be repeated.
    std::mt19937 random(20261218);
    for (int n = 0; n < cases; ++n) {
        // Each case starts from the intact bytes, so damage does not pile up from one to the next.
        auto bytes = pristine;
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % damaged_region] = static_cast<char>(random());
        put_bytes(volume, bytes);
        disk_of_volume(volume, image, PARTITION_FAT_12);
        ASSERT_TRUE(disk::plug(image, {}).ok());
        walk(u"\\??\\D:\\", 3);
        (void)write_file(u"\\??\\D:\\A folder\\new file.txt", "written on a damaged volume");
        // The statuses of the walk and the write are ignored, since any error is acceptable on
        // such a volume; what counts is that both return and the disk can still be unplugged.
        ASSERT_TRUE(disk::unplug(image).ok());
    }
}

} // namespace
} // namespace nt::test

namespace nt::test {
namespace {

// Opens an existing file, never creating one, with the sharing spelled out by the caller.
Created create_shared(const std::u16string &path, ACCESS_MASK access, ULONG share)
{
    return create(path, access, FILE_OPEN, 0, FILE_ATTRIBUTE_NORMAL, share);
}

} // namespace

// An open that shares nothing keeps its sharing while other opens come and go: one for
// attributes only takes part in no decision, and must not let a deletion through after it.
TEST_P(FatVolume, AFileOpenedWithoutSharingCannotBeDeletedByAnotherOpen)
{
    const FatKind &kind = GetParam();
    make_volume(kind);
    plug_volume(kind);
    std::u16string path = root + u"held.txt";
    ASSERT_EQ(write_file(path, "kept"), STATUS_SUCCESS);
    Created holder = create_shared(path, FILE_GENERIC_READ | FILE_GENERIC_WRITE, 0);
    ASSERT_EQ(holder.status, STATUS_SUCCESS);
    {
        Created looker = create_shared(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        EXPECT_EQ(looker.status, STATUS_SUCCESS);
        EXPECT_EQ(create_shared(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE).status,
                  STATUS_SHARING_VIOLATION);
    }
    // The attributes-only open has closed by now. Its going must leave the holder's share counts
    // untouched, or this deletion would get through.
    EXPECT_EQ(create_shared(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE).status,
              STATUS_SHARING_VIOLATION);
    // The holder shares nothing, so reading is refused too, however much this open is willing to
    // share.
    EXPECT_EQ(create_shared(path, FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE).status, STATUS_SHARING_VIOLATION);
    holder.handle.reset();
    EXPECT_EQ(read_file(path).data, "kept");
}

} // namespace nt::test
