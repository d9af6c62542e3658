/*
 * Exercises the C drive of a running machine through Win32 calls and through direct kernel
 * requests, and compares the outcome with the host folder that backs the drive. Most data is laid
 * out on the host side with machine.write_file and then reached by Windows paths; changes made
 * through Windows are looked up again by way of machine.c_drive. The later tests go below Win32 to
 * see what its searches rest on: file records, deletion on close, and directory listings that come
 * in several parts and carry a scan position in the handle.
 */
#include "OnARunningMachine.h"

#include "host/common/Utf16.h"

#include <windows.h>

#include <fstream>
#include <set>
#include <sstream>

namespace machine::testing {
namespace {

using Files = OnARunningMachine;

// Reads the host's file whole and without newline conversion. A file that can't be opened gives an
// empty string, the same as an empty file.
std::string content_of(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Files, AVolumeFileOpensByItsWindowsPathInAnyCase)
{
    machine.write_file("Users/Anna/Secret Volume.qvd", "KORV");
    // The last spelling also mixes slashes and goes through "x", a folder that doesn't exist: "./"
    // drops out and "x/.." cancels before the file is looked up.
    for (const char *path : {"C:\\Users\\Anna\\Secret Volume.qvd", "c:\\users\\anna\\secret volume.QVD",
                             "C:\\USERS\\ANNA\\SECRET VOLUME.QVD", "c:/Users/ANNA/./x/../Secret Volume.qvd"}) {
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << " " << GetLastError();
        // The buffer is larger than the file, so the count read also shows that the file ends
        // after four bytes.
        char data[8] = {};
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, data, sizeof data, &read, nullptr));
        EXPECT_EQ(std::string(data, read), "KORV") << path;
        CloseHandle(file);
    }
    EXPECT_EQ(probe({"open", "C:\\users\\ANNA\\secret VOLUME.qvd"}), "opened");
}

TEST_F(Files, WritesAndReadsGoToTheirOffsets)
{
    // CREATE_NEW fails if the file is already there, so the offsets below start from an empty
    // file.
    HANDLE file = CreateFileA("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    LARGE_INTEGER where{};
    where.QuadPart = 6;
    ASSERT_TRUE(SetFilePointerEx(file, where, nullptr, FILE_BEGIN));
    // Six bytes from offset 6 end at 12, one past the old end at 11, so this write both replaces
    // "world" and lengthens the file.
    ASSERT_TRUE(WriteFile(file, "WORLD!", 6, &done, nullptr));
    where.QuadPart = 3;
    // The write left the position at 12. From 3 there are 9 bytes up to the end, "lo WORLD!",
    // although the buffer offers 32.
    ASSERT_TRUE(SetFilePointerEx(file, where, nullptr, FILE_BEGIN));
    char buffer[32] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "lo WORLD!");
    // At the end a read gives nothing, and succeeds.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    // The host's copy is read only after the handle is closed.
    EXPECT_EQ(content_of(machine.c_drive("data.bin")), "hello WORLD!");
}

TEST_F(Files, InformationDeletionRenameAndListings)
{
    machine.write_file("dir/a.qvd", "1");
    machine.write_file("dir/b.qvd", "22");
    machine.write_file("dir/c.txt", "333");
    EXPECT_TRUE(SetFileAttributesA("C:\\dir\\c.txt", FILE_ATTRIBUTE_HIDDEN));
    // Only the bit in question is compared, since a file may carry other attributes as well.
    EXPECT_EQ(GetFileAttributesA("C:\\DIR\\C.TXT") & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA("C:\\dir") & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    std::set<std::string> found;
    WIN32_FIND_DATAA entry{};
    // The pattern's case differs from that of the names, so it must match without regard to case
    // and still leave out c.txt.
    HANDLE search = FindFirstFileA("C:\\dir\\*.QVD", &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileA has already filled in the first entry, so it is recorded before the next one
    // is asked for.
    do
        found.insert(entry.cFileName);
    while (FindNextFileA(search, &entry));
    // The error is read before FindClose, which could replace it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(search);
    EXPECT_EQ(found, (std::set<std::string>{"a.qvd", "b.qvd"}));
    EXPECT_EQ(FindFirstFileA("C:\\dir\\*.none", &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(MoveFileA("C:\\dir\\a.qvd", "C:\\dir\\renamed.qvd"));
    EXPECT_TRUE(std::filesystem::exists(machine.c_drive("dir/renamed.qvd")));
    // The target differs from renamed.qvd only in case and so counts as taken. The refused rename
    // must leave b.qvd in place, for the deletion below needs it.
    EXPECT_FALSE(MoveFileA("C:\\dir\\b.qvd", "C:\\dir\\RENAMED.qvd"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(DeleteFileA("C:\\dir\\B.QVD"));
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("dir/b.qvd")));
    EXPECT_FALSE(DeleteFileA("C:\\dir\\b.qvd"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, KernelInformationRecordsAreThoseOfTheFile)
{
    machine.write_file("info.bin", std::string(5000, 'x'));
    host::CreateFileRequest request{u"\\??\\C:\\INFO.bin", FILE_READ_DATA | FILE_WRITE_ATTRIBUTES | DELETE, 0,
                                    FILE_SHARE_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE};
    auto opened = kernel().create_file(request);
    ASSERT_TRUE(opened.ok());
    // FILE_OPEN never creates a file, so the answer must be that an existing one was opened.
    EXPECT_EQ(opened.value().information, static_cast<ULONG>(FILE_OPENED));
    auto standard = kernel().query_standard_information(opened.value().handle);
    ASSERT_TRUE(standard.ok());
    EXPECT_EQ(standard.value().end_of_file, 5000);
    EXPECT_FALSE(standard.value().directory);
    // The fields left at zero mean no change, so only the time of the last write is set.
    host::BasicInformation times{};
    times.last_write_time = 132'000'000'000'000'000;
    EXPECT_EQ(kernel().set_basic_information(opened.value().handle, times), STATUS_SUCCESS);
    auto basic = kernel().query_basic_information(opened.value().handle);
    ASSERT_TRUE(basic.ok());
    // Times count 100-nanosecond steps, 10,000,000 to the second. Both sides are cut to whole
    // seconds, here 13,200,000,000, so a finer difference doesn't fail the test.
    EXPECT_EQ(basic.value().last_write_time / 10'000'000, times.last_write_time / 10'000'000);
    EXPECT_EQ(kernel().set_delete_on_close(opened.value().handle, true), STATUS_SUCCESS);
    auto pending = kernel().query_standard_information(opened.value().handle);
    ASSERT_TRUE(pending.ok());
    EXPECT_TRUE(pending.value().delete_pending);
    // The mark alone removes nothing: the name stays on the drive until the handle is closed, and
    // is gone after that.
    EXPECT_TRUE(std::filesystem::exists(machine.c_drive("info.bin")));
    EXPECT_EQ(kernel().close(opened.value().handle), STATUS_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("info.bin")));
}

// More entries than one request carries, so the search asks again after the deletions; the links
// lead nowhere and out of the machine's folder, and are not entries of the drive.
TEST_F(Files, AListingGoesToTheEndWhenEntriesGoMeanwhile)
{
    const std::string padding(60, 'x');
    std::set<std::string> kept;
    std::vector<std::string> deleted;
    for (int i = 0; i < 800; ++i) {
        // Starting at 1000 keeps four digits for all 800 files, so each name has the same 68
        // characters and differs from the others.
        std::string name = std::to_string(1000 + i) + padding + ".txt";
        machine.write_file("many/" + name, "");
        // Every third file, from the first on, is to be deleted: 267 go and 533 stay.
        if (i % 3)
            kept.insert(name);
        else
            deleted.push_back(name);
    }
    std::filesystem::path outside = machine.layout().root / "outside.txt";
    std::ofstream(outside) << "not the drive's";
    // The target gone.txt is never created, so this link dangles; the two after it lead to a file
    // and to a folder outside the drive.
    std::filesystem::create_symlink(machine.c_drive("many/gone.txt"), machine.c_drive("many/Dangling.txt"));
    std::filesystem::create_symlink(outside, machine.c_drive("many/Out.txt"));
    std::filesystem::create_directory_symlink(machine.layout().root, machine.c_drive("many/OutDir"));

    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA("C:\\many\\*", &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The files are removed on the host while the search is open, after its first request and
    // before the rest of the listing is fetched.
    for (const std::string &name : deleted)
        std::filesystem::remove(machine.c_drive("many/" + name));
    std::set<std::string> listed;
    do
        listed.insert(entry.cFileName);
    while (FindNextFileA(search, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(search);
    EXPECT_EQ(listed.count("Dangling.txt") + listed.count("Out.txt") + listed.count("OutDir"), 0u);
    // Deletions between two requests must not shift the scan past files that are still there.
    for (const std::string &name : kept)
        EXPECT_EQ(listed.count(name), 1u) << name;
    std::size_t deleted_but_listed = 0;
    for (const std::string &name : deleted)
        deleted_but_listed += listed.count(name);
    // Some deleted names may still appear, since the first request had fetched them already. If
    // all of them did, the search would never have gone back to the folder and the test would show
    // nothing.
    EXPECT_LT(deleted_but_listed, deleted.size()) << "the deletions came before some of the listing";
}

// A listing says when it holds the end of the scan, so that a search need not ask once more only
// to hear there is nothing left: a small folder comes whole in one listing, a large one in several
// of which only the last says so. Either way every name comes once, the kernel agrees that the
// scan is over, and a restart lists from the start again.
TEST_F(Files, AListingSaysWhetherItEndsTheScan)
{
    struct Folder {
        const char *name;
        int files;
        std::size_t name_length;
        bool one_listing;
    };
    // Three names of 8 characters fit in one listing. The 800 of 70 characters come to 112,000
    // bytes in UTF-16 for the names alone, which takes several.
    for (const Folder &folder : {Folder{"few", 3, 8, true}, Folder{"lots", 800, 70, false}}) {
        SCOPED_TRACE(folder.name);
        // The scan also returns the folder itself and its parent, so the small folder has 5
        // entries for its 3 files.
        std::set<std::u16string> expected{u".", u".."};
        for (int i = 0; i < folder.files; ++i) {
            std::string name = std::to_string(1000 + i);
            // The number is filled up with 'y' to the wanted length, as in "1000yyyy", and stays
            // unique through its first four digits.
            name.resize(folder.name_length, 'y');
            machine.write_file(std::string(folder.name) + "/" + name, "");
            expected.insert(host::utf16_of(name));
        }
        host::CreateFileRequest request{u"\\??\\C:\\" + host::utf16_of(folder.name), FILE_LIST_DIRECTORY, 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, FILE_DIRECTORY_FILE};
        auto opened = kernel().create_file(request);
        ASSERT_TRUE(opened.ok());
        host::KernelHandle directory = opened.value().handle;

        // A multiset keeps repeated names, which a set would hide; the size is compared below for
        // that reason.
        std::multiset<std::u16string> listed;
        int listings = 0;
        for (bool complete = false; !complete;) {
            // Only the first request restarts the scan. The later ones go on from the position
            // kept with the handle, so they must all use the same one.
            auto listing = kernel().query_directory(directory, u"*", listings == 0);
            ASSERT_TRUE(listing.ok()) << std::hex << listing.error();
            // A listing without entries that isn't marked complete would keep this loop going, so
            // it ends the test instead.
            ASSERT_FALSE(listing.value().entries.empty());
            for (const auto &entry : listing.value().entries)
                listed.insert(entry.name);
            complete = listing.value().complete;
            ++listings;
        }
        EXPECT_EQ(listings == 1, folder.one_listing) << listings << " listings";
        EXPECT_EQ(std::set<std::u16string>(listed.begin(), listed.end()), expected);
        EXPECT_EQ(listed.size(), expected.size()) << "a name came twice";
        // Asking on without a restart must fail, which shows that the complete flag and the
        // kernel's own position agree.
        auto after = kernel().query_directory(directory, u"*", false);
        ASSERT_FALSE(after.ok());
        EXPECT_EQ(after.error(), STATUS_NO_MORE_FILES);
        // A restart on the same handle begins again at ".", and the flag must come out as it did
        // for the first listing.
        auto again = kernel().query_directory(directory, u"*", true);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.value().entries.front().name, u".");
        EXPECT_EQ(again.value().complete, folder.one_listing);
        EXPECT_EQ(kernel().close(directory), STATUS_SUCCESS);
    }
}

} // namespace
} // namespace machine::testing
