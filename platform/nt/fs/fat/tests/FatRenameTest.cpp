// Renames that the directories have no room for: refused, with the file or folder left where it
// was, judged by fsck.fat and mtools on the unplugged volume.
#include "FatVolumeFixture.h"

namespace nt::test {
namespace {

constexpr std::size_t data_bytes = 3000; // of each file with data: six clusters

struct RenameCase {
    const char *why;
    const char16_t *from; // below the root
    const char16_t *to;   // below the root
    NTSTATUS status;
};

const RenameCase rename_cases[] = {
    {"a file into the full root under a long name", u"SUB\\DATA.BIN", u"A long name.bin", STATUS_DISK_FULL},
    {"a folder with a tree into the full root", u"SUB\\TREE", u"Another long name", STATUS_DISK_FULL},
    {"a longer name in the full root itself", u"F01.TXT", u"F01 renamed long.txt", STATUS_DISK_FULL},
    {"into a folder that cannot grow on the full disk", u"SUB\\DATA.BIN", u"DEST\\DATA.BIN", STATUS_DISK_FULL},
    {"a name of the same size in the full root takes the old one's place", u"F02.TXT", u"G02.TXT", STATUS_SUCCESS},
    {"a name that only changes case", u"F03.TXT", u"f03.txt", STATUS_SUCCESS},
};

// A 1 MiB FAT12 volume of 512-byte clusters whose sixteen root entries are all taken, whose DEST
// folder fills its one cluster, and whose last free cluster FILL.BIN has.
class FullVolume : public FatVolumeTest {
protected:
    void SetUp() override
    {
        FatVolumeTest::SetUp();
        make_volume("-F 12 -s 1 -r 16", 1024);
        put_bytes(folder / "data", std::vector<char>(data_bytes, 'd'));
        put_bytes(folder / "empty", {});
        // Appended piece by piece: GCC 12's optimiser misreads a chain of + on a temporary.
        auto copy = [&](const char *from, const std::string &to) {
            std::string files = "'";
            files += (folder / from).string();
            files += "' '";
            files += to;
            files += "'";
            mtools("mcopy", volume, files);
        };
        mtools("mmd", volume, "::/SUB ::/SUB/TREE ::/DEST");
        copy("data", "::/SUB/DATA.BIN");
        copy("data", "::/SUB/TREE/LEAF.BIN");
        for (int i = 1; i <= 14; ++i)
            copy("empty", "::/DEST/D" + std::to_string(i) + ".TXT");
        for (int i = 1; i <= 13; ++i)
            copy("data", "::/F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".TXT");
        std::uint64_t free_bytes = free_bytes_of(mtools("mdir", volume, "::"));
        put_bytes(folder / "fill", std::vector<char>(free_bytes, 'f'));
        copy("fill", "::/FILL.BIN");
        ASSERT_EQ(free_bytes_of(mtools("mdir", volume, "::")), 0u);
        ASSERT_EQ(raw_root_entries(volume).size(), 16u);
    }

    // mdir's "1 019 904 bytes free" as a number.
    static std::uint64_t free_bytes_of(const std::string &listing)
    {
        std::size_t end = listing.find(" bytes free");
        std::size_t start = listing.rfind('\n', end) + 1;
        std::string digits;
        for (char c : listing.substr(start, end - start))
            if (c >= '0' && c <= '9')
                digits += c;
        return std::stoull(digits);
    }
};

TEST_F(FullVolume, ARenameWithoutRoomIsRefusedAndLosesNothing)
{
    plug_volume(PARTITION_FAT_12);
    for (const RenameCase &c : rename_cases)
        EXPECT_EQ(rename_to(root + c.from, root + c.to, false), c.status) << c.why;
    const std::string data(data_bytes, 'd');
    for (const char16_t *path : {u"SUB\\DATA.BIN", u"SUB\\TREE\\LEAF.BIN", u"F01.TXT", u"G02.TXT"})
        EXPECT_TRUE(read_file(root + path).data == data) << narrow(path);
    unplug_volume();

    EXPECT_EQ(fsck(), "");
    std::string tree = mtools("mdir", volume, "-/ -b ::");
    for (const char *path : {"::/SUB/DATA.BIN", "::/SUB/TREE/", "::/SUB/TREE/LEAF.BIN", "::/F01.TXT", "::/G02.TXT",
                             "::/f03.txt", "::/DEST/D14.TXT", "::/FILL.BIN"})
        EXPECT_NE(tree.find(path), std::string::npos) << path << " not in\n" << tree;
    for (const char *gone : {"A long name.bin", "Another long name", "F01 renamed long.txt", "::/DEST/DATA.BIN", "::/F02.TXT"})
        EXPECT_EQ(tree.find(gone), std::string::npos) << gone << " in\n" << tree;
    EXPECT_TRUE(mtools("mtype", volume, "::/SUB/TREE/LEAF.BIN") == data);
    EXPECT_EQ(raw_root_entries(volume).size(), 16u);
}

} // namespace
} // namespace nt::test
