// The saved-volume store against VolStore.bin on a machine: records as the file holds them,
// their survival across loads, validation, re-identification and compaction.
#include "OnAMachineForTheEngine.h"
#include "PartitionedDisk.h"

#include "engine/VolumeStore.h"

#include <shlwapi.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

namespace engine::testing {
namespace {

// Works CVolumeStore through its public calls and checks both what it lists and the raw records it
// leaves in VolStore.bin. The fixture starts the driver, opens a client and hands it to a store.
// NewStore acts as a restart: the old store compacts the file as it goes and a new one loads it. A
// record's number is its place in the file, and removed records keep theirs until compaction.
// SavedPartitions adds disks that can be unplugged and come back under another number.
std::string file_bytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same seed gives the same bytes, so a test can rebuild what a container holds instead of
// keeping it. A shorter text is the start of a longer one with the same seed: 512 bytes of seed 2
// equal the first 512 of 4096.
std::string random_bytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

VolumeStoreRecord entry_record(const std::string &path, BYTE flags = VOLSTORE_FLAG_IN_USE,
                               DWORD magic = VOLSTORE_MAGIC)
{
    VolumeStoreRecord record;
    std::memset(&record, 0, sizeof record);
    record.Magic = magic;
    record.Flags = flags;
    std::strncpy(record.Label, "label", sizeof record.Label - 1);
    // A path as long as the field or longer fills it without a terminator, which the test of
    // damaged files needs. A shorter one is ended by the zeros set above.
    std::memcpy(record.Path, path.data(), std::min(path.size(), sizeof record.Path));
    return record;
}

// The driver runs as the program's first start leaves it; the store reaches it through its client.
class SavedVolumes : public OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        OnAMachineForTheEngine::SetUp();
        // The order matters: the client opens the running driver, and NewStore gives the open
        // client to the store before it loads.
        start_driver();
        ASSERT_TRUE(client.Open());
        store_path = machine.c_drive("WINDOWS/system32/VolStore.bin");
        NewStore();
    }
    void TearDown() override
    {
        // The store goes first, since it has a pointer to the client and still compacts its file
        // on the machine.
        store.reset();
        client.Close();
        OnAMachineForTheEngine::TearDown();
    }

    void start_driver()
    {
        place_driver(KORVDRV_IMAGE);
        SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        SC_HANDLE service = CreateServiceA(manager, "Velmor", "Velmor", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\Korvana\\Korvdrv.sys",
                                           NULL, NULL, NULL, NULL, NULL);
        ASSERT_NE(service, nullptr);
        // Not an ASSERT, so that the handles below are closed even if the start fails.
        EXPECT_TRUE(StartServiceA(service, 0, NULL)) << GetLastError();
        // This only marks the service: Windows removes it once it has stopped and its handles are
        // closed, so the driver keeps running.
        DeleteService(service);
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }

    // A store as the next start of the program has it: the one before it compacts on its way out.
    void NewStore()
    {
        // The old store has to finish its compaction before the new one reads the file.
        store.reset();
        store.emplace();
        store->SetDriverClient(&client);
        store->SetDriveNameSource(&NameDrive);
        store->Load();
    }

    // The same name and serial for whatever drive is asked about; the partition test finds them
    // again as a record's label and value.
    static BOOL NameDrive(LPCSTR, CString &name, DWORD &serial)
    {
        name = "USB Flash Disk";
        serial = 0x1234ABCD;
        return TRUE;
    }

    std::vector<VolumeStoreRecord> file_records() const
    {
        std::string bytes = file_bytes(store_path);
        // The division drops an incomplete record at the end. The copy relies on VolumeStoreRecord
        // being VOLSTORE_RECORD_SIZE bytes long.
        std::vector<VolumeStoreRecord> records(bytes.size() / VOLSTORE_RECORD_SIZE);
        std::memcpy(records.data(), bytes.data(), records.size() * VOLSTORE_RECORD_SIZE);
        return records;
    }

    // Written while no store runs: a running one would compact the file when it goes.
    void write_records(const std::vector<VolumeStoreRecord> &records, const std::string &tail = {})
    {
        // The store stays empty afterwards, so a test must call NewStore before it uses the store
        // again.
        store.reset();
        std::ofstream out(store_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(records.data()),
                  static_cast<std::streamsize>(records.size() * VOLSTORE_RECORD_SIZE));
        out << tail;
    }

    // A container of random bytes at C:\<name>: its sector 0 is what the store takes as identity.
    std::string container(const std::string &name, unsigned seed)
    {
        machine.write_file(name, random_bytes(4096, seed));
        return "C:\\" + name;
    }

    // What the store lists, which can be less than the file holds: a hidden volume is missing here
    // while its record is still marked in use.
    std::vector<std::string> paths() const
    {
        CStringArray list;
        store->GetPaths(list);
        std::vector<std::string> texts;
        for (INT_PTR i = 0; i < list.GetSize(); i++)
            texts.push_back(std::string(list[i]));
        return texts;
    }

    // Declared before the store, so that it is destroyed after the store that points to it.
    CDriverClient client;
    std::filesystem::path store_path;
    // Optional, so that a test can end the store's life at a chosen moment and look at the
    // compacted file.
    std::optional<CVolumeStore> store;
};

TEST_F(SavedVolumes, AnAddedVolumeIsWrittenWithItsIdentityAndSurvivesARestart)
{
    std::string box = container("box.qvd", 1);
    ASSERT_TRUE(store->Add(box.c_str(), "My box", 77));

    auto records = file_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Magic, VOLSTORE_MAGIC);
    // The identity flag is set because the container could be read when it was added.
    EXPECT_EQ(records[0].Flags, VOLSTORE_FLAG_IN_USE | VOLSTORE_FLAG_IDENTITY);
    EXPECT_EQ(records[0].Value, 77u);
    EXPECT_STREQ(records[0].Label, "My box");
    EXPECT_STREQ(records[0].Path, "C:\\box.qvd");
    EXPECT_EQ(std::memcmp(records[0].Identity, random_bytes(4096, 1).data(), VOLSTORE_IDENTITY_BYTES), 0);
    EXPECT_TRUE(GetFileAttributesA("C:\\WINDOWS\\system32\\VolStore.bin") & FILE_ATTRIBUTE_HIDDEN);

    NewStore();
    EXPECT_EQ(paths(), std::vector<std::string>{"C:\\box.qvd"});
    VolumeStoreRecord read;
    ASSERT_TRUE(store->ReadRecord("c:\\BOX.QVD", &read));
    // The whole record is compared, so neither the compaction nor the load changed a byte of it.
    EXPECT_EQ(std::memcmp(&read, &records[0], sizeof read), 0);
}

TEST_F(SavedVolumes, TheSamePathInAnotherFormIsNotAddedAgain)
{
    std::string box = container("box.qvd", 1);
    ASSERT_TRUE(store->Add(box.c_str(), NULL, 0));
    for (const char *same : {"C:\\box.qvd", "c:\\BOX.QVD", "\\??\\C:\\box.qvd", "\\\\?\\c:\\Box.qvd"}) {
        EXPECT_FALSE(store->Add(same, "again", 1)) << same;
        EXPECT_TRUE(store->Contains(same)) << same;
    }
    EXPECT_EQ(file_records().size(), 1u);
    EXPECT_EQ(store->IndexOf("C:\\BOX.qvd"), 0);
    // IndexOf ignores case but takes the text as it is, so the prefixed form that Contains
    // accepted above is not found here.
    EXPECT_EQ(store->IndexOf("\\??\\C:\\box.qvd"), -1);
}

TEST_F(SavedVolumes, LabelsAreStoredByTheirRuleAndNeverReachThePath)
{
    struct LabelCase {
        const char *label;
        std::string stored;
    };
    const std::string l63(63, 'a'), l64(64, 'b'), l65(65, 'c');
    // NULL becomes "<Empty>", while an empty label stays empty. 63 characters are kept whole, but
    // from 64 on the label is cut to 62 and not to 63.
    const LabelCase cases[] = {
        {NULL, "<Empty>"},  {"", ""}, {"Holiday", "Holiday"}, {l63.c_str(), l63}, {l64.c_str(), std::string(62, 'b')},
        {l65.c_str(), std::string(62, 'c')},
    };
    int n = 0;
    for (const LabelCase &c : cases) {
        // The second case, the empty label, becomes C:\label1.qvd, which is updated further down.
        std::string path = "C:\\label" + std::to_string(n++) + ".qvd";
        ASSERT_TRUE(store->Add(path.c_str(), c.label, 0));
        VolumeStoreRecord record;
        ASSERT_TRUE(store->ReadRecord(path.c_str(), &record));
        EXPECT_EQ(std::string(record.Label), c.stored);
        EXPECT_EQ(std::string(record.Path), path);
    }

    // A cut label does not end in half of a character.
    std::string accented = std::string(61, 'x') + "\xC3\xA9" + "tail";
    // The accented letter takes bytes 62 and 63, so a cut at 62 would split it; the label ends at
    // 61 instead.
    ASSERT_TRUE(store->Add("C:\\accent.qvd", accented.c_str(), 0));
    VolumeStoreRecord record;
    ASSERT_TRUE(store->ReadRecord("C:\\accent.qvd", &record));
    EXPECT_EQ(std::string(record.Label), std::string(61, 'x'));

    ASSERT_TRUE(store->Update("C:\\label1.qvd", "renamed", 0));
    // In an update NULL keeps the label and changes the value alone, unlike in Add, where it gives
    // "<Empty>".
    ASSERT_TRUE(store->Update("C:\\label1.qvd", NULL, 42));
    ASSERT_TRUE(store->ReadRecord("C:\\label1.qvd", &record));
    EXPECT_STREQ(record.Label, "renamed");
    EXPECT_EQ(record.Value, 42u);
    EXPECT_FALSE(store->Update("C:\\never.qvd", "x", 1));
}

TEST_F(SavedVolumes, APathLongerThanItsFieldIsRefused)
{
    // 3 + 251 + 3 = 257 characters. The path is refused and not cut, as a shortened path would
    // name another file; 255 characters are stored in full.
    std::string longest = "C:\\" + std::string(251, 'p') + ".qv";
    ASSERT_EQ(longest.size(), 257u);
    EXPECT_FALSE(store->Add(longest.c_str(), NULL, 0));
    EXPECT_FALSE(store->Contains(longest.c_str()));
    std::string fits = longest.substr(0, 255);
    EXPECT_TRUE(store->Add(fits.c_str(), NULL, 0));
    EXPECT_EQ(std::string(file_records().at(0).Path), fits);
}

TEST_F(SavedVolumes, RemovedRecordsStayUntilCompactionWhichRenumbersTheRest)
{
    // The first letter is the seed, so each container has contents and an identity of its own.
    for (const char *name : {"a.qvd", "b.qvd", "c.qvd"})
        ASSERT_TRUE(store->Add(container(name, name[0]).c_str(), name, 0));
    ASSERT_TRUE(store->Remove("C:\\b.qvd", -1));
    EXPECT_FALSE(store->Contains("C:\\b.qvd"));
    // The entry is gone from the store, so this fails although the record is still in the file.
    EXPECT_FALSE(store->Remove("C:\\b.qvd", -1));

    auto records = file_records();
    ASSERT_EQ(records.size(), 3u);
    // Removing only clears the flag: path and place stay, and record 2 keeps its number.
    EXPECT_EQ(records[1].Flags & VOLSTORE_FLAG_IN_USE, 0);
    EXPECT_STREQ(records[1].Path, "C:\\b.qvd");

    ASSERT_TRUE(store->Compact());
    records = file_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].Path, "C:\\a.qvd");
    EXPECT_STREQ(records[1].Path, "C:\\c.qvd");
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("WINDOWS/system32/VolStore.bin2")));

    // The entries follow their records to their new places.
    ASSERT_TRUE(store->Update("C:\\c.qvd", "moved", 0));
    // This volume was record 2 and is now record 1; an entry with the old number would write
    // behind the end of the compacted records.
    EXPECT_STREQ(file_records()[1].Label, "moved");
    ASSERT_TRUE(store->Add(container("d.qvd", 'd').c_str(), NULL, 0));
    EXPECT_EQ(file_records().size(), 3u);
    ASSERT_TRUE(store->Remove("C:\\d.qvd", -1));
    EXPECT_EQ(file_records()[2].Flags & VOLSTORE_FLAG_IN_USE, 0);

    // The store compacts when it goes.
    store.reset();
    // Of the three records the removed d.qvd goes, leaving a.qvd and c.qvd.
    EXPECT_EQ(file_records().size(), 2u);
}

TEST_F(SavedVolumes, ARecordWithAnotherMagicIsSkippedAndTheRecordsBehindKeepTheirNumbers)
{
    // These two files must exist, or loading would drop their records as deleted containers.
    container("one.qvd", 1);
    container("three.qvd", 3);
    write_records({entry_record("C:\\one.qvd"), entry_record("C:\\two.qvd", VOLSTORE_FLAG_IN_USE, 0x12345678),
                   entry_record("C:\\three.qvd")});
    NewStore();
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\one.qvd", "C:\\three.qvd"}));
    // The volume is second in the list but third in the file. Counting only valid records would
    // put the label into the record with the other magic.
    ASSERT_TRUE(store->Update("C:\\three.qvd", "third", 0));
    auto records = file_records();
    EXPECT_STREQ(records[2].Label, "third");
    EXPECT_STREQ(records[1].Label, "label");
}

TEST_F(SavedVolumes, ADamagedOrTruncatedFileIsReadAsFarAsItIsValid)
{
    container("good.qvd", 1);
    container("after.qvd", 2);
    // 3 + 300 = 303 characters, more than the field holds, so the path in the record has no end.
    VolumeStoreRecord unterminated = entry_record("C:\\" + std::string(300, 'z'));
    VolumeStoreRecord garbage;
    std::string noise = random_bytes(sizeof garbage, 9);
    std::memcpy(&garbage, noise.data(), sizeof garbage);
    // Only the first and last records are usable: between them are noise, a path without an end
    // and an empty path. The 300 bytes behind them are less than a record.
    write_records({entry_record("C:\\good.qvd"), garbage, unterminated, entry_record(""), entry_record("C:\\after.qvd")},
                  random_bytes(300, 4));
    NewStore();
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\good.qvd", "C:\\after.qvd"}));

    // A new record goes behind the whole records, over the broken tail, with the next number.
    ASSERT_TRUE(store->Add(container("new.qvd", 5).c_str(), NULL, 0));
    EXPECT_EQ(file_bytes(store_path).size(), 6u * VOLSTORE_RECORD_SIZE);
    EXPECT_STREQ(file_records()[5].Path, "C:\\new.qvd");
    NewStore();
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\good.qvd", "C:\\after.qvd", "C:\\new.qvd"}));

    // An empty file, a single byte, and one byte less and more than 512: each gives an empty
    // store, and the noise is not taken for a record.
    for (size_t size : {size_t(0), size_t(1), size_t(511), size_t(513)}) {
        store.reset();
        std::ofstream(store_path, std::ios::binary | std::ios::trunc) << random_bytes(size, 7);
        NewStore();
        EXPECT_TRUE(paths().empty()) << size;
    }
}

TEST_F(SavedVolumes, ADeletedContainerGoesForGoodButOneOnAnAbsentDriveOnlyForTheRun)
{
    ASSERT_TRUE(store->Add(container("kept.qvd", 1).c_str(), NULL, 0));
    ASSERT_TRUE(store->Add(container("deleted.qvd", 2).c_str(), NULL, 0));
    auto records = file_records();
    // Nothing on the machine has the letter Q:, so this volume cannot be looked at, which is
    // different from being gone.
    records.push_back(entry_record("Q:\\unplugged\\away.qvd"));
    write_records(records);
    // Deleted while no store runs, so that it is the next load that notices.
    std::filesystem::remove(machine.c_drive("deleted.qvd"));

    NewStore();
    EXPECT_EQ(paths(), std::vector<std::string>{"C:\\kept.qvd"});
    records = file_records();
    ASSERT_EQ(records.size(), 3u);
    // The load has already cleared the flag in the file: drive C: is there and the container is
    // not. The record for Q: is left as it was.
    EXPECT_EQ(records[1].Flags & VOLSTORE_FLAG_IN_USE, 0);
    EXPECT_NE(records[2].Flags & VOLSTORE_FLAG_IN_USE, 0);

    // Compaction keeps the absent drive's volume for the day its drive is back.
    store.reset();
    records = file_records();
    // The deleted container's record is dropped, and the one for Q: moves from place 2 to place 1.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[1].Path, "Q:\\unplugged\\away.qvd");
}

TEST_F(SavedVolumes, SavingAHiddenVolumeAgainTakesOverItsRecord)
{
    write_records({entry_record("Q:\\unplugged\\away.qvd")});
    NewStore();
    EXPECT_TRUE(paths().empty());
    // Differs from the hidden record only in case, so that record is used again and the file still
    // has one.
    ASSERT_TRUE(store->Add("q:\\unplugged\\away.qvd", "back", 3));
    EXPECT_EQ(paths(), std::vector<std::string>{"q:\\unplugged\\away.qvd"});
    auto records = file_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].Label, "back");

    // Once removed, it stays removed.
    ASSERT_TRUE(store->Remove("Q:\\unplugged\\away.qvd", -1));
    EXPECT_EQ(file_records().at(0).Flags & VOLSTORE_FLAG_IN_USE, 0);
    // The restart compacts the cleared record away, which leaves an empty file and nothing to
    // bring back.
    NewStore();
    EXPECT_TRUE(paths().empty());
    EXPECT_TRUE(file_records().empty());
}

TEST_F(SavedVolumes, IdentitiesMatchTheirVolumeAndOnlyRecordsWithOneAreFound)
{
    std::string box = container("box.qvd", 1);
    ASSERT_TRUE(store->Add(box.c_str(), NULL, 0));
    // There is no such file, so the volume is saved without an identity.
    ASSERT_TRUE(store->Add("C:\\absent.qvd", NULL, 0));
    std::string sector = random_bytes(4096, 1).substr(0, 512);
    std::string other = random_bytes(512, 2);
    const BYTE *mine = reinterpret_cast<const BYTE *>(sector.data());
    const BYTE *theirs = reinterpret_cast<const BYTE *>(other.data());

    EXPECT_TRUE(store->IdentityMatches(box.c_str(), mine));
    EXPECT_FALSE(store->IdentityMatches(box.c_str(), theirs));
    // A record without an identity has nothing to contradict the sector, so it matches; a path
    // that is not stored does not.
    EXPECT_TRUE(store->IdentityMatches("C:\\absent.qvd", theirs));
    EXPECT_FALSE(store->IdentityMatches("C:\\unknown.qvd", mine));

    VolumeStoreRecord found;
    EXPECT_EQ(store->FindByIdentity(mine, &found), 0);
    EXPECT_STREQ(found.Path, "C:\\box.qvd");
    // The absent volume is not returned here, although it matched the same sector above: a search
    // needs a stored identity.
    EXPECT_EQ(store->FindByIdentity(theirs, NULL), -1);

    // A volume whose header changed gets its identity taken again.
    machine.write_file("box.qvd", other);
    ASSERT_TRUE(store->StoreIdentity(box.c_str()));
    // The record keeps its number, and the old sector no longer leads to it.
    EXPECT_EQ(store->FindByIdentity(theirs, NULL), 0);
    EXPECT_EQ(store->FindByIdentity(mine, NULL), -1);
}

TEST_F(SavedVolumes, AShortenedTextMapsBackOnlyToTheOneVolumeItCanMean)
{
    const char *first = "C:\\Users\\someone\\Documents\\Private\\first\\box.qvd";
    const char *second = "C:\\Users\\someone\\Documents\\Private\\second\\box.qvd";
    const char *third = "C:\\Users\\someone\\Pictures\\unique-name.qvd";
    for (const char *path : {first, second, third})
        ASSERT_TRUE(store->Add(path, NULL, 0));

    char shown[31];
    // For a limit of 30 the function writes at most 29 characters and the terminator. FindFullPath
    // is given the same limit, since another one would shorten the stored paths differently.
    ASSERT_TRUE(PathCompactPathExA(shown, third, 30, 0));
    EXPECT_STREQ(store->FindFullPath(shown, 30), third);
    ASSERT_TRUE(PathCompactPathExA(shown, first, 30, 0));
    // The two paths differ only in a folder that the shortening leaves out. With no way to choose,
    // the text comes back as it was given.
    EXPECT_STREQ(store->FindFullPath(shown, 30), shown) << "two volumes look alike";
    EXPECT_STREQ(store->FindFullPath("C:\\short.qvd", 30), "C:\\short.qvd");
}

TEST_F(SavedVolumes, WritesThatFailAreReportedAndChangeNothing)
{
    ASSERT_TRUE(store->Add("C:\\before.qvd", NULL, 0));
    std::filesystem::remove(store_path);
    // A directory under the file's name makes opening it for writing fail. The earlier volume is
    // still an entry in the store, so its update and removal fail at the write and not at the
    // lookup.
    std::filesystem::create_directory(store_path);
    EXPECT_FALSE(store->Add("C:\\later.qvd", NULL, 0));
    EXPECT_FALSE(store->Contains("C:\\later.qvd"));
    EXPECT_FALSE(store->Update("C:\\before.qvd", "x", 0));
    EXPECT_FALSE(store->Remove("C:\\before.qvd", -1));
    EXPECT_FALSE(store->Compact());
}

TEST_F(SavedVolumes, ACompactionThatCannotFinishKeepsTheOldFile)
{
    ASSERT_TRUE(store->Add("C:\\a.qvd", NULL, 0));
    ASSERT_TRUE(store->Add("C:\\b.qvd", NULL, 0));
    // Gives the compaction a record to drop, so a partly finished one would show in the bytes
    // compared below.
    ASSERT_TRUE(store->Remove("C:\\a.qvd", -1));
    std::string before = file_bytes(store_path);
    std::filesystem::path compacted = machine.c_drive("WINDOWS/system32/VolStore.bin2");
    // Stands where the compacted file would be written, so the compaction fails before it touches
    // the old file.
    std::filesystem::create_directory(compacted);
    EXPECT_FALSE(store->Compact());
    EXPECT_EQ(file_bytes(store_path), before);
    std::filesystem::remove(compacted);

    // A compaction stopped after the old file went leaves the whole new one, which is taken.
    ASSERT_TRUE(store->Compact());
    // Leaves the state between deleting the old file and renaming the new one: only VolStore.bin2
    // exists, and the next start has to put it in place.
    std::filesystem::rename(store_path, compacted);
    NewStore();
    EXPECT_TRUE(std::filesystem::exists(store_path));
    EXPECT_FALSE(std::filesystem::exists(compacted));
}

TEST_F(SavedVolumes, WorkersAndTheUiThreadShareTheStore)
{
    constexpr int per_thread = 40;
    auto adder = [this](int first) {
        for (int i = first; i < first + per_thread; i++) {
            std::string path = "C:\\worker" + std::to_string(i) + ".qvd";
            EXPECT_TRUE(store->Add(path.c_str(), NULL, static_cast<DWORD>(i)));
        }
    };
    // One thread adds 0 to 39 and the other 40 to 79. No path comes twice, so each Add must
    // succeed.
    std::thread creation(adder, 0);
    std::thread ui(adder, per_thread);
    // Asks for the 80 paths twice, 160 calls, while they are being added. The answers depend on
    // timing and are not checked; the calls only have to run beside the writers.
    std::thread search([this] {
        for (int i = 0; i < 4 * per_thread; i++)
            store->Contains(("C:\\worker" + std::to_string(i % (2 * per_thread)) + ".qvd").c_str());
    });
    creation.join();
    ui.join();
    search.join();

    EXPECT_EQ(paths().size(), 2u * per_thread);
    auto records = file_records();
    ASSERT_EQ(records.size(), 2u * per_thread);
    // The order in the file depends on the threads. Each record's value is the number its path was
    // made from, so a record mixed from two writers would show.
    for (const VolumeStoreRecord &record : records) {
        std::string expected = "C:\\worker" + std::to_string(record.Value) + ".qvd";
        EXPECT_EQ(std::string(record.Path), expected);
    }
}

// A disk image of one partition whose sector 0 holds the given bytes.
void write_partition_image(const std::filesystem::path &path, const std::string &sector0)
{
    // Passed with its length, as random bytes can contain zeros that would end a string early.
    machine::testing::write_one_partition_disk(path, 4u << 20, 4096, machine::testing::fat16_partition_type,
                                               sector0.data(), sector0.size());
}

class SavedPartitions : public SavedVolumes {
protected:
    // The disk's number and the root of the letter its partition got.
    std::pair<ULONG, std::string> plug(const char *name, const std::string &sector0)
    {
        std::filesystem::path image = machine.layout().disks() / name;
        write_partition_image(image, sector0);
        DWORD before = GetLogicalDrives();
        auto number = kernel().attach_disk(image.string(), {});
        EXPECT_TRUE(number.ok());
        // The new letter is the bit that was not set before: with only C: the mask is 4, with D:
        // added it is 12, and 12 & ~4 leaves 8, bit 3, which gives "D:\". If no letter was added,
        // the root stays empty.
        DWORD added = GetLogicalDrives() & ~before;
        std::string root;
        for (int d = 0; d < 26; d++)
            if (added & (1u << d))
                root = std::string(1, static_cast<char>('A' + d)) + ":\\";
        return {number.ok() ? number.value() : 0, root};
    }
    void unplug(ULONG number) { EXPECT_EQ(kernel().detach_disk(number, false), STATUS_SUCCESS); }

    static std::string partition(ULONG disk) { return "\\Device\\Harddisk" + std::to_string(disk) + "\\Partition1"; }
};

TEST_F(SavedPartitions, APartitionBackUnderAnotherDiskNumberIsFoundByItsIdentity)
{
    const std::string volume = random_bytes(512, 11);
    // Plugged in first so that it takes a disk number ahead of the volume's; when the volume later
    // comes back alone, it gets a different one.
    auto [other_disk, other_root] = plug("other.img", random_bytes(512, 12));
    auto [disk, root] = plug("volume.img", volume);
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(store->Add(partition(disk).c_str(), "partition", 9));
    ASSERT_NE(file_records().at(0).Flags & VOLSTORE_FLAG_IDENTITY, 0);
    unplug(disk);
    unplug(other_disk);

    // Unplugged, the partition is hidden for the run, not deleted.
    NewStore();
    EXPECT_TRUE(paths().empty());
    ASSERT_NE(file_records().at(0).Flags & VOLSTORE_FLAG_IN_USE, 0);

    auto [new_disk, new_root] = plug("volume.img", volume);
    ASSERT_NE(new_disk, disk);
    ASSERT_FALSE(new_root.empty());
    CString drive(new_root.c_str());
    // The sector on this drive matches the stored identity, so the partition is saved under its
    // new path as a second record and the old record is cleared, not rewritten.
    store->Refresh(TRUE, &drive);
    EXPECT_EQ(paths(), std::vector<std::string>{partition(new_disk)});
    auto records = file_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Flags & VOLSTORE_FLAG_IN_USE, 0);
    EXPECT_STREQ(records[1].Path, partition(new_disk).c_str());
    // Label and value now come from NameDrive and replace "partition" and 9.
    EXPECT_STREQ(records[1].Label, "USB Flash Disk");
    EXPECT_EQ(records[1].Value, 0x1234ABCDu);
    EXPECT_EQ(records[1].Flags, VOLSTORE_FLAG_IN_USE | VOLSTORE_FLAG_IDENTITY);

    // Seen again where it is stored, the entry is not added twice.
    store->Refresh(TRUE, &drive);
    // Still the cleared record and the one in use.
    EXPECT_EQ(file_records().size(), 2u);
    EXPECT_EQ(paths().size(), 1u);
    store->Refresh(TRUE, NULL);
}

TEST_F(SavedPartitions, AStoredPartitionNowHoldingAnotherVolumeIsDropped)
{
    auto [disk, root] = plug("volume.img", random_bytes(512, 21));
    ASSERT_TRUE(store->Add(partition(disk).c_str(), NULL, 0));
    unplug(disk);
    auto [again, again_root] = plug("volume.img", random_bytes(512, 22));
    // The stored path has to lead to the new contents, which it does only if the disk gets the
    // same number again.
    ASSERT_EQ(again, disk);
    store->Refresh(FALSE, NULL);
    EXPECT_TRUE(paths().empty());
    // Unlike an unplugged partition, this one can be read and shows another identity, so its
    // record is cleared in the file and not just hidden.
    EXPECT_EQ(file_records().at(0).Flags & VOLSTORE_FLAG_IN_USE, 0);
}

} // namespace
} // namespace engine::testing
