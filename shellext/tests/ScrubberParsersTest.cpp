// The scrubbers' parsers over crafted bytes: boot sectors, FAT chains, directory entries and MFT
// records, each with the damaged forms that must fail without touching anything.
#include "shellext/FatScrubberEntries.h"
#include "shellext/FileSystemDetect.h"
#include "shellext/NtfsScrubberRecord.h"
#include "shellext/RawVolumeFat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Builds file system structures in memory and hands them to the FAT and NTFS parsers, with no disk
// involved. The Put helpers store numbers low byte first, as both file systems do. Each group
// starts from a valid form, such as a boot sector, a ten-cluster FAT, a folder of 32-byte slots or
// an MFT record, and the failure tests spoil one thing in it. MFT records come in two states,
// protected for the disk or with their fix-ups undone; ApplyMftFixups leads from the first to the
// second, which the other record parsers expect.
void PutWord(Bytes &bytes, size_t offset, DWORD value)
{
    bytes[offset] = BYTE(value);
    bytes[offset + 1] = BYTE(value >> 8);
}

void PutDword(Bytes &bytes, size_t offset, DWORD value)
{
    // Low word first: 0x12345678 is stored as 78 56 34 12.
    PutWord(bytes, offset, value & 0xFFFF);
    PutWord(bytes, offset + 2, value >> 16);
}

// ---- boot sectors and FAT types ----

// A FAT16 boot sector of 512-byte sectors: 4 sectors a cluster, 1 reserved, 2 FATs of 40 sectors,
// 512 root entries, 40,000 sectors: (40000 - 1 - 80 - 32) / 4 = 9,971 clusters.
Bytes Fat16BootSector()
{
    Bytes sector(512, 0);
    PutWord(sector, 11, 512);
    sector[13] = 4;
    PutWord(sector, 14, 1);
    sector[16] = 2;
    PutWord(sector, 17, 512);
    PutWord(sector, 19, 40000);
    PutWord(sector, 22, 40);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return sector;
}

TEST(FatBootSector, AValidSectorGivesItsGeometry)
{
    FAT_GEOMETRY geometry;
    Bytes sector = Fat16BootSector();
    ASSERT_TRUE(ParseFatBootSector(sector.data(), 512, FALSE, geometry));
    // One reserved sector and two FATs of 40 put the root at 81; 512 entries of 32 bytes fill 32
    // sectors, so data starts at 113. The cluster count rounds down: 39,887 / 4 leaves three
    // sectors that make no cluster.
    EXPECT_EQ(geometry.RootStart, 81u);
    EXPECT_EQ(geometry.RootDirSectors, 32u);
    EXPECT_EQ(geometry.FirstDataSector, 113u);
    EXPECT_EQ(geometry.ClusterCount, (40000u - 113) / 4);
    EXPECT_EQ(geometry.BytesPerCluster, 2048u);
}

// One field overwritten in an otherwise valid sector, so the parse can fail for no other reason.
struct Damage {
    const char *what;
    size_t offset;
    int width; // 1, 2 or 4 bytes
    DWORD value;
};

class DamagedFatBootSector : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFatBootSector, FailsCleanly)
{
    Bytes sector = Fat16BootSector();
    const Damage &damage = GetParam();
    if (damage.width == 1)
        sector[damage.offset] = BYTE(damage.value);
    else if (damage.width == 2)
        PutWord(sector, damage.offset, damage.value);
    else
        PutDword(sector, damage.offset, damage.value);
    FAT_GEOMETRY geometry;
    EXPECT_FALSE(ParseFatBootSector(sector.data(), 512, FALSE, geometry)) << damage.what;
}

// 513 and 3 are not powers of two. A FAT of 8 sectors holds 8 * 512 / 2 = 2,048 entries, too few
// for 9,971 clusters. 90 sectors end before the data area, which starts at 113.
INSTANTIATE_TEST_SUITE_P(
    EachCheckedField, DamagedFatBootSector,
    ::testing::Values(Damage{"no signature", 510, 2, 0}, Damage{"zero bytes per sector", 11, 2, 0},
                      Damage{"513 bytes per sector", 11, 2, 513}, Damage{"8,192 bytes per sector", 11, 2, 8192},
                      Damage{"no sectors per cluster", 13, 1, 0}, Damage{"three sectors per cluster", 13, 1, 3},
                      Damage{"no reserved sector", 14, 2, 0}, Damage{"no FAT", 16, 1, 0},
                      Damage{"no root entries", 17, 2, 0}, Damage{"FAT too small for the clusters", 22, 2, 8},
                      Damage{"no FAT size", 22, 2, 0}, Damage{"fewer sectors than the metadata", 19, 2, 90}));

TEST(FatBootSector, Fat32RootClusterMustBeACluster)
{
    Bytes sector = Fat16BootSector();
    // Turns the sector into a FAT32 one: the root entry count and the 16-bit sizes go to 0, the
    // 32-bit fields at 32 and 36 take over, and 44 holds the root directory's first cluster.
    PutWord(sector, 17, 0);
    PutWord(sector, 19, 0);
    PutDword(sector, 32, 600000);
    PutWord(sector, 22, 0);
    PutDword(sector, 36, 1200);
    PutDword(sector, 44, 2);
    FAT_GEOMETRY geometry;
    ASSERT_TRUE(ParseFatBootSector(sector.data(), 512, TRUE, geometry));
    // Clusters are numbered from 2 to ClusterCount + 1, so ClusterCount + 2 is the first number
    // past the end. The list is made once, from the good parse, before a failing one can touch
    // geometry.
    for (DWORD root : {0u, 1u, geometry.ClusterCount + 2}) {
        PutDword(sector, 44, root);
        EXPECT_FALSE(ParseFatBootSector(sector.data(), 512, TRUE, geometry)) << root;
    }
}

TEST(FatType, FewerThan4085ClustersIsFat12)
{
    // The type follows from the cluster count alone: 4,084 is the last FAT12 count and 4,085 the
    // first FAT16 one.
    struct {
        DWORD clusters;
        int state;
    } cases[] = {{1, FAT_STATE_FAT12},    {4080, FAT_STATE_FAT12}, {4081, FAT_STATE_FAT12},
                 {4084, FAT_STATE_FAT12}, {4085, FAT_STATE_FAT16}, {65524, FAT_STATE_FAT16}};
    for (auto c : cases)
        EXPECT_EQ(FatStateOfClusterCount(c.clusters), c.state) << c.clusters;
}

// ---- FAT tables and chains ----

struct SmallFat16 {
    SmallFat16()
    {
        geometry.ClusterCount = 10; // clusters 2 to 11
        // Entries 0 and 1 belong to no cluster, so ten clusters need 12 entries of two bytes.
        fat.assign(2 * 12, 0);
    }
    void Set(DWORD cluster, DWORD value) { PutWord(fat, 2 * cluster, value); }
    BOOL Walk(DWORD first)
    {
        return WalkClusterChain(fat.data(), DWORD(fat.size()), geometry, FatTypeValues(FAT_STATE_FAT16), first,
                                clusters);
    }
    FAT_GEOMETRY geometry{};
    Bytes fat;
    CDWordArray clusters;
};

TEST(ClusterChain, AChainEndingInAnEndMarkGivesItsClusters)
{
    SmallFat16 volume;
    volume.Set(2, 5);
    volume.Set(5, 11);
    volume.Set(11, 0xFFFF);
    ASSERT_TRUE(volume.Walk(2));
    ASSERT_EQ(volume.clusters.GetSize(), 3);
    EXPECT_EQ(volume.clusters[2], 11u);
    EXPECT_TRUE(CheckFatTable(volume.fat.data(), DWORD(volume.fat.size()), volume.geometry,
                              FatTypeValues(FAT_STATE_FAT16)));
}

TEST(ClusterChain, BrokenChainsEndTheWalkAsAnError)
{
    // The walk must come to an end on a loop too. 12 is one past the last cluster, and 0xFFF7 is
    // FAT16's bad-cluster mark, which must not pass for an end mark.
    struct {
        const char *what;
        DWORD first;
        std::vector<std::pair<DWORD, DWORD>> entries;
    } cases[] = {
        {"a loop", 2, {{2, 3}, {3, 4}, {4, 2}}},
        {"a cluster pointing at itself", 2, {{2, 2}}},
        {"a free cluster inside", 2, {{2, 3}, {3, 0}}},
        {"a value of 1", 2, {{2, 1}}},
        {"beyond the last cluster", 2, {{2, 12}}},
        {"a bad cluster inside", 2, {{2, 0xFFF7}}},
        {"a start below 2", 1, {}},
        {"a start beyond the last cluster", 12, {}},
    };
    for (const auto &c : cases) {
        SmallFat16 volume;
        for (auto [cluster, value] : c.entries)
            volume.Set(cluster, value);
        EXPECT_FALSE(volume.Walk(c.first)) << c.what;
    }
}

TEST(ClusterChain, AFatWithAValueOutsideTheClustersFailsItsCheck)
{
    SmallFat16 volume;
    // The check is given no chain to follow, so a bad value is found even in a cluster that no
    // walk reaches.
    volume.Set(7, 12);
    EXPECT_FALSE(CheckFatTable(volume.fat.data(), DWORD(volume.fat.size()), volume.geometry,
                               FatTypeValues(FAT_STATE_FAT16)));
    // A FAT that ends before the last cluster's entry fails too.
    SmallFat16 shorter;
    // Two bytes less cut off the entry of cluster 11. The other entries are zero, which means
    // free, so only the size can fail it.
    EXPECT_FALSE(CheckFatTable(shorter.fat.data(), DWORD(shorter.fat.size() - 2), shorter.geometry,
                               FatTypeValues(FAT_STATE_FAT16)));
}

TEST(ClusterChain, Fat12EntriesArePackedTwoInThreeBytes)
{
    FAT_GEOMETRY geometry{};
    geometry.ClusterCount = 4084; // up to cluster 4085 = 0xFF5, above FAT12's end-of-chain threshold
    Bytes fat((4086 * 3 + 1) / 2, 0);
    auto set = [&](DWORD cluster, DWORD value) {
        // An entry takes one and a half bytes: cluster 2 starts at byte 3 and cluster 3 at byte 4,
        // which they share. An odd cluster has the upper 12 bits of its word and an even one the
        // lower 12; the other four bits belong to the neighbour and are kept.
        DWORD offset = cluster + cluster / 2;
        DWORD word = fat[offset] | (fat[offset + 1] << 8);
        word = (cluster & 1) ? (word & 0x000F) | (value << 4) : (word & 0xF000) | value;
        PutWord(fat, offset, word);
    };
    set(2, 3);
    set(3, 0xFF5);
    set(0xFF5, 0xFFF);
    CDWordArray clusters;
    ASSERT_TRUE(WalkClusterChain(fat.data(), DWORD(fat.size()), geometry, FatTypeValues(FAT_STATE_FAT12), 2, clusters));
    ASSERT_EQ(clusters.GetSize(), 3);
    EXPECT_EQ(clusters[2], 0xFF5u);
}

// ---- directory entries ----

std::array<BYTE, 32> ShortEntry(const char name11[12], BYTE attributes = 0x20)
{
    std::array<BYTE, 32> entry{};
    // The name is given as it is stored: eight characters and three of extension, padded with
    // spaces, without a dot.
    std::memcpy(entry.data(), name11, 11);
    entry[11] = attributes;
    entry[26] = 9; // a first cluster and a size, which must leave with the entry
    entry[28] = 100;
    return entry;
}

std::array<BYTE, 32> LongEntry(BYTE ordinal, BYTE checksum, char letter = 'x')
{
    std::array<BYTE, 32> entry{};
    // The low bits number the piece, and 0x40 marks the last piece, which comes first on disk: a
    // two-piece name is 0x42, then 0x01.
    entry[0] = ordinal;
    entry[1] = BYTE(letter);
    entry[11] = 0x0F;
    // Ties the piece to the short entry that follows it, whose name must give the same checksum.
    entry[13] = checksum;
    return entry;
}

std::array<BYTE, 32> Deleted(std::array<BYTE, 32> entry)
{
    // The delete mark overwrites a short entry's first character or a long piece's ordinal; the
    // other 31 bytes stay.
    entry[0] = 0xE5;
    return entry;
}

Bytes Folder(std::initializer_list<std::array<BYTE, 32>> entries, size_t slots = 16)
{
    // The zeroed slots after the entries act as the end of the directory. The copies below are not
    // bounded, so there may be no more entries than slots.
    Bytes bytes(slots * 32, 0);
    size_t at = 0;
    for (const auto &entry : entries) {
        std::memcpy(bytes.data() + at, entry.data(), 32);
        at += 32;
    }
    return bytes;
}

std::string EntryName(const Bytes &folder, size_t index)
{
    return std::string(reinterpret_cast<const char *>(folder.data() + index * 32), 11);
}

// This run deleted SECRET.DOC in \DOCS\ (and, by the write probe's rule, PEZZZZZZ.LTO anywhere).
BOOL DeletedSecretDoc(const CString &name, const CString &folder, void *, CString &full)
{
    // The name arrives without its first character, which the delete mark overwrote. The full name
    // is handed back because the long name's checksum is taken over all of it.
    if (folder == "\\DOCS\\" && name == "ECRET.DOC") {
        full = "SECRET.DOC";
        return TRUE;
    }
    if (name == "EZZZZZZ.LTO") {
        full = "PEZZZZZZ.LTO";
        return TRUE;
    }
    return FALSE;
}

int Scrub(Bytes &folder)
{
    return ScrubDirectoryEntries(folder.data(), DWORD(folder.size()), "\\DOCS\\", DeletedSecretDoc, NULL);
}

TEST(DirectoryEntries, TheMatchedDeletedFileLeavesWithItsLongName)
{
    BYTE checksum = ShortNameChecksum("SECRET.DOC");
    Bytes folder = Folder({ShortEntry("KEEP    TXT"), Deleted(LongEntry(0x42, checksum)),
                           Deleted(LongEntry(0x01, checksum)), Deleted(ShortEntry("SECRET  DOC")),
                           ShortEntry("AFTER   TXT")});
    ASSERT_EQ(Scrub(folder), DIRECTORY_CHANGED);
    EXPECT_EQ(EntryName(folder, 0), "KEEP    TXT");
    // Slots 1 to 3 go and AFTER moves up from slot 4. Everything from byte 64 on must then be
    // zero, so its old copy and the removed entry's first cluster and size are gone too.
    EXPECT_EQ(EntryName(folder, 1), "AFTER   TXT");
    EXPECT_TRUE(std::all_of(folder.begin() + 64, folder.end(), [](BYTE b) { return b == 0; }));
}

TEST(DirectoryEntries, ALiveEntryBetweenALongNameAndTheMatchKeepsBothApart)
{
    BYTE checksum = ShortNameChecksum("SECRET.DOC");
    // The long piece has the right checksum, so only the live entry between it and the match tells
    // that they are not a pair.
    Bytes folder = Folder({Deleted(LongEntry(0x41, checksum)), ShortEntry("KEEP    TXT"),
                           Deleted(ShortEntry("SECRET  DOC"))});
    ASSERT_EQ(Scrub(folder), DIRECTORY_CHANGED);
    EXPECT_EQ(folder[0], 0xE5); // the long name before the live entry is not the match's
    EXPECT_EQ(EntryName(folder, 1), "KEEP    TXT");
    EXPECT_EQ(folder[64], 0);
}

TEST(DirectoryEntries, OnlyLongNamesWithTheMatchChecksumAreCleared)
{
    BYTE checksum = ShortNameChecksum("SECRET.DOC");
    Bytes folder = Folder({Deleted(LongEntry(0x41, BYTE(checksum + 1))), Deleted(LongEntry(0x41, checksum)),
                           Deleted(ShortEntry("SECRET  DOC"))});
    ASSERT_EQ(Scrub(folder), DIRECTORY_CHANGED);
    EXPECT_EQ(folder[0], 0xE5);
    EXPECT_EQ(folder[13], BYTE(checksum + 1));
    EXPECT_EQ(folder[32], 0);
}

TEST(DirectoryEntries, DeletedEntriesOfOtherFilesStay)
{
    BYTE checksum = ShortNameChecksum("OTHER.DOC");
    Bytes folder = Folder({Deleted(LongEntry(0x41, checksum)), Deleted(ShortEntry("OTHER   DOC"))});
    Bytes before = folder;
    // The callback does not know OTHER.DOC, so its long piece stays as well, although its checksum
    // fits.
    EXPECT_EQ(Scrub(folder), DIRECTORY_UNCHANGED);
    EXPECT_EQ(folder, before);
}

TEST(DirectoryEntries, TheWriteProbeIsClearedAndTheEntriesAfterItMoveUp)
{
    Bytes folder = Folder({ShortEntry("ONE     TXT"), Deleted(ShortEntry("PEZZZZZZLTO")), ShortEntry("TWO     TXT")});
    ASSERT_EQ(Scrub(folder), DIRECTORY_CHANGED);
    EXPECT_EQ(EntryName(folder, 1), "TWO     TXT");
    EXPECT_EQ(folder[64], 0);
}

TEST(DirectoryEntries, BrokenAndOrphanedLiveLongNamesAreCleared)
{
    BYTE keep = ShortNameChecksum("KEEP.TXT");
    // 0x41 both starts and completes a one-piece set, so it survives while the 0x42 before it, cut
    // short, goes. A set with a wrong checksum or a missing number goes whole. The live short
    // entry stays in each case and moves up to close the gap.
    struct {
        const char *what;
        Bytes folder;
        size_t kept_long_names;
    } cases[] = {
        {"an orphan piece", Folder({LongEntry(0x01, keep), ShortEntry("KEEP    TXT")}), 0},
        {"a whole set", Folder({LongEntry(0x42, keep), LongEntry(0x01, keep), ShortEntry("KEEP    TXT")}), 2},
        {"a set cut by another start", Folder({LongEntry(0x42, keep), LongEntry(0x41, keep), ShortEntry("KEEP    TXT")}), 1},
        {"a set with another checksum inside",
         Folder({LongEntry(0x42, keep), LongEntry(0x01, BYTE(keep + 1)), ShortEntry("KEEP    TXT")}), 0},
        {"a set skipping an ordinal",
         Folder({LongEntry(0x43, keep), LongEntry(0x01, keep), ShortEntry("KEEP    TXT")}), 0},
    };
    for (auto &c : cases) {
        Scrub(c.folder);
        size_t long_names = 0;
        // Counts the long pieces left at the front; the short entry's attribute, 0x20, ends the
        // loop.
        while ((c.folder[long_names * 32 + 11] & 0x3F) == 0x0F)
            ++long_names;
        EXPECT_EQ(long_names, c.kept_long_names) << c.what;
        EXPECT_EQ(EntryName(c.folder, long_names), "KEEP    TXT") << c.what;
    }
}

TEST(DirectoryEntries, NothingAfterTheEndMarkIsTouched)
{
    Bytes folder = Folder({ShortEntry("ONE     TXT")});
    Bytes stale = Folder({Deleted(ShortEntry("SECRET  DOC"))});
    // The callback would match SECRET.DOC here, so only the end mark in slot 1 keeps these bytes
    // as they are.
    std::memcpy(folder.data() + 64, stale.data(), 32); // beyond the 0x00 entry at 32
    Bytes before = folder;
    EXPECT_EQ(Scrub(folder), DIRECTORY_UNCHANGED);
    EXPECT_EQ(folder, before);
}

TEST(DirectoryEntries, DeletedNamesLoseOnlyTheirFirstCharacter)
{
    auto entry = Deleted(ShortEntry("SECRET  DOC"));
    EXPECT_STREQ(DeletedEntryName(entry.data()), "ECRET.DOC");
    auto bare = ShortEntry("README     ");
    EXPECT_STREQ(ShortEntryName(bare.data()), "README");
    // The checksum of the published algorithm over "README     ".
    BYTE sum = 0;
    // Rotates right by one bit, then adds, over all eleven padded bytes. ShortNameChecksum is
    // given the bare name and must count the padding too, or the sums would differ.
    for (char c : std::string("README     "))
        sum = BYTE(((sum & 1) << 7) + (sum >> 1) + BYTE(c));
    EXPECT_EQ(ShortNameChecksum("README"), sum);
}

// ---- MFT records ----

constexpr DWORD record_size = 1024;

// A record as the file system leaves it on the volume: $STANDARD_INFORMATION-like filler, a
// $FILE_NAME with `name`, a non-resident $DATA with `runs`, fix-ups applied for the disk.
struct RecordBuilder {
    Bytes record = Bytes(record_size, 0);
    // Where the next attribute goes. The three fix-up words at 48 end at 54, and 56 is the next
    // multiple of 8.
    DWORD at = 56;

    RecordBuilder(WORD flags = 0)
    {
        std::memcpy(record.data(), "FILE", 4);
        PutWord(record, 4, 48);
        // Three words: the update sequence number and one saved word for each of the two 512-byte
        // strides.
        PutWord(record, 6, 3);
        PutWord(record, 16, 7); // sequence number
        PutWord(record, 20, 56);
        PutWord(record, 22, flags);
        PutDword(record, 28, record_size);
        PutDword(record, 44, 40); // record number
    }
    RecordBuilder &FileName(const std::u16string &name)
    {
        // For a name of 12 characters the value is 66 + 24 = 90 bytes; with the 24-byte header
        // that makes 114, rounded up to 120. The next attribute then starts at 56 + 120 = 176.
        DWORD value = 66 + DWORD(name.size()) * 2;
        DWORD length = (24 + value + 7) & ~7u;
        PutDword(record, at, 0x30);
        PutDword(record, at + 4, length);
        PutDword(record, at + 16, value);
        PutWord(record, at + 20, 24);
        record[at + 24 + 64] = BYTE(name.size());
        std::memcpy(record.data() + at + 24 + 66, name.data(), name.size() * 2);
        at += length;
        return *this;
    }
    RecordBuilder &Data(const Bytes &runs, ULONGLONG valid_length = 0)
    {
        // The extra byte is the zero that ends the run list; the record is zeroed already, so it
        // only needs room.
        DWORD length = (64 + DWORD(runs.size()) + 1 + 7) & ~7u;
        PutDword(record, at, 0x80);
        PutDword(record, at + 4, length);
        record[at + 8] = 1;
        PutWord(record, at + 32, 64);
        std::memcpy(record.data() + at + 56, &valid_length, 8);
        std::memcpy(record.data() + at + 64, runs.data(), runs.size());
        at += length;
        return *this;
    }
    // Must come last, as it writes the end mark after the last attribute and sets the used size.
    // With protect false the record is left as it would be after ApplyMftFixups, ready for the
    // other parsers.
    Bytes Finish(bool protect = true)
    {
        PutDword(record, at, 0xFFFFFFFF);
        PutDword(record, 24, at + 8);
        if (protect) {
            PutWord(record, 48, 0x0042);
            for (DWORD stride = 1; stride <= 2; ++stride) {
                // The stride's last word is saved before the sequence number replaces it: the word
                // at 510 goes to 50, the one at 1022 to 52.
                std::memcpy(record.data() + 48 + 2 * stride, record.data() + stride * 512 - 2, 2);
                PutWord(record, stride * 512 - 2, 0x0042);
            }
        }
        return record;
    }
};

TEST(MftRecord, TheNameOfAFreeRecordIsReadAfterItsFixups)
{
    Bytes record = RecordBuilder().FileName(u"Pe00a000.lto").Finish();
    ASSERT_TRUE(ApplyMftFixups(record.data(), record_size));
    CString name;
    ASSERT_TRUE(GetMftRecordName(record.data(), record_size, name));
    EXPECT_STREQ(name, "Pe00a000.lto");
    EXPECT_TRUE(IsFreeWipeRecord(record.data(), record_size));
}

TEST(MftRecord, AWrongFixupWordFailsTheRecord)
{
    Bytes record = RecordBuilder().FileName(u"Pe000000.lto").Finish();
    PutWord(record, 1022, 0x0043);
    EXPECT_FALSE(ApplyMftFixups(record.data(), record_size));
    Bytes miscounted = RecordBuilder().FileName(u"Pe000000.lto").Finish();
    PutWord(miscounted, 6, 9); // more strides than the record has
    EXPECT_FALSE(ApplyMftFixups(miscounted.data(), record_size));
}

TEST(MftRecord, WipeNamesAreTheEnginesCounterNamesAndCaseCounts)
{
    // Personal.doc and Xx000000.lto pass too, so the rule is not bound to the letters Pe, to
    // digits or to one extension. One character more or less before the dot fails, and so does the
    // name in capitals.
    struct {
        const char *name;
        BOOL wipe;
    } cases[] = {{"Pe000000.lto", TRUE},  {"Pevvvvvv.lto", TRUE},  {"Personal.doc", TRUE},
                 {"Xx000000.lto", TRUE},  {"PE000000.LTO", FALSE}, {"Pe0000000.lto", FALSE},
                 {"Pe00000.lto", FALSE},  {"report.txt", FALSE},   {"", FALSE}};
    for (auto c : cases)
        EXPECT_EQ(IsWipeName(c.name), c.wipe) << c.name;
}

TEST(MftRecord, InUseRecordsAreNeverWipeRecords)
{
    Bytes record = RecordBuilder(MFT_RECORD_IN_USE).FileName(u"Pe000000.lto").Finish();
    ASSERT_TRUE(ApplyMftFixups(record.data(), record_size));
    // The name would match, so the in-use flag alone decides. BlankFreeRecord refuses by itself
    // and does not rely on the caller having asked first.
    EXPECT_FALSE(IsFreeWipeRecord(record.data(), record_size));
    EXPECT_FALSE(BlankFreeRecord(record.data(), record_size));
}

TEST(MftRecord, MalformedAttributesFailTheWalk)
{
    // The true length is 120. A length of 0 would keep a walk on the spot, 16 is less than the
    // 24-byte header, 0x61 is not a multiple of 8, and 4,096 leads out of the record.
    struct {
        const char *what;
        DWORD length; // written over the $FILE_NAME attribute's length
    } cases[] = {{"zero length", 0}, {"shorter than a header", 16}, {"unaligned", 0x61}, {"past the used bytes", 4096}};
    for (auto c : cases) {
        Bytes record = RecordBuilder().FileName(u"Pe000000.lto").Finish(false);
        PutDword(record, 56 + 4, c.length);
        CString name;
        EXPECT_FALSE(GetMftRecordName(record.data(), record_size, name)) << c.what;
        EXPECT_TRUE(name.IsEmpty()) << c.what;
        EXPECT_FALSE(IsFreeWipeRecord(record.data(), record_size)) << c.what;
        MFT_RUN_TABLE table{};
        EXPECT_FALSE(ParseMftDataRuns(record.data(), record_size, table)) << c.what;
    }
    Bytes unended = RecordBuilder().FileName(u"Pe000000.lto").Finish(false);
    PutDword(unended, 24, 56 + 120); // used bytes end right after the name, without the end mark
    MFT_RUN_TABLE table{};
    EXPECT_FALSE(ParseMftDataRuns(unended.data(), record_size, table)); // a walk to the end finds none
    CString name;
    Bytes name_too_long = RecordBuilder().FileName(u"Pe000000.lto").Finish(false);
    // 200 characters would need 66 + 400 bytes, but the value has 90.
    name_too_long[56 + 24 + 64] = 200;
    EXPECT_FALSE(GetMftRecordName(name_too_long.data(), record_size, name));
}

TEST(MftRecord, DataRunsGiveClustersRelativeToTheRunBefore)
{
    // 0x10 clusters at 0x1000, then 0x20 at 0x1000 - 0x100 (a negative offset of two bytes).
    Bytes record = RecordBuilder(MFT_RECORD_IN_USE).Data({0x21, 0x10, 0x00, 0x10, 0x21, 0x20, 0x00, 0xFF}).Finish(false);
    MFT_RUN_TABLE table{};
    ASSERT_TRUE(ParseMftDataRuns(record.data(), record_size, table));
    ASSERT_EQ(table.Count, 2u);
    EXPECT_EQ(table.Runs[0].FirstCluster, 0x1000);
    EXPECT_EQ(table.Runs[1].FirstCluster, 0x0F00);
    // A run begins in the file where the one before it ends, here 0x10 clusters in; the two
    // together cover 0x10 + 0x20.
    EXPECT_EQ(table.Runs[1].FirstVcn, 0x10u);
    EXPECT_EQ(table.ClustersCovered, 0x30u);
}

TEST(MftRecord, RunFieldsOutsideOneToEightBytesFail)
{
    // In a run's first byte the low half gives the size of the length field and the high half that
    // of the offset. 0x88 asks for 16 bytes where the attribute has 7 left. The offset 0x80 is
    // read as -128, and the first run counts from cluster 0.
    struct {
        const char *what;
        Bytes runs;
    } cases[] = {
        {"a nine-byte length", {0x19, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}},
        {"a nine-byte offset", {0x91, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a zero-byte length", {0x10, 0x10}},
        {"a hole (no offset)", {0x01, 0x10}},
        {"a zero length", {0x11, 0x00, 0x10}},
        {"a field past the attribute", {0x88}},
        {"a cluster below zero", {0x11, 0x01, 0x80}},
    };
    for (const auto &c : cases) {
        Bytes record = RecordBuilder(MFT_RECORD_IN_USE).Data(c.runs).Finish(false);
        MFT_RUN_TABLE table{};
        EXPECT_FALSE(ParseMftDataRuns(record.data(), record_size, table)) << c.what;
    }
}

TEST(MftRecord, AResidentMftDataFails)
{
    Bytes record = RecordBuilder(MFT_RECORD_IN_USE).Data({0x11, 1, 1}).Finish(false);
    // Clears only the non-resident flag; the run bytes stay valid, so the flag alone must make the
    // parse fail.
    record[56 + 8] = 0;
    MFT_RUN_TABLE table{};
    EXPECT_FALSE(ParseMftDataRuns(record.data(), record_size, table));
}

TEST(MftRecord, TheBlankIsAWellFormedFreeRecordKeepingItsSequenceNumber)
{
    Bytes record = RecordBuilder().FileName(u"Pe000000.lto").Data({0x11, 4, 0x30}).Finish();
    ASSERT_TRUE(ApplyMftFixups(record.data(), record_size));
    // Takes the record with its fix-ups undone and leaves it protected again, with the number
    // raised from 0x0042 to 0x0043. That is why the fix-ups are applied once more before the
    // header is read.
    ASSERT_TRUE(BlankFreeRecord(record.data(), record_size));
    // As written to the volume: protected by a fresh update sequence number.
    EXPECT_EQ(record[48] | (record[49] << 8), 0x0043);
    EXPECT_EQ(record[510] | (record[511] << 8), 0x0043);
    EXPECT_EQ(record[1022] | (record[1023] << 8), 0x0043);
    ASSERT_TRUE(ApplyMftFixups(record.data(), record_size));
    MFT_RECORD_HEADER header;
    std::memcpy(&header, record.data(), sizeof(header));
    EXPECT_EQ(header.UpdateSequenceOffset, 48);
    EXPECT_EQ(header.UpdateSequenceCount, 3);
    EXPECT_EQ(header.SequenceNumber, 7);
    EXPECT_EQ(header.FirstAttributeOffset, 56);
    EXPECT_EQ(header.Flags, 0);
    // 56 bytes up to the first attribute, then 8 for the end mark.
    EXPECT_EQ(header.BytesInUse, 64u);
    EXPECT_EQ(header.BytesAllocated, record_size);
    EXPECT_EQ(header.BaseRecord, 0u);
    EXPECT_EQ(record[44], 40); // the record's own number stays
    EXPECT_EQ(std::memcmp(record.data() + 56, "\xFF\xFF\xFF\xFF", 4), 0);
    EXPECT_TRUE(std::all_of(record.begin() + 60, record.end(), [](BYTE b) { return b == 0; }));
    CString name;
    // A record without a name is a success with an empty name, unlike a broken walk, which fails.
    EXPECT_TRUE(GetMftRecordName(record.data(), record_size, name));
    EXPECT_TRUE(name.IsEmpty());
}

TEST(MftRecord, ABlankRefusesABadAllocationSize)
{
    for (DWORD allocated : {0u, 512u, 2048u}) {
        Bytes record = RecordBuilder().FileName(u"Pe000000.lto").Finish();
        ASSERT_TRUE(ApplyMftFixups(record.data(), record_size));
        PutDword(record, 28, allocated);
        // Copied after the bad size is written, so the comparison shows that a refusal changes
        // nothing.
        Bytes before = record;
        EXPECT_FALSE(BlankFreeRecord(record.data(), record_size)) << allocated;
        EXPECT_EQ(record, before) << allocated;
    }
}

TEST(NtfsBootSector, DamagedFieldsFail)
{
    auto boot = [] {
        Bytes sector(512, 0);
        std::memcpy(sector.data() + 3, "NTFS    ", 8);
        PutWord(sector, 11, 512);
        sector[13] = 8;
        PutDword(sector, 40, 80000);
        PutDword(sector, 48, 4);
        sector[64] = 0xF6; // 2^10-byte records
        sector[510] = 0x55;
        sector[511] = 0xAA;
        return sector;
    };
    NTFS_VOLUME_LAYOUT layout;
    Bytes good = boot();
    ASSERT_TRUE(ParseNtfsBootSector(good.data(), 512, layout));
    EXPECT_EQ(layout.BytesPerCluster, 4096u);
    EXPECT_EQ(layout.BytesPerFileRecord, 1024u);
    EXPECT_EQ(layout.TotalClusters, 10000u);
    // One byte is enough to spoil a field: 1 at offset 11 makes 0x0201 = 513 bytes a sector, and
    // 0xF8 is -8, which stands for records of 2^8 = 256 bytes.
    struct {
        const char *what;
        size_t offset;
        BYTE value;
    } cases[] = {{"no signature", 3, 'X'}, {"odd sector size", 11, 1},        {"no sectors per cluster", 13, 0},
                 {"three sectors per cluster", 13, 3}, {"no record size", 64, 0}, {"tiny records", 64, 0xF8},
                 {"MFT at cluster 0", 48, 0},          {"boot mark", 511, 0}};
    for (auto c : cases) {
        Bytes sector = boot();
        sector[c.offset] = c.value;
        EXPECT_FALSE(ParseNtfsBootSector(sector.data(), 512, layout)) << c.what;
    }
}

} // namespace
