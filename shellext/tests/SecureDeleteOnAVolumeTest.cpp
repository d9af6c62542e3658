// Secure deletion on FAT32 and NTFS volumes of a running machine: the files are gone, none of
// their bytes are left anywhere on the disk, the file system is clean, and whatever the engine
// did not delete is untouched.
#include "SecureDeleteFixture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace shellext::testing {
namespace {

constexpr std::size_t FiveMiB = 5u << 20;
constexpr int RandomRow = RandomPassesRow;
// A row number handed to SetWipeMethod, not a count of passes.
constexpr int SevenPassRow = 8;

struct MethodCase {
    FileSystem kind;
    int row;
    const char *name;
};

// gtest wants unique test names of letters, digits and underscores. The file system in front tells
// apart the two cases that share a method name, as in "NTFS_Random" and "FAT32_Random".
std::string CaseName(const ::testing::TestParamInfo<MethodCase> &info)
{
    return std::string(NameOf(info.param.kind)) + "_" + info.param.name;
}

class SecureDeleteWithEachMethod : public SecureDeleteOnAVolume,
                                   public ::testing::WithParamInterface<MethodCase> {};

// Deletes one big file and a folder tree in a single run, checks the result first through the
// mounted volume and then on the raw image. The order matters: UnplugAndInspect takes the disk
// away, so whatever needs the drive letter comes before it.
TEST_P(SecureDeleteWithEachMethod, LeavesNoByteOfTheFilesOnTheDisk)
{
    const MethodCase &c = GetParam();
    std::string drive = PlugFormatted(c.kind);
    std::string big = drive + "big.bin";
    std::string tree = drive + "tree";
    std::string kept = drive + "kept.txt";
    WriteMarked(big, "big", FiveMiB);
    // Twenty subfolders of ten files, from 700 bytes up to 700 + 199 * 37 = 8063, so that many
    // lengths end partway through a sector.
    WriteMarkedTree(tree, 200);
    // Written without WriteMarked, so neither its text nor its name is among those that must be
    // missing from the image.
    ASSERT_TRUE(machine::testing::write_file(kept, "still here"));

    ASSERT_TRUE(Delete({big, tree}, c.row));

    EXPECT_FALSE(Exists(big));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(machine::testing::read_file(kept), "still here");
    // The result list must hold the selected path itself, once, whatever number of passes the
    // method makes.
    EXPECT_EQ(std::count(results.begin(), results.end(), big), 1);
    // The last box is the one telling the run is complete; nothing failed before it.
    EXPECT_EQ(ShownTexts().size(), 1u);
    ImageFindings findings = UnplugAndInspect();
    // gtest evaluates the streamed message just when the check fails, so front() is not reached on
    // an empty vector.
    EXPECT_TRUE(findings.markersFound.empty()) << findings.markersFound.size() << " files left contents, first "
                                               << findings.markersFound.front();
    // On FAT32 the search includes what a plain delete leaves behind: for "big.bin" the short
    // entry without its first byte, "IG     BIN", and the first five characters in UTF-16.
    EXPECT_TRUE(findings.namesFound.empty()) << findings.namesFound.size() << " names left, first "
                                             << findings.namesFound.front();
    EXPECT_EQ(findings.check.exit_code, 0) << findings.check.output;
}

INSTANTIATE_TEST_SUITE_P(Methods, SecureDeleteWithEachMethod,
                         ::testing::Values(MethodCase{FileSystem::Ntfs, ZeroWriteRow, "ZeroWrite"},
                                           MethodCase{FileSystem::Ntfs, RandomRow, "Random"},
                                           MethodCase{FileSystem::Ntfs, SevenPassRow, "SevenPass"},
                                           MethodCase{FileSystem::Ntfs, GutmannRow, "Gutmann"},
                                           MethodCase{FileSystem::Fat32, ZeroWriteRow, "ZeroWrite"},
                                           MethodCase{FileSystem::Fat32, RandomRow, "Random"},
                                           MethodCase{FileSystem::Fat32, SevenPassRow, "SevenPass"},
                                           MethodCase{FileSystem::Fat32, GutmannRow, "Gutmann"}),
                         CaseName);

class SecureDeleteOnEachFileSystem : public SecureDeleteOnAVolume,
                                     public ::testing::WithParamInterface<FileSystem> {};

// A file that already bears the probe's name must make StartDelete refuse, which Delete passes on
// as FALSE. Both files have to keep their contents, and the single box has to name the selected
// file.
TEST_P(SecureDeleteOnEachFileSystem, AnExistingProbeNameStopsTheRunBeforeAnythingIsTouched)
{
    std::string drive = PlugFormatted(GetParam());
    std::string file = drive + "report.docx";
    WriteMarked(file, "report", 3000);
    ASSERT_TRUE(machine::testing::write_file(drive + "Pezzzzzz.lto", "someone else's"));

    EXPECT_FALSE(Delete({file}, ZeroWriteRow));

    EXPECT_EQ(machine::testing::read_file(file), MarkedContents("report", 3000));
    EXPECT_EQ(machine::testing::read_file(drive + "Pezzzzzz.lto"), "someone else's");
    std::vector<std::string> shown = ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(file), std::string::npos) << shown[0];
}

TEST_P(SecureDeleteOnEachFileSystem, TheWriteProbeLeavesTheFolderAsItWas)
{
    std::string drive = PlugFormatted(GetParam());
    std::string folder = drive + "docs";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string file = folder + "\\a.txt";
    WriteMarked(file, "a", 100);
    CStringArray items;
    items.Add(file.c_str());
    {
        // The inner scope destroys the engine before the folder is listed, so the listing shows
        // what remains after the engine is gone.
        CSecureDeleteEngine engine;
        // A stop asked for before the worker starts leaves the selection untouched, so what the
        // probe left is all there is to see.
        engine.PauseDelete();
        ASSERT_TRUE(engine.StartDelete(items, nullptr));
        engine.StopDelete();
    }
    EXPECT_EQ(machine::testing::read_file(file), MarkedContents("a", 100));
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    std::vector<std::string> names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    // The pattern *.* also returns the folder's own "." and ".." entries. With those dropped the
    // list must equal the one file exactly, so a leftover probe file would show up as a second
    // name.
    std::erase_if(names, [](const std::string &name) { return name == "." || name == ".."; });
    EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
}

// Cancel's question pauses the worker after a file; Yes stops it there.
class StoppingProgress : public CDeleteProgress {
public:
    explicit StoppingProgress(CSecureDeleteEngine &engine) : m_engine(engine) {}
    void SetRange(ULONGLONG) override {}
    void Step(DWORD) override {}
    void SetStatus(const CString &) override {}
    void DisableCancel() override { cancelDisabled = true; }
    void Finish() override { finished = true; }
    // Shown at once, so the run's boxes reach the script as they would without a progress.
    void ShowMessage(const CString &text, const CString &caption, UINT icon) override
    {
        ::MessageBoxA(nullptr, text, caption, MB_OK | icon);
    }
    // Pausing comes before the flag is raised, so once WaitUntilPaused returns the pause request
    // has already been made. StopLeavesTheUntouchedFilesIntact relies on this call coming after
    // the first file is deleted and before the second is touched.
    void SetCountText(const CString &) override
    {
        m_engine.PauseDelete();
        std::lock_guard guard(lock);
        paused = true;
        changed.notify_all();
    }
    void WaitUntilPaused()
    {
        // The predicate covers a signal sent before the wait begins as well as a spurious wakeup;
        // paused is not reset, so later calls return at once.
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return paused; });
    }

    // Guards paused. The two flags after it are written without the lock, so the test reads them
    // after StopDelete has returned.
    std::mutex lock;
    std::condition_variable changed;
    bool paused = false;
    bool cancelDisabled = false;
    bool finished = false;

private:
    CSecureDeleteEngine &m_engine;
};

TEST_P(SecureDeleteOnEachFileSystem, StopLeavesTheUntouchedFilesIntact)
{
    std::string drive = PlugFormatted(GetParam());
    std::vector<std::string> files;
    CStringArray items;
    for (int i = 0; i < 5; ++i) {
        files.push_back(drive + "file" + std::to_string(i) + ".bin");
        WriteMarked(files.back(), "file" + std::to_string(i), 200000);
        items.Add(files.back().c_str());
    }
    // The engine is declared first because the progress keeps a reference to it. The progress is
    // therefore destroyed first, and the run has to be over before the test returns.
    CSecureDeleteEngine engine;
    StoppingProgress progress(engine);
    ASSERT_TRUE(engine.StartDelete(items, &progress));
    progress.WaitUntilPaused();
    engine.StopDelete();

    EXPECT_TRUE(engine.IsFinished());
    EXPECT_TRUE(progress.finished);
    // A stopped run still calls Finish but must not have reached DisableCancel.
    EXPECT_FALSE(progress.cancelDisabled);
    EXPECT_FALSE(Exists(files[0]));
    // The expected text is cut to 4096 bytes, so the start of each 200000-byte file is what gets
    // compared.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(machine::testing::read_file(files[i]), MarkedContents("file" + std::to_string(i), 200000).substr(0, 4096))
            << files[i];
    EXPECT_TRUE(ShownTexts().empty()) << "a stopped run tells nothing more";
}

// The disk is written while writable, then unplugged, made immutable and plugged again, so that
// the refusal comes from the volume and not from the file's attributes.
TEST_P(SecureDeleteOnEachFileSystem, AReadOnlyVolumeIsReportedAndTheFileKept)
{
    std::string drive = PlugFormatted(GetParam());
    std::string file = drive + "keep.bin";
    WriteMarked(file, "keep", 10000);
    unplug();
    // Root opens any file for writing; an immutable image is one the disk can only read.
    ASSERT_EQ(run("chattr +i '" + image.string() + "'").exit_code, 0);
    // plug returns the drive's root anew, so the path is rebuilt from it instead of reusing the
    // earlier one.
    drive = plug(image, false);
    file = drive + "keep.bin";

    EXPECT_FALSE(Delete({file}, ZeroWriteRow));

    EXPECT_EQ(machine::testing::read_file(file), MarkedContents("keep", 10000).substr(0, 4096));
    std::vector<std::string> shown = ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(file), std::string::npos) << shown[0];
    // Linux lets nobody, root included, change or remove an immutable file, so the flag has to
    // come off before the image can be cleaned up.
    unplug();
    EXPECT_EQ(run("chattr -i '" + image.string() + "'").exit_code, 0);
}

// A file another program holds open without sharing cannot be overwritten: the run ends there,
// the file stays as it was, read-only again, and the user is told which file it was.
TEST_P(SecureDeleteOnEachFileSystem, AFileThatCannotBeOverwrittenIsKeptAndNamed)
{
    std::string drive = PlugFormatted(GetParam());
    std::string first = drive + "first.bin", held = drive + "held.bin", last = drive + "last.bin";
    WriteMarked(first, "first", 5000);
    WriteMarked(held, "held", 5000);
    WriteMarked(last, "last", 5000);
    ASSERT_TRUE(SetFileAttributesA(held.c_str(), FILE_ATTRIBUTE_READONLY));
    // Both snapshots are taken after the read-only attribute is set and before the run, so they
    // describe the state the engine has to restore.
    std::vector<BYTE> securityBefore = SecurityOf(held);
    std::vector<BYTE> privilegesBefore = PrivilegesOfToken();
    // A share mode of 0 makes other opens for reading or writing fail while this handle lives.
    // Reading is all it asks for, since the read-only attribute would refuse write access.
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    // TRUE just means that the run started; the failure on the second file comes later, in the
    // worker. The holder is closed right after, because its exclusive open would also block the
    // reads below.
    ASSERT_TRUE(Delete({first, held, last}, ZeroWriteRow));
    CloseHandle(holder);

    EXPECT_EQ(SecurityOf(held), securityBefore) << "the kept file's owner and DACL are given back";
    EXPECT_EQ(PrivilegesOfToken(), privilegesBefore) << "the token's privileges are as they were";

    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(machine::testing::read_file(held), MarkedContents("held", 5000).substr(0, 4096));
    EXPECT_EQ(GetFileAttributesA(held.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    // The last file follows the held one in the selection, so its intact contents show that the
    // run ended at the failure instead of skipping ahead.
    EXPECT_EQ(machine::testing::read_file(last), MarkedContents("last", 5000).substr(0, 4096));
    std::vector<std::string> shown = ShownTexts();
    ASSERT_EQ(shown.size(), 1u) << "no completion after a failure";
    EXPECT_NE(shown[0].find(held), std::string::npos) << shown[0];
}

// Every named stream is overwritten like the main data, whatever its name's characters.
TEST_F(SecureDeleteOnAVolume, NamedStreamsOnNtfsAreWipedWithTheFile)
{
    std::string drive = PlugFormatted(FileSystem::Ntfs);
    std::string file = drive + "streams.txt";
    WriteMarked(file, "main", 3000);
    // Each name is appended to the file's path as it stands. ":beta:$DATA" spells out the stream
    // type, the bytes C3 A9 are a non-ASCII letter in UTF-8, and ":empty" has no data to
    // overwrite.
    const std::pair<const char *, std::size_t> streams[] = {
        {":alpha", 200000}, {":beta:$DATA", 700}, {":caf\xC3\xA9", 90000}, {":empty", 0}};
    for (auto [name, length] : streams) {
        markers.push_back(MarkerOf(name));
        ASSERT_TRUE(machine::testing::write_file(file + name, MarkedContents(name, length))) << name;
    }
    // Confirms before the wipe that the stream really holds its own data. The marker
    // "<KORVMARK::alpha>" is 17 bytes, so 20 bytes cover one whole marker and the start of the
    // next.
    ASSERT_EQ(machine::testing::read_file(file + ":alpha").substr(0, 20), MarkedContents(":alpha", 20));
    // A stream of length 0 puts no marker on the disk, so searching for it would prove nothing.
    std::erase_if(markers, [](const std::string &marker) { return marker == MarkerOf(":empty"); });

    ASSERT_TRUE(Delete({file}, ZeroWriteRow));

    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(ShownTexts().size(), 1u);
    ImageFindings findings = UnplugAndInspect();
    EXPECT_TRUE(findings.markersFound.empty()) << findings.markersFound.front();
    EXPECT_EQ(findings.check.exit_code, 0) << findings.check.output;
}

// An overwrite in place needs no free space: a full volume still wipes and deletes.
TEST_P(SecureDeleteOnEachFileSystem, AFullVolumeStillOverwritesInPlace)
{
    std::string drive = PlugFormatted(GetParam());
    std::string file = drive + "secret.bin";
    WriteMarked(file, "secret", 300000);
    HANDLE filler = CreateFileA((drive + "filler.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(filler, INVALID_HANDLE_VALUE);
    // The filler byte cannot form a marker, so filling the disk adds no false finds to the image
    // search.
    std::vector<BYTE> block(1u << 20, 0x11);
    DWORD written = 0;
    while (WriteFile(filler, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written)
        ;
    // When a whole MiB no longer fits, ever smaller pieces use up the rest: 4096, 2048 and so on
    // down to 1, after which halving gives 0 and ends the loop.
    for (DWORD piece = 4096; piece; piece /= 2)
        while (WriteFile(filler, block.data(), piece, &written, nullptr) && written)
            ;
    CloseHandle(filler);
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(drive.c_str(), &available, &total, &free));
    // Proves the precondition: less than the first of the small pieces is left, so an engine that
    // needed room for a copy of the 300000 bytes could not get it.
    ASSERT_LT(available.QuadPart, 4096u);

    ASSERT_TRUE(Delete({file}, ZeroWriteRow));

    EXPECT_FALSE(Exists(file));
    ImageFindings findings = UnplugAndInspect();
    EXPECT_TRUE(findings.markersFound.empty());
    EXPECT_EQ(findings.check.exit_code, 0) << findings.check.output;
}

// Runs every TEST_P of this fixture once on each file system, with the name from NameOf as the
// suffix of the test.
INSTANTIATE_TEST_SUITE_P(FileSystems, SecureDeleteOnEachFileSystem,
                         ::testing::Values(FileSystem::Fat32, FileSystem::Ntfs),
                         [](const ::testing::TestParamInfo<FileSystem> &info) { return NameOf(info.param); });

} // namespace
} // namespace shellext::testing
