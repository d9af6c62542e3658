/*
 * Exercises a file system that shows a host folder as a drive, by issuing Zw calls against it and
 * checking the host side with std::filesystem. The fixture starts the kernel, makes a temporary
 * folder holding Dir/File.qvd and attaches it as C:, and tears these down in the reverse order.
 * Tests go through small wrappers that build the NT call arguments and return a status, plus
 * listing helpers that walk directory records. Parameterised tests repeat with different places
 * for keeping Windows attributes, and a last fixture plants symbolic links to see that nothing
 * outside the folder is read or changed.
 */
#include "KernelFixture.h"

#include "base/SecurityDescriptor.h"
#include "nt/fs/hostfs/HostFolder.h"
#include "nt/rtl/Utf8.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace nt::test {
namespace {

namespace hostfs = nt::fs::hostfs;
namespace fs = std::filesystem;

// What one open gave back: the status, the Information value that tells opened from created or
// replaced, and the handle, which closes when the struct goes out of scope. Tests that open the
// same file again without sharing depend on that closing.
struct Created {
    NTSTATUS status;
    ULONG_PTR information;
    ob::UniqueHandle handle;
};

// Opens or creates by full NT path, with case-insensitive lookup and synchronous I/O added to
// whatever options the caller passes, so reads and writes finish before they return. The status
// block starts at zero, so a failed open reports Information 0, which the disposition table
// compares against.
Created create(const char16_t *path, ACCESS_MASK access, ULONG share, ULONG disposition, ULONG options = 0,
               ULONG attributes = FILE_ATTRIBUTE_NORMAL)
{
    UNICODE_STRING name = unicode(path);
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK status_block{};
    // Starts as a failure with no handle, so the result reads as unsuccessful until the call has
    // filled it in.
    Created result{STATUS_UNSUCCESSFUL, 0, {}};
    result.status = ZwCreateFile(result.handle.put(), access, &object, &status_block, nullptr, attributes, share,
                                 disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    result.information = status_block.Information;
    return result;
}

constexpr ACCESS_MASK read_write = GENERIC_READ | GENERIC_WRITE;
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Passes the size of the record's own type as the buffer length, so it suits records of fixed
// size. Answers with a name of varying length at the end are read through raw buffers in the tests
// instead.
template <class Record>
NTSTATUS query_file(HANDLE handle, Record &record, FILE_INFORMATION_CLASS type)
{
    IO_STATUS_BLOCK status_block{};
    return ZwQueryInformationFile(handle, &status_block, &record, sizeof record, type);
}

// The system call takes a non-const buffer even though setting only reads it, hence the cast. The
// length can be given apart from the type for records that are longer or shorter than their
// struct.
template <class Record>
NTSTATUS set_file(HANDLE handle, const Record &record, FILE_INFORMATION_CLASS type, ULONG length = sizeof(Record))
{
    IO_STATUS_BLOCK status_block{};
    return ZwSetInformationFile(handle, &status_block, const_cast<Record *>(&record), length, type);
}

// Leaves the four times at zero, which means "do not change" in this record, so only the attribute
// bits are set. Clearing every bit takes FILE_ATTRIBUTE_NORMAL, because zero attributes would
// likewise mean no change.
NTSTATUS set_attributes(HANDLE handle, ULONG attributes)
{
    FILE_BASIC_INFORMATION basic{};
    basic.FileAttributes = attributes;
    return set_file(handle, basic, FileBasicInformation);
}

// A folder of the host as C:, with what the test puts in it.
class HostFolder : public KernelTest {
protected:
    void SetUp() override { attach(hostfs::AttributeStore::probe); }
    // Does the whole set-up for a given store, the base class's part included. Derived fixtures
    // therefore call this from their own SetUp in place of HostFolder::SetUp, or the kernel and
    // the folder would be set up twice.
    void attach(hostfs::AttributeStore store)
    {
        KernelTest::SetUp();
        // A folder of its own per run: two builds may run the same test at once.
        std::string pattern = (fs::temp_directory_path() / "korv-hostfs-XXXXXX").string();
        // mkdtemp overwrites the six X characters in the string's own buffer, so the pattern holds
        // the real path only after this call and is copied to root afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "Dir");
        // These 15 bytes are what the tests count on: "container" takes offsets 0 to 8, the space
        // is at 9 and "bytes" runs from 10 to 14.
        write(root / "Dir" / "File.qvd", "container bytes");
        ASSERT_TRUE(hostfs::attach_folder(u'C', root, store).ok());
    }
    // The base class shuts down while the host folder still exists; the folder is deleted only
    // after that.
    void TearDown() override
    {
        KernelTest::TearDown();
        fs::remove_all(root);
    }
    // Replaces whatever the file held. The stream is a temporary that closes at the end of the
    // statement, so the bytes are with the host before the next kernel call looks for them.
    static void write(const fs::path &path, const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Gives an empty string for a file that cannot be opened, so a test that must tell a missing
    // file from an empty one checks for existence as well.
    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

TEST_F(HostFolder, AFileOpensByItsWindowsPathInAnyLetterCase)
{
    for (const char16_t *path : {u"\\??\\C:\\Dir\\File.qvd", u"\\??\\C:\\DIR\\FILE.QVD", u"\\??\\c:\\dir\\file.Qvd",
                                 u"\\DosDevices\\C:\\dIR\\fILE.qVD"}) {
        Created opened = create(path, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN);
        ASSERT_EQ(opened.status, STATUS_SUCCESS);
        EXPECT_EQ(opened.information, ULONG_PTR{FILE_OPENED});
        char data[16] = {};
        IO_STATUS_BLOCK status_block{};
        LARGE_INTEGER at{};
        // Offset 10 is the start of "bytes": 15 - 10 leaves 5 bytes for a buffer of 16, so the
        // read succeeds and Information says 5.
        at.QuadPart = 10;
        ASSERT_EQ(ZwReadFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, data, sizeof data, &at,
                             nullptr),
                  STATUS_SUCCESS);
        EXPECT_EQ(std::string(data, status_block.Information), "bytes") << "a short read at the end";
        // Well past the 15 bytes there is nothing to return, and the read fails instead of
        // succeeding with a count of zero.
        at.QuadPart = 100;
        EXPECT_EQ(ZwReadFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, data, sizeof data, &at,
                             nullptr),
                  STATUS_END_OF_FILE);
    }
}

// The edge lies between offsets 14 and 15: one byte at 14 is the last of the file, one byte at 15
// is already past the end. A length of zero is judged before the offset, so it succeeds even at
// 100.
TEST_F(HostFolder, AReadEndsAtTheEndOfTheFileWhateverItsLength)
{
    Created opened = create(u"\\??\\C:\\Dir\\File.qvd", GENERIC_READ, FILE_SHARE_READ, FILE_OPEN);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    struct Case {
        LONGLONG offset;
        ULONG length;
        NTSTATUS status;
        ULONG_PTR read;
    };
    const Case cases[] = {
        {10, 16, STATUS_SUCCESS, 5},      {14, 1, STATUS_SUCCESS, 1}, {15, 1, STATUS_END_OF_FILE, 0},
        {100, 16, STATUS_END_OF_FILE, 0}, {3, 0, STATUS_SUCCESS, 0},  {15, 0, STATUS_SUCCESS, 0},
        {100, 0, STATUS_SUCCESS, 0}, // an empty read succeeds wherever it asks, as on Windows
    };
    for (const Case &c : cases) {
        // Sixteen bytes match the longest length in the table; a longer case needs a larger buffer
        // here.
        char data[16] = {};
        IO_STATUS_BLOCK status_block{};
        LARGE_INTEGER at{};
        at.QuadPart = c.offset;
        EXPECT_EQ(ZwReadFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, data, c.length, &at, nullptr),
                  c.status)
            << c.length << " bytes at " << c.offset;
        // The count is compared for successful reads only, since a failed one is judged by its
        // status alone.
        if (c.status == STATUS_SUCCESS) {
            EXPECT_EQ(status_block.Information, c.read) << c.length << " bytes at " << c.offset;
        }
    }
}

// Runs the table in order against one folder, so rows that create something leave it for the rows
// after them. Missing.txt must stay missing throughout, because two rows expect not to find it.
TEST_F(HostFolder, DispositionsCreateOpenAndReplaceAsWindowsDoes)
{
    struct Case {
        const char16_t *path;
        ULONG disposition;
        ULONG options;
        NTSTATUS status;
        ULONG_PTR information;
    };
    // A missing last name gives NAME_NOT_FOUND, while a missing folder on the way, or a file
    // standing where a folder is needed, gives PATH_NOT_FOUND. Names with characters Windows
    // forbids, dot-dot parts and empty parts are invalid whatever the disposition. So is the name
    // under which the attributes of File.qvd are kept, which keeps that record out of reach
    // through the drive.
    const Case cases[] = {
        {u"\\??\\C:\\dir\\FILE.QVD", FILE_CREATE, 0, STATUS_OBJECT_NAME_COLLISION, 0},
        {u"\\??\\C:\\Dir\\Missing.txt", FILE_OPEN, 0, STATUS_OBJECT_NAME_NOT_FOUND, 0},
        {u"\\??\\C:\\Missing\\File.txt", FILE_OPEN_IF, 0, STATUS_OBJECT_PATH_NOT_FOUND, 0},
        {u"\\??\\C:\\Dir\\File.qvd\\Below", FILE_OPEN_IF, 0, STATUS_OBJECT_PATH_NOT_FOUND, 0},
        {u"\\??\\C:\\Dir\\Missing.txt", FILE_OVERWRITE, 0, STATUS_OBJECT_NAME_NOT_FOUND, 0},
        {u"\\??\\C:\\Dir\\file.qvd", FILE_OPEN_IF, 0, STATUS_SUCCESS, FILE_OPENED},
        {u"\\??\\C:\\Dir\\file.qvd", FILE_OPEN, FILE_DIRECTORY_FILE, STATUS_NOT_A_DIRECTORY, 0},
        {u"\\??\\C:\\DIR", FILE_OPEN, FILE_NON_DIRECTORY_FILE, STATUS_FILE_IS_A_DIRECTORY, 0},
        {u"\\??\\C:\\DIR", FILE_OPEN, FILE_DIRECTORY_FILE, STATUS_SUCCESS, FILE_OPENED},
        {u"\\??\\C:\\Dir\\New.TXT", FILE_OPEN_IF, 0, STATUS_SUCCESS, FILE_CREATED},
        {u"\\??\\C:\\Dir\\Sub", FILE_CREATE, FILE_DIRECTORY_FILE, STATUS_SUCCESS, FILE_CREATED},
        {u"\\??\\C:\\Dir\\bad?name", FILE_CREATE, 0, STATUS_OBJECT_NAME_INVALID, 0},
        {u"\\??\\C:\\Dir\\stream:name", FILE_CREATE, 0, STATUS_OBJECT_NAME_INVALID, 0},
        {u"\\??\\C:\\Dir\\..\\Dir\\File.qvd", FILE_OPEN, 0, STATUS_OBJECT_NAME_INVALID, 0},
        {u"\\??\\C:\\Dir\\\\File.qvd", FILE_OPEN, 0, STATUS_OBJECT_NAME_INVALID, 0},
        {u"\\??\\C:\\Dir\\.korvana-attributes.File.qvd", FILE_OPEN_IF, 0, STATUS_OBJECT_NAME_INVALID, 0},
    };
    for (const Case &c : cases) {
        // The handle closes at the end of each round, so one row's open cannot get in the way of
        // the next.
        Created opened = create(c.path, read_write, share_all, c.disposition, c.options);
        EXPECT_EQ(opened.status, c.status) << std::hex << "disposition " << c.disposition << " options " << c.options;
        EXPECT_EQ(opened.information, c.information) << std::hex << "disposition " << c.disposition;
    }
    EXPECT_TRUE(fs::is_regular_file(root / "Dir" / "New.TXT")) << "a created file keeps the case given";
    EXPECT_TRUE(fs::is_directory(root / "Dir" / "Sub"));

    // Three dispositions that empty an existing file. The contents are written anew each round, so
    // the size of zero at the end is the work of this round and not of the one before.
    for (ULONG disposition : {ULONG{FILE_OVERWRITE}, ULONG{FILE_OVERWRITE_IF}, ULONG{FILE_SUPERSEDE}}) {
        write(root / "Dir" / "File.qvd", "old contents");
        // Sharing nothing works in each round because the previous round's handle has closed by
        // then.
        Created replaced = create(u"\\??\\C:\\Dir\\File.qvd", read_write, 0, disposition);
        ASSERT_EQ(replaced.status, STATUS_SUCCESS);
        // Both overwriting dispositions report the same value, and superseding has its own.
        // FILE_SUPERSEDED is 0, the same as an untouched status block, so for that round the
        // status and the file size carry the proof.
        EXPECT_EQ(replaced.information, static_cast<ULONG_PTR>(disposition == FILE_SUPERSEDE ? FILE_SUPERSEDED : FILE_OVERWRITTEN));
        EXPECT_EQ(fs::file_size(root / "Dir" / "File.qvd"), 0u);
    }
}

// The second open in each row uses another letter case than the first, so sharing has to be kept
// by the file reached and not by the path as spelled.
TEST_F(HostFolder, SharingIsDecidedPerFile)
{
    struct Case {
        ACCESS_MASK first_access;
        ULONG first_share;
        ACCESS_MASK second_access;
        ULONG second_share;
        NTSTATUS expected;
    };
    // The check goes both ways: the second access must fit the first share, and the first access
    // must fit the second share. In the fourth row the reader is allowed by the first open, but it
    // shares only reading while the first handle can write, so it is refused.
    const Case cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, STATUS_SUCCESS},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, STATUS_SHARING_VIOLATION},
        {read_write, 0, GENERIC_READ, share_all, STATUS_SHARING_VIOLATION},
        {read_write, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, STATUS_SHARING_VIOLATION},
        {read_write, 0, FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, STATUS_SUCCESS}, // attributes take no part
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, DELETE, share_all, STATUS_SUCCESS},
    };
    for (const Case &c : cases) {
        Created first = create(u"\\??\\C:\\Dir\\File.qvd", c.first_access, c.first_share, FILE_OPEN);
        ASSERT_EQ(first.status, STATUS_SUCCESS);
        // The second open is a temporary and closes at the end of this statement; the first one
        // stays open until the round ends.
        EXPECT_EQ(create(u"\\??\\C:\\DIR\\file.qvd", c.second_access, c.second_share, FILE_OPEN).status, c.expected)
            << std::hex << c.first_access << "/" << c.first_share << " then " << c.second_access << "/"
            << c.second_share;
        // Made in the first round and merely opened in later ones, which is why the disposition is
        // open-or-create. It asks for exclusive use while File.qvd is still held.
        Created other = create(u"\\??\\C:\\Dir\\Other.txt", read_write, 0, FILE_OPEN_IF);
        EXPECT_EQ(other.status, STATUS_SUCCESS) << "another file is not touched by the first's sharing";
    }
}

// Repeats its tests for each store named in the instantiation below, so the same behaviour is
// expected wherever the attributes are kept.
class HostFolderStores : public HostFolder, public ::testing::WithParamInterface<hostfs::AttributeStore> {
protected:
    void SetUp() override { attach(GetParam()); }
};

// Follows the read-only bit through its whole life: set through one handle, seen and enforced by
// later opens in any spelling tried here, then cleared so that writing works again.
TEST_P(HostFolderStores, ReadOnlyIsKeptBesideTheFileAndDeniesWriting)
{
    // Asking for a probe is a request, not an outcome: once attached, the volume must name the
    // store it settled on. A store asked for by name must be the one used.
    hostfs::AttributeStore kept = hostfs::attribute_store(u'C');
    EXPECT_NE(kept, hostfs::AttributeStore::probe);
    if (GetParam() != hostfs::AttributeStore::probe) {
        EXPECT_EQ(kept, GetParam());
    }
    {
        // The block closes this handle before the checks, so what they see has been kept with the
        // file and not just in an open handle.
        Created opened = create(u"\\??\\C:\\Dir\\File.qvd", FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
        ASSERT_EQ(opened.status, STATUS_SUCCESS);
        ASSERT_EQ(set_attributes(opened.handle.get(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), STATUS_SUCCESS);
    }
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\File.qvd", read_write, share_all, FILE_OPEN).status, STATUS_ACCESS_DENIED);
    // Read access alone does not get this through, because the disposition would empty the file,
    // and that counts as writing.
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\File.qvd", GENERIC_READ, share_all, FILE_OVERWRITE_IF).status,
              STATUS_ACCESS_DENIED);
    // Opening a read-only file for deletion is allowed; the refusal comes later, when the delete
    // is actually asked for through the disposition record below.
    Created reader = create(u"\\??\\C:\\Dir\\FILE.QVD", GENERIC_READ | DELETE, share_all, FILE_OPEN);
    ASSERT_EQ(reader.status, STATUS_SUCCESS);
    FILE_BASIC_INFORMATION basic{};
    ASSERT_EQ(query_file(reader.handle.get(), basic, FileBasicInformation), STATUS_SUCCESS);
    EXPECT_EQ(basic.FileAttributes, ULONG{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
    FILE_DISPOSITION_INFORMATION remove{TRUE};
    EXPECT_EQ(set_file(reader.handle.get(), remove, FileDispositionInformation), STATUS_CANNOT_DELETE);
    EXPECT_EQ(set_attributes(reader.handle.get(), FILE_ATTRIBUTE_NORMAL), STATUS_ACCESS_DENIED)
        << "the handle was not opened to write attributes";
    reader.handle.reset();

    // A read-only file still opens for writing its attributes. Without that exception the bit
    // could not be taken off again.
    Created writer = create(u"\\??\\C:\\Dir\\File.qvd", FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
    ASSERT_EQ(set_attributes(writer.handle.get(), FILE_ATTRIBUTE_NORMAL), STATUS_SUCCESS);
    writer.handle.reset();
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\File.qvd", read_write, share_all, FILE_OPEN).status, STATUS_SUCCESS);
    // Counts through the host, where a sidecar is visible. It is still there after the attributes
    // went back to normal, so the sidecar case gives 2: File.qvd and its record.
    std::size_t entries = std::distance(fs::directory_iterator(root / "Dir"), fs::directory_iterator());
    EXPECT_EQ(entries, kept == hostfs::AttributeStore::extended_attributes ? 1u : 2u)
        << "the file, and its sidecar when there are no extended attributes";
}

// The sidecar store is named outright so that it is tested on hosts that have extended attributes
// too, where the probe may choose those instead.
INSTANTIATE_TEST_SUITE_P(Stores, HostFolderStores,
                         ::testing::Values(hostfs::AttributeStore::probe, hostfs::AttributeStore::sidecar_files));

// The fields of one directory record that tests compare. The last four have defaults, so an entry
// can be written with just the first three.
struct ListedEntry {
    ULONG attributes;
    LONGLONG creation_time;
    LONGLONG end_of_file;
    LONGLONG last_access_time = 0;
    LONGLONG last_write_time = 0;
    LONGLONG change_time = 0;
    LONGLONG allocation_size = 0;

    // Compares every field, which lets two whole listings be compared as maps: the names, sizes,
    // times and attributes must all agree.
    bool operator==(const ListedEntry &) const = default;
};

// Every entry of a folder's listing by name, gathered through a buffer that holds a few records,
// so the listing goes on over many queries.
std::map<std::u16string, ListedEntry> listed_entries(const char16_t *folder)
{
    std::map<std::u16string, ListedEntry> entries;
    Created directory = create(folder, FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    EXPECT_EQ(directory.status, STATUS_SUCCESS);
    // The records hold 64-bit times, hence the alignment. Their fixed part is 94 bytes, so a name
    // of 11 characters makes 94 + 22 = 116, rounded up to 120, and four of those fit in 512 bytes.
    alignas(8) unsigned char buffer[512];
    IO_STATUS_BLOCK status_block{};
    // Only the first query restarts the listing; each later one goes on where the last stopped.
    // Restarting every time would return the first records forever.
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
        NTSTATUS status = ZwQueryDirectoryFile(directory.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer,
                                               sizeof buffer, FileBothDirectoryInformation, FALSE, nullptr, restart);
        // The loop has this one way out. Running out of entries is the expected end, and another
        // status fails the test but still returns what was gathered.
        if (status != STATUS_SUCCESS) {
            EXPECT_EQ(status, STATUS_NO_MORE_FILES);
            return entries;
        }
        // Walks the records of one filled buffer. Offsets are relative to the current record, and
        // zero marks the last.
        for (std::size_t at = 0;;) {
            auto *entry = reinterpret_cast<PFILE_BOTH_DIR_INFORMATION>(buffer + at);
            // The name length is in bytes and the name has no terminator, so it is halved to get
            // the count of UTF-16 units.
            std::u16string name(entry->FileName, entry->FileNameLength / 2);
            // The map spans all the queries, so this also catches an entry repeated where one
            // buffer ends and the next begins.
            EXPECT_EQ(entries.count(name), 0u) << "listed twice";
            entries[name] = {entry->FileAttributes,          entry->CreationTime.QuadPart,
                             entry->EndOfFile.QuadPart,       entry->LastAccessTime.QuadPart,
                             entry->LastWriteTime.QuadPart,   entry->ChangeTime.QuadPart,
                             entry->AllocationSize.QuadPart};
            if (!entry->NextEntryOffset)
                break;
            at += entry->NextEntryOffset;
        }
    }
}

// A folder listed again shows what changed in it since, whatever changed it: the same as a
// volume attached afresh to the same folder shows. Every file and folder starts with times of
// long ago, so a change that sets a time now cannot pass unseen.
TEST_P(HostFolderStores, AFolderListedAgainShowsWhatChangedSince)
{
    // Several of these leave the time of Dir itself alone on the host: appending to a file,
    // writing through a hard link in another folder, or adding a file inside Sub. A listing that
    // trusted only the folder's own time to tell whether anything changed would miss them.
    const std::pair<const char *, std::function<void(const fs::path &)>> changes[] = {
        {"a file written from the host", [](const fs::path &root) { std::ofstream(root / "Dir" / "File.qvd", std::ios::app) << "more"; }},
        {"a file's times set from the host", [](const fs::path &root) { fs::last_write_time(root / "Dir" / "File.qvd", fs::file_time_type::clock::now()); }},
        {"a file's attributes set", [](const fs::path &) {
             // This change goes through the drive, as does the shortening below, so the volume
             // under test makes it itself; the others happen behind its back.
             Created file = create(u"\\??\\C:\\Dir\\File.qvd", FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
             ASSERT_EQ(set_attributes(file.handle.get(), FILE_ATTRIBUTE_HIDDEN), STATUS_SUCCESS);
         }},
        {"a file made", [](const fs::path &root) { write(root / "Dir" / "New.txt", "new"); }},
        {"a file removed", [](const fs::path &root) { fs::remove(root / "Dir" / "File.qvd"); }},
        {"a file renamed", [](const fs::path &root) { fs::rename(root / "Dir" / "File.qvd", root / "Dir" / "Renamed.qvd"); }},
        {"a file made in a subfolder", [](const fs::path &root) { write(root / "Dir" / "Sub" / "Inner.txt", "inner"); }},
        {"a file written through its other name", [](const fs::path &root) { std::ofstream(root / "Other" / "Twin.txt", std::ios::app) << "more"; }},
        {"a file cut short", [](const fs::path &) {
             Created file = create(u"\\??\\C:\\Dir\\File.qvd", GENERIC_WRITE | SYNCHRONIZE, share_all, FILE_OPEN);
             // Left at zero, so the file is cut from 15 bytes to none.
             FILE_END_OF_FILE_INFORMATION end{};
             ASSERT_EQ(set_file(file.handle.get(), end, FileEndOfFileInformation), STATUS_SUCCESS);
         }},
    };
    for (const auto &[change, make] : changes) {
        // Each round starts from the same rebuilt folders, so one change cannot show up in the
        // next round's listings.
        fs::remove_all(root / "Dir");
        fs::remove_all(root / "Other");
        fs::create_directories(root / "Dir" / "Sub");
        fs::create_directories(root / "Other");
        write(root / "Dir" / "File.qvd", "container bytes");
        write(root / "Dir" / "Twin.txt", "twin");
        // Twin.txt has one body under two names, so writing to Other/Twin.txt alters the size and
        // time that Dir shows without touching Dir.
        fs::create_hard_link(root / "Dir" / "Twin.txt", root / "Other" / "Twin.txt");
        // Times are set back only after all the files and the link are made, since making an entry
        // sets its folder's time to now. The empty name in the list stands for Dir itself.
        auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
        for (const char *name : {"File.qvd", "Twin.txt", "Sub", ""})
            fs::last_write_time(root / "Dir" / name, long_ago);
        std::map<std::u16string, ListedEntry> before = listed_entries(u"\\??\\C:\\Dir");
        // Two listings with nothing between them must agree, so a later difference comes from the
        // change and not from listing.
        EXPECT_EQ(listed_entries(u"\\??\\C:\\Dir"), before) << change << ": nothing changed yet";
        make(root);
        std::map<std::u16string, ListedEntry> after = listed_entries(u"\\??\\C:\\Dir");
        // D: is attached after the change, to the same folder and with the same store, so its
        // listing is the measure for what C: should show now.
        ASSERT_TRUE(hostfs::attach_folder(u'D', root, GetParam()).ok());
        std::map<std::u16string, ListedEntry> fresh = listed_entries(u"\\??\\D:\\Dir");
        // Attaching probes the root, which is "..": that one changes between the two listings.
        after.erase(u"..");
        fresh.erase(u"..");
        EXPECT_EQ(after, fresh) << change;
        EXPECT_NE(after, before) << change;
        // Frees the letter, so the next round can attach D: again.
        ASSERT_TRUE(hostfs::detach_folder(u'D').ok());
    }
}

// A folder is known by what it is, not by the path that reached it: a link retargeted between
// two listings lists the folder it leads to now.
TEST_F(HostFolder, AListingThroughALinkShowsTheFolderTheLinkLeadsToNow)
{
    // A second folder with other contents, so that the listing tells which of the two was reached.
    fs::create_directories(root / "Other");
    write(root / "Other" / "Another.txt", "");
    fs::create_directory_symlink(root / "Dir", root / "Via");
    EXPECT_EQ(listed_entries(u"\\??\\C:\\Via").count(u"File.qvd"), 1u);
    // Removes the link and not the folder behind it; the next line makes a link of the same name
    // to the other folder. The path used for the listing is the same both times.
    fs::remove(root / "Via");
    fs::create_directory_symlink(root / "Other", root / "Via");
    std::map<std::u16string, ListedEntry> now = listed_entries(u"\\??\\C:\\Via");
    EXPECT_EQ(now.count(u"File.qvd"), 0u);
    EXPECT_EQ(now.count(u"Another.txt"), 1u);
}

// What a listing shows of each entry is what the entry's own queries show: the kept attributes
// and creation time (a record that also holds a descriptor among them), the host's size, and the
// name as the host spells it, also where it is not ASCII.
TEST_P(HostFolderStores, ListingsShowWhatIsKeptOfEachEntry)
{
    // Counted in units of 100 ns since 1601: 12591158400 seconds, less the 11644473600 between
    // 1601 and 1970, is 946684800 in Unix time. It is far from the time the test runs, so a
    // creation time taken from the host would not match.
    constexpr LONGLONG born = 125911584000000000LL;
    // The file numbered i is i bytes long, from 0 to 39, so a size put on the wrong entry is
    // noticed. There are enough files to need many queries of the small buffer.
    for (int i = 0; i < 40; ++i)
        write(root / "Dir" / ("plain" + std::to_string(i) + ".txt"), std::string(static_cast<std::size_t>(i), 'x'));
    // The literal is split after \x9c because the letters "be" that follow are hex digits and
    // would be read as part of the escape. The bytes are UTF-8, and the listing must give the same
    // name in UTF-16.
    write(root / "Dir" / "\xc3\x9c" "ber-\xe6\x97\xa5\xe6\x9c\xac.txt", "abc");
    write(root / "Dir" / "Hidden.txt", "");
    write(root / "Dir" / "Secured.txt", "");
    {
        Created hidden = create(u"\\??\\C:\\Dir\\Hidden.txt", FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
        ASSERT_EQ(set_attributes(hidden.handle.get(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), STATUS_SUCCESS);
        // Changing the owner needs WRITE_OWNER besides the right to write attributes, as both go
        // through this one handle.
        Created secured = create(u"\\??\\C:\\Dir\\Secured.txt", FILE_WRITE_ATTRIBUTES | WRITE_OWNER | SYNCHRONIZE,
                                 share_all, FILE_OPEN);
        const platform::security::Bytes administrators = {std::byte{1}, std::byte{2}, std::byte{0}, std::byte{0},
                                                          std::byte{0}, std::byte{0}, std::byte{0}, std::byte{5},
                                                          std::byte{32}, std::byte{0}, std::byte{0}, std::byte{0},
                                                          std::byte{0x20}, std::byte{2}, std::byte{0}, std::byte{0}};
        auto descriptor = platform::security::self_relative({0, administrators, {}, {}, {}});
        // The owner is set first and the bits and time after it, so the later write must keep the
        // descriptor already stored. The record's size at the end of the test checks this.
        ASSERT_EQ(ZwSetSecurityObject(secured.handle.get(), OWNER_SECURITY_INFORMATION, descriptor.data()), STATUS_SUCCESS);
        FILE_BASIC_INFORMATION basic{};
        basic.CreationTime.QuadPart = born;
        basic.FileAttributes = FILE_ATTRIBUTE_READONLY;
        ASSERT_EQ(set_file(secured.handle.get(), basic, FileBasicInformation), STATUS_SUCCESS);
    }
    std::map<std::u16string, ListedEntry> entries = listed_entries(u"\\??\\C:\\Dir");
    // Two for "." and "..", forty plain files, and four more: File.qvd, the non-ASCII name,
    // Hidden.txt and Secured.txt. With the sidecar store the host folder also holds sidecars, and
    // the count shows that they are not listed.
    EXPECT_EQ(entries.size(), 2u + 40u + 4u);
    for (int i = 0; i < 40; ++i) {
        std::u16string name = u"plain" + nt::rtl::utf16_of(std::to_string(i)) + u".txt";
        ASSERT_EQ(entries.count(name), 1u);
        EXPECT_EQ(entries[name].attributes, ULONG{FILE_ATTRIBUTE_NORMAL});
        EXPECT_EQ(entries[name].end_of_file, i);
    }
    EXPECT_EQ(entries[u"\u00dcber-\u65e5\u672c.txt"].end_of_file, 3);
    EXPECT_EQ(entries[u"Hidden.txt"].attributes, ULONG{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM});
    EXPECT_EQ(entries[u"Secured.txt"].attributes, ULONG{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(entries[u"Secured.txt"].creation_time, born);
    EXPECT_EQ(entries[u"."].attributes, ULONG{FILE_ATTRIBUTE_DIRECTORY});
    fs::path secured = root / "Dir" / "Secured.txt";
    // Measures the stored record on the host, in whichever place the volume keeps it. With a null
    // buffer and size 0, getxattr returns the length of the value without copying it.
    std::size_t record = hostfs::attribute_store(u'C') == hostfs::AttributeStore::extended_attributes
                             ? static_cast<std::size_t>(::getxattr(secured.c_str(), "user.korvana.attributes", nullptr, 0))
                             : fs::file_size(root / "Dir" / ".korvana-attributes.Secured.txt");
    EXPECT_GT(record, 12u) << "the descriptor is kept beside the bits and the time the listing showed";
}

// Sets three times with digits below the second, so a store or host call that rounds to whole
// seconds would show. The fourth time is left at zero and not compared.
TEST_F(HostFolder, TimesSetAreTheTimesReadBackAndTheHostFileKeepsThem)
{
    Created opened = create(u"\\??\\C:\\Dir\\File.qvd", read_write, share_all, FILE_OPEN);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    FILE_BASIC_INFORMATION times{};
    times.CreationTime.QuadPart = 125911584000000000LL;   // 1 January 2000
    times.LastAccessTime.QuadPart = 128000000001234567LL;
    times.LastWriteTime.QuadPart = 129000000007654321LL;
    ASSERT_EQ(set_file(opened.handle.get(), times, FileBasicInformation), STATUS_SUCCESS);
    FILE_BASIC_INFORMATION back{};
    ASSERT_EQ(query_file(opened.handle.get(), back, FileBasicInformation), STATUS_SUCCESS);
    EXPECT_EQ(back.CreationTime.QuadPart, times.CreationTime.QuadPart);
    EXPECT_EQ(back.LastAccessTime.QuadPart, times.LastAccessTime.QuadPart);
    EXPECT_EQ(back.LastWriteTime.QuadPart, times.LastWriteTime.QuadPart);
    EXPECT_EQ(back.FileAttributes, ULONG{FILE_ATTRIBUTE_NORMAL});
    struct stat host {};
    ASSERT_EQ(::stat((root / "Dir" / "File.qvd").c_str(), &host), 0);
    // Whole seconds: 129000000007654321 / 10000000 is 12900000000 since 1601, and taking off
    // 11644473600 gives 1255526400 since 1970.
    EXPECT_EQ(host.st_mtim.tv_sec, 129000000007654321LL / 10000000 - 11644473600LL);
    // The remainder is 7654321 units of 100 ns, which is 765432100 ns.
    EXPECT_EQ(host.st_mtim.tv_nsec, 7654321 % 10000000 * 100);

    FILE_BASIC_INFORMATION unchanged{}; // zero times leave the times alone
    ASSERT_EQ(set_file(opened.handle.get(), unchanged, FileBasicInformation), STATUS_SUCCESS);
    ASSERT_EQ(query_file(opened.handle.get(), back, FileBasicInformation), STATUS_SUCCESS);
    EXPECT_EQ(back.LastWriteTime.QuadPart, times.LastWriteTime.QuadPart);

    FILE_STANDARD_INFORMATION standard{};
    ASSERT_EQ(query_file(opened.handle.get(), standard, FileStandardInformation), STATUS_SUCCESS);
    // The length of "container bytes"; setting times and attributes has not touched the contents.
    EXPECT_EQ(standard.EndOfFile.QuadPart, 15);
    EXPECT_FALSE(standard.Directory);
    FILE_END_OF_FILE_INFORMATION end{};
    // Setting the end beyond the present one makes the file longer, from 15 to 4096 bytes, and the
    // host must see the new size while the handle is still open.
    end.EndOfFile.QuadPart = 4096;
    ASSERT_EQ(set_file(opened.handle.get(), end, FileEndOfFileInformation), STATUS_SUCCESS);
    EXPECT_EQ(fs::file_size(root / "Dir" / "File.qvd"), 4096u);
}

// Whether a link is allowed depends on where it leads, not on its being a link: two that go out
// are denied and one that stays inside is followed.
TEST_F(HostFolder, PathsLeavingTheFolderAreRefused)
{
    // The name begins with the whole path of the root, so a check that compared only the start of
    // the string would take this folder for one inside. It stands beside the root and the fixture
    // does not delete it, so the test does so itself.
    fs::path outside = root.string() + "-outside";
    fs::create_directories(outside);
    write(outside / "secret.txt", "secret");
    fs::create_directory_symlink(outside, root / "Out");
    fs::create_symlink(outside / "secret.txt", root / "Dir" / "Secret.txt");
    fs::create_symlink(root / "Dir" / "File.qvd", root / "Inside.qvd");
    EXPECT_EQ(create(u"\\??\\C:\\Out\\secret.txt", GENERIC_READ, share_all, FILE_OPEN).status, STATUS_ACCESS_DENIED);
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\secret.txt", GENERIC_READ, share_all, FILE_OPEN).status, STATUS_ACCESS_DENIED);
    // A dot-dot part is refused as a bad name, with another status than a link that leads out.
    EXPECT_EQ(create(u"\\??\\C:\\..\\x", GENERIC_READ, share_all, FILE_OPEN).status, STATUS_OBJECT_NAME_INVALID);
    EXPECT_EQ(create(u"\\??\\C:\\inside.QVD", GENERIC_READ, share_all, FILE_OPEN).status, STATUS_SUCCESS)
        << "a link that stays inside is followed";
    fs::remove_all(outside);
}

// Only the links of a path are followed to see where they lead: a plain name below a link that
// stays inside is inside, and a link out below it is refused all the same.
TEST_F(HostFolder, PathsThroughALinkThatStaysInsideAreJudgedLinkByLink)
{
    fs::path outside = root.string() + "-outside";
    fs::create_directories(outside / "deeper");
    write(outside / "deeper" / "secret.txt", "secret");
    // The link leads back up to the root, so Dir\Top\Dir\File.qvd goes through it and comes down
    // again to the ordinary file.
    fs::create_directory_symlink(root, root / "Dir" / "Top");
    fs::create_directory_symlink(outside, root / "Out");
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\Top\\Dir\\File.qvd", GENERIC_READ, share_all, FILE_OPEN).status, STATUS_SUCCESS);
    // Inside Top, Out leads away. The plain names after it, deeper and secret.txt, must not make
    // the path acceptable again.
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\Top\\Out\\deeper\\secret.txt", GENERIC_READ, share_all, FILE_OPEN).status,
              STATUS_ACCESS_DENIED);
    // The link out is refused as the last part of a path too, not only when something below it is
    // asked for.
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\Top\\Out", GENERIC_READ, share_all, FILE_OPEN, FILE_DIRECTORY_FILE).status,
              STATUS_ACCESS_DENIED);
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\File.qvd\\x", GENERIC_READ, share_all, FILE_OPEN).status,
              STATUS_OBJECT_PATH_NOT_FOUND)
        << "a file is no folder to look in";
    fs::remove_all(outside);
}

// One handle is carried through several renames and then a delete, so each step also shows that
// the handle follows its file to the new name.
TEST_F(HostFolder, RenameNeverReplacesUnlessAskedAndDeleteHappensAtLastClose)
{
    write(root / "Dir" / "Taken.txt", "taken");
    Created opened = create(u"\\??\\C:\\Dir\\File.qvd", GENERIC_READ | DELETE, share_all, FILE_OPEN);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    // Builds the record by hand because the name follows the fixed part: the space is the offset
    // of FileName, two bytes per character and two more at the end. FileNameLength leaves those
    // last two out. The vector starts zeroed, so the root directory handle is null.
    auto rename_to = [&](std::u16string_view name, bool replace) {
        std::vector<unsigned char> record(offsetof(FILE_RENAME_INFORMATION, FileName) + name.size() * 2 + 2);
        auto *info = reinterpret_cast<PFILE_RENAME_INFORMATION>(record.data());
        info->ReplaceIfExists = replace;
        info->FileNameLength = static_cast<ULONG>(name.size() * 2);
        std::memcpy(info->FileName, name.data(), name.size() * 2);
        IO_STATUS_BLOCK status_block{};
        return ZwSetInformationFile(opened.handle.get(), &status_block, record.data(), ULONG(record.size()),
                                    FileRenameInformation);
    };
    // A bare name stays in the file's own folder, so this meets Dir\Taken.txt in spite of the
    // letter case.
    EXPECT_EQ(rename_to(u"TAKEN.TXT", false), STATUS_OBJECT_NAME_COLLISION);
    // No drive Q: is attached, so the target has no folder to go to.
    EXPECT_EQ(rename_to(u"\\??\\Q:\\Elsewhere.qvd", false), STATUS_OBJECT_PATH_NOT_FOUND);
    EXPECT_EQ(rename_to(u"\\??\\C:\\Moved.qvd", false), STATUS_SUCCESS);
    EXPECT_TRUE(fs::exists(root / "Moved.qvd"));
    // The handle now refers to Moved.qvd. Replacing moves it back into Dir over Taken.txt, and the
    // entry keeps the spelling already on the host, not the one in the request.
    EXPECT_EQ(rename_to(u"\\??\\C:\\Dir\\taken.txt", true), STATUS_SUCCESS);
    EXPECT_EQ(read(root / "Dir" / "Taken.txt"), "container bytes") << "replaced when asked, under its old case";
    EXPECT_FALSE(fs::exists(root / "Moved.qvd"));

    FILE_DISPOSITION_INFORMATION remove{TRUE};
    // Only marks the file. It stays on the host while a handle is open, and new opens are turned
    // away until then.
    ASSERT_EQ(set_file(opened.handle.get(), remove, FileDispositionInformation), STATUS_SUCCESS);
    EXPECT_EQ(create(u"\\??\\C:\\Dir\\Taken.txt", GENERIC_READ, share_all, FILE_OPEN).status, STATUS_DELETE_PENDING);
    EXPECT_TRUE(fs::exists(root / "Dir" / "Taken.txt"));
    // The last handle closes here, and the file goes with it.
    opened.handle.reset();
    EXPECT_FALSE(fs::exists(root / "Dir" / "Taken.txt"));

    Created directory = create(u"\\??\\C:\\Dir", DELETE | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    // File.qvd was moved and then deleted, so this file is what makes Dir non-empty. The refusal
    // comes when deletion is asked for, not at close.
    write(root / "Dir" / "Left.txt", "");
    EXPECT_EQ(set_file(directory.handle.get(), remove, FileDispositionInformation), STATUS_DIRECTORY_NOT_EMPTY);
}

// Covers matching, order, and what one handle remembers between queries. Neither matching nor
// order looks at letter case: b.QVD matches *.qvd and stands between A.qvd and File.qvd, where
// plain character order would put it last.
TEST_F(HostFolder, DirectoryListingsMatchThePatternInNameOrder)
{
    write(root / "Dir" / "b.QVD", "12");
    write(root / "Dir" / "A.qvd", "1");
    write(root / "Dir" / "notes.txt", "");
    Created directory =
        create(u"\\??\\C:\\Dir", FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    ASSERT_EQ(directory.status, STATUS_SUCCESS);
    UNICODE_STRING pattern = unicode(u"*.qvd");
    alignas(8) unsigned char buffer[4096];
    IO_STATUS_BLOCK status_block{};
    ASSERT_EQ(ZwQueryDirectoryFile(directory.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, sizeof buffer,
                                   FileBothDirectoryInformation, FALSE, &pattern, TRUE),
              STATUS_SUCCESS);
    std::vector<std::u16string> names;
    std::vector<LONGLONG> sizes;
    for (std::size_t at = 0;;) {
        auto *entry = reinterpret_cast<PFILE_BOTH_DIR_INFORMATION>(buffer + at);
        names.emplace_back(entry->FileName, entry->FileNameLength / 2);
        sizes.push_back(entry->EndOfFile.QuadPart);
        // Every record must start on a multiple of 8 from the start of the buffer, because its
        // 64-bit fields are read in place.
        EXPECT_EQ(at % 8, 0u);
        if (!entry->NextEntryOffset)
            break;
        at += entry->NextEntryOffset;
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.qvd", u"b.QVD", u"File.qvd"}));
    EXPECT_EQ(sizes, (std::vector<LONGLONG>{1, 2, 15}));
    // The pattern given on the first query stays with the handle. If a null pattern here meant all
    // entries, notes.txt would still be to come.
    EXPECT_EQ(ZwQueryDirectoryFile(directory.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer,
                                   sizeof buffer, FileBothDirectoryInformation, FALSE, nullptr, FALSE),
              STATUS_NO_MORE_FILES);

    // A handle of its own, since the position and the pattern belong to the handle and the first
    // one has run out.
    Created stepper =
        create(u"\\??\\C:\\dir", FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    std::vector<std::u16string> one_by_one;
    // Returns one record per call, whatever room the buffer has. No call restarts the listing; the
    // first query on a fresh handle begins it.
    while (ZwQueryDirectoryFile(stepper.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, sizeof buffer,
                                FileDirectoryInformation, TRUE, nullptr, FALSE) == STATUS_SUCCESS) {
        auto *entry = reinterpret_cast<PFILE_DIRECTORY_INFORMATION>(buffer);
        EXPECT_EQ(entry->NextEntryOffset, 0u);
        one_by_one.emplace_back(entry->FileName, entry->FileNameLength / 2);
    }
    EXPECT_EQ(one_by_one, (std::vector<std::u16string>{u".", u"..", u"A.qvd", u"b.QVD", u"File.qvd", u"notes.txt"}));

    UNICODE_STRING nothing = unicode(u"*.none");
    Created empty = create(u"\\??\\C:\\Dir", FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    // When the first query matches nothing the answer is NO_SUCH_FILE. NO_MORE_FILES is kept for a
    // listing that gave something and then ended.
    EXPECT_EQ(ZwQueryDirectoryFile(empty.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, sizeof buffer,
                                   FileDirectoryInformation, FALSE, &nothing, FALSE),
              STATUS_NO_SUCH_FILE);
    // Starts over with no new pattern and with a buffer of 16 bytes, too small for the fixed part
    // of a record. The answer is still that nothing matched.
    EXPECT_EQ(ZwQueryDirectoryFile(empty.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, 16,
                                   FileDirectoryInformation, FALSE, nullptr, TRUE),
              STATUS_NO_SUCH_FILE);
}

// The drive path without a trailing backslash opens the volume, and the four queries below all go
// through that handle.
TEST_F(HostFolder, TheVolumeCallsItselfNtfsAndCountsTheHostsSpace)
{
    Created volume = create(u"\\??\\C:", FILE_READ_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
    ASSERT_EQ(volume.status, STATUS_SUCCESS);
    IO_STATUS_BLOCK status_block{};
    alignas(8) unsigned char buffer[64] = {};
    ASSERT_EQ(ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, buffer, sizeof buffer,
                                           FileFsAttributeInformation),
              STATUS_SUCCESS);
    auto *attributes = reinterpret_cast<PFILE_FS_ATTRIBUTE_INFORMATION>(buffer);
    EXPECT_EQ(std::u16string(attributes->FileSystemName, attributes->FileSystemNameLength / 2), u"NTFS");
    EXPECT_TRUE(attributes->FileSystemAttributes & FILE_CASE_PRESERVED_NAMES);
    EXPECT_FALSE(attributes->FileSystemAttributes & FILE_CASE_SENSITIVE_SEARCH);
    // The name starts at byte 12, so 14 bytes hold the fixed part and one character of "NTFS",
    // where 12 + 8 = 20 are needed. What fits is returned, and the status says that it was cut.
    EXPECT_EQ(ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, buffer, 14, FileFsAttributeInformation),
              STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(status_block.Information, 14u);

    FILE_FS_SIZE_INFORMATION size{};
    ASSERT_EQ(ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, &size, sizeof size, FileFsSizeInformation),
              STATUS_SUCCESS);
    EXPECT_GT(size.TotalAllocationUnits.QuadPart, 0);
    // Only the product is fixed, as with 8 sectors of 512 bytes; how it splits between the two
    // fields is left open.
    EXPECT_EQ(size.SectorsPerAllocationUnit * size.BytesPerSector, 4096u);
    FILE_FS_VOLUME_INFORMATION label{};
    // Passing just the struct leaves little room for a label, so success here also means that the
    // label of C:, attached without one, fits.
    ASSERT_EQ(ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, &label, sizeof label,
                                           FileFsVolumeInformation),
              STATUS_SUCCESS);
    EXPECT_NE(label.VolumeSerialNumber, 0u);
    FILE_FS_DEVICE_INFORMATION device{};
    ASSERT_EQ(ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, &device, sizeof device,
                                           FileFsDeviceInformation),
              STATUS_SUCCESS);
    EXPECT_EQ(device.DeviceType, static_cast<DEVICE_TYPE>(FILE_DEVICE_DISK));
    // The drive must count as fixed: the removable bit has to be clear.
    EXPECT_EQ(device.Characteristics & FILE_REMOVABLE_MEDIA, 0u);
}

// F: is attached to a folder inside the one that C: shows, so one host folder can be reached
// through two drives.
TEST_F(HostFolder, AFolderAttachedWithALabelAnswersIt)
{
    fs::path stick = root / "Stick";
    fs::create_directories(stick);
    ASSERT_TRUE(hostfs::attach_folder(u'F', stick, hostfs::AttributeStore::probe, u"KORVKEY").ok());
    Created volume = create(u"\\??\\F:", FILE_READ_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
    ASSERT_EQ(volume.status, STATUS_SUCCESS);
    IO_STATUS_BLOCK status_block{};
    // A raw buffer, because the label follows the fixed part: 7 characters take 14 bytes, well
    // within 64.
    alignas(8) unsigned char buffer[64] = {};
    ASSERT_EQ(ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, buffer, sizeof buffer,
                                           FileFsVolumeInformation),
              STATUS_SUCCESS);
    auto *information = reinterpret_cast<PFILE_FS_VOLUME_INFORMATION>(buffer);
    EXPECT_EQ(std::u16string(information->VolumeLabel, information->VolumeLabelLength / 2), u"KORVKEY");
    // The volume handle is closed before the drive is detached.
    volume.handle.reset();
    ASSERT_TRUE(hostfs::detach_folder(u'F').ok());
}

// Two writes through one exclusive handle: nine bytes over the start, then one at the end, which
// take the file from 15 to 16 bytes.
TEST_F(HostFolder, WritesLandAtTheirOffsetsAndAtTheEnd)
{
    Created opened = create(u"\\??\\C:\\Dir\\File.qvd", read_write, 0, FILE_OPEN);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    IO_STATUS_BLOCK status_block{};
    char patch[] = "CONTAINER";
    LARGE_INTEGER at{};
    // Writes 9 bytes and not the size of the array, which would also put the terminator over the
    // space at offset 9.
    ASSERT_EQ(ZwWriteFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, patch, 9, &at, nullptr),
              STATUS_SUCCESS);
    char tail[] = "!";
    // These two halves together are the special offset that means the end of the file, wherever
    // that is at the time, so the caller need not know the length.
    at.HighPart = -1;
    at.LowPart = FILE_WRITE_TO_END_OF_FILE;
    ASSERT_EQ(ZwWriteFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, tail, 1, &at, nullptr),
              STATUS_SUCCESS);
    EXPECT_EQ(read(root / "Dir" / "File.qvd"), "CONTAINER bytes!");
    // Creating a file does not bring the right to write to it: the handle has only the access
    // asked for.
    Created reader = create(u"\\??\\C:\\Dir\\Other.txt", GENERIC_READ, share_all, FILE_OPEN_IF);
    ASSERT_EQ(reader.status, STATUS_SUCCESS);
    at.QuadPart = 0;
    EXPECT_EQ(ZwWriteFile(reader.handle.get(), nullptr, nullptr, nullptr, &status_block, tail, 1, &at, nullptr),
              STATUS_ACCESS_DENIED)
        << "opened for reading only";
}

// The names a listing gives, one query at a time; `between` runs after the first.
std::vector<std::u16string> list_one_by_one(HANDLE directory, const std::function<void()> &between)
{
    std::vector<std::u16string> names;
    alignas(8) unsigned char buffer[1024];
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = STATUS_SUCCESS;
    // The last argument restarts the listing only while no name has been collected, which is to
    // say on the first query.
    while ((status = ZwQueryDirectoryFile(directory, nullptr, nullptr, nullptr, &status_block, buffer, sizeof buffer,
                                          FileDirectoryInformation, TRUE, nullptr, names.empty())) == STATUS_SUCCESS) {
        auto *entry = reinterpret_cast<PFILE_DIRECTORY_INFORMATION>(buffer);
        names.emplace_back(entry->FileName, entry->FileNameLength / 2);
        if (names.size() == 1)
            between();
    }
    // A listing whose remaining entries went away must end the ordinary way, not with an error
    // about the missing files.
    EXPECT_EQ(status, STATUS_NO_MORE_FILES);
    return names;
}

// The host folder may change while it is listed, and it may hold links that cannot be opened.
// Neither ends the listing early; such entries are left out.
TEST_F(HostFolder, ListingsPassOverEntriesThatWentAndLinksThatLeadNowhereOrOut)
{
    fs::path outside = root.string() + "-outside";
    fs::create_directories(outside);
    write(outside / "secret.txt", "secret");
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        write(root / "Dir" / name, name);
    // Four kinds of link: to nothing, to a file outside, to a folder outside and to a file inside.
    // Only the last appears in the listing.
    fs::create_symlink(root / "Dir" / "missing.txt", root / "Dir" / "Dangling.lnk");
    fs::create_symlink(outside / "secret.txt", root / "Dir" / "Out.lnk");
    fs::create_directory_symlink(outside, root / "Dir" / "OutDir");
    fs::create_symlink(root / "Dir" / "a.txt", root / "Dir" / "Inside.lnk");
    Created directory =
        create(u"\\??\\C:\\Dir", FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    ASSERT_EQ(directory.status, STATUS_SUCCESS);
    // The first name given is ".", so both files go before the listing reaches them. a.txt and
    // c.txt, which lie around b.txt, must still be there.
    std::vector<std::u16string> names = list_one_by_one(directory.handle.get(), [&] {
        fs::remove(root / "Dir" / "b.txt");
        fs::remove(root / "Dir" / "d.txt");
    });
    EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"a.txt", u"c.txt", u"File.qvd", u"Inside.lnk"}));

    // Every entry still to come went: the listing ends as one that ran out.
    Created again = create(u"\\??\\C:\\Dir", FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_OPEN, FILE_DIRECTORY_FILE);
    // Links that are not listed remain in the folder, yet after "." and ".." nothing is left to
    // give.
    std::vector<std::u16string> rest = list_one_by_one(again.handle.get(), [&] {
        for (const char *name : {"a.txt", "c.txt", "File.qvd", "Inside.lnk"})
            fs::remove(root / "Dir" / name);
    });
    EXPECT_EQ(rest, (std::vector<std::u16string>{u".", u".."}));
    fs::remove_all(outside);
}

// Links planted under the names of the host's own files, pointing out of the folder at a file
// that must stay as it is and at one that must not come to be.
class HostFolderPlantedLinks : public HostFolder {
protected:
    // Asks for sidecars by name, so the attributes go to files in the folder on every host and the
    // planted names are really used.
    void SetUp() override
    {
        attach(hostfs::AttributeStore::sidecar_files);
        outside = root.string() + "-outside";
        fs::create_directories(outside);
        write(outside / "kept", "kept bytes");
    }
    // The outside folder is not below the root, so it needs its own removal.
    void TearDown() override
    {
        fs::remove_all(outside);
        HostFolder::TearDown();
    }
    // Checks the three ways a followed link could show: changed contents, a file brought into
    // being, or an extended attribute set on the target.
    void expect_outside_untouched()
    {
        EXPECT_EQ(read(outside / "kept"), "kept bytes");
        EXPECT_FALSE(fs::exists(outside / "absent"));
        char value[16];
        // A negative result means that no such attribute could be read from the outside file.
        EXPECT_LT(::getxattr((outside / "kept").c_str(), "user.korvana.attributes", value, sizeof value), 0);
    }
    fs::path outside;
};

// One link takes the sidecar name of a file that exists and the other that of a file yet to be
// made, so both setting attributes and creating with attributes meet a link.
TEST_F(HostFolderPlantedLinks, SidecarsAreNeitherWrittenNorReadThroughALink)
{
    fs::create_symlink(outside / "kept", root / "Dir" / ".korvana-attributes.File.qvd");
    fs::create_symlink(outside / "absent", root / "Dir" / ".korvana-attributes.New.txt");
    Created existing = create(u"\\??\\C:\\Dir\\File.qvd", FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, share_all, FILE_OPEN);
    ASSERT_EQ(existing.status, STATUS_SUCCESS);
    FILE_BASIC_INFORMATION basic{};
    ASSERT_EQ(query_file(existing.handle.get(), basic, FileBasicInformation), STATUS_SUCCESS);
    EXPECT_EQ(basic.FileAttributes, ULONG{FILE_ATTRIBUTE_NORMAL}) << "what the link points at is not read";
    // The new attributes need a sidecar, so the link is replaced by a real file of that name and
    // its target is left alone.
    ASSERT_EQ(set_attributes(existing.handle.get(), FILE_ATTRIBUTE_HIDDEN), STATUS_SUCCESS);
    ASSERT_EQ(query_file(existing.handle.get(), basic, FileBasicInformation), STATUS_SUCCESS);
    EXPECT_EQ(basic.FileAttributes, ULONG{FILE_ATTRIBUTE_HIDDEN});
    EXPECT_FALSE(fs::is_symlink(root / "Dir" / ".korvana-attributes.File.qvd")) << "the link gave way to a sidecar";

    // The read-only attribute has to be stored at once, which leads to the second planted name.
    // The handle that creates the file still gets write access.
    Created made = create(u"\\??\\C:\\Dir\\New.txt", read_write, share_all, FILE_CREATE, 0, FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(made.status, STATUS_SUCCESS);
    ASSERT_EQ(query_file(made.handle.get(), basic, FileBasicInformation), STATUS_SUCCESS);
    // A newly created file is given the archive bit besides the attributes asked for.
    EXPECT_EQ(basic.FileAttributes, ULONG{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE});
    expect_outside_untouched();
}

// Attaching with a probe uses a file of a fixed name in the folder. A link to an existing file
// would show if that file were emptied, and a link to a missing one if it were created.
TEST_F(HostFolderPlantedLinks, TheProbeNeitherCreatesNorTruncatesThroughALink)
{
    for (const char *target : {"kept", "absent"}) {
        fs::path other = root / "Other";
        fs::create_directories(other);
        fs::create_symlink(outside / target, other / ".korvana-probe");
        ASSERT_TRUE(hostfs::attach_folder(u'D', other, hostfs::AttributeStore::probe).ok()) << target;
        EXPECT_NE(hostfs::attribute_store(u'D'), hostfs::AttributeStore::probe);
        // Looks at the name itself without following it. A plain existence check follows links, so
        // it would say that a leftover link to the absent file is not there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(other / ".korvana-probe"))) << "the probe went, and the link with it";
        // Detached before its folder is deleted, and so that D: is free for the second target.
        ASSERT_TRUE(hostfs::detach_folder(u'D').ok());
        fs::remove_all(other);
        expect_outside_untouched();
    }
}

} // namespace
} // namespace nt::test
