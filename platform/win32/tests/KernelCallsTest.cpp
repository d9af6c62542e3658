/*
 * Exercises the kernel32 calls for files, devices, DOS device names, searches and process identity
 * against a temporary machine. Most tests go in through the Win32 function and then look from the
 * other side as well, at the host's files or at the kernel's own record of paths and open handles.
 * Failures are checked together with the last error, which has to be read before another call
 * replaces it. The three fixture names are aliases of one class and only group the tests.
 */
#include "OnAMachine.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Reads the host's file directly, past the calls under test, and in binary so no byte is changed.
// A missing file gives "", just as an empty one does.
std::string read_back(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opens without ever creating. On failure it returns INVALID_HANDLE_VALUE and leaves the last
// error for the caller to check.
HANDLE open_existing(const char *path, DWORD access = GENERIC_READ, DWORD share = FILE_SHARE_READ)
{
    return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

using Files = OnAMachine;

// Follows one file position through a write, seeks from all three origins and reads up to and at
// the end.
TEST_F(Files, WrittenBytesReadBackThroughThePosition)
{
    HANDLE file = CreateFileA("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    LARGE_INTEGER where{};
    where.QuadPart = 6;
    LARGE_INTEGER now{};
    // Offset 6 of "hello world" is the w, so the 16-byte read below comes back short with 5 bytes.
    ASSERT_TRUE(SetFilePointerEx(file, where, &now, FILE_BEGIN));
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
    EXPECT_EQ(done, 0u);
    where.QuadPart = -5;
    // The file has 11 bytes, and 5 back from the end is 6.
    ASSERT_TRUE(SetFilePointerEx(file, where, &now, FILE_END));
    EXPECT_EQ(now.QuadPart, 6);
    where.QuadPart = -7;
    // From position 6, seven back would be -1, and a position before the start is refused.
    EXPECT_FALSE(SetFilePointerEx(file, where, &now, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(read_back(machine.c_drive("data.bin")), "hello world");
    // No kernel handle may be left over once the file is closed.
    EXPECT_EQ(kernel.open_count(), 0u);
}

TEST_F(Files, LreadAndLwriteGoThroughKernelHandles)
{
    HANDLE file = CreateFileA("C:\\old.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // HFILE is an int, narrower than a pointer on 64-bit builds, so the old calls work only while
    // the handle's value survives the cast.
    auto hfile = static_cast<HFILE>(reinterpret_cast<INT_PTR>(file));
    EXPECT_EQ(_lwrite(hfile, "abc", 3), 3u);
    LARGE_INTEGER start{};
    ASSERT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
    // Four bytes are asked for and three come, so the zeroed fourth one ends the string for the
    // comparison.
    char buffer[4] = {};
    EXPECT_EQ(_lread(hfile, buffer, 4), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(CloseHandle(file));
}

// One table of path, disposition and outcome. The rows share a machine and run in order, so
// exists.txt must stay in place throughout. CREATE_ALWAYS empties it, which later rows don't
// notice because they look only at whether it is there.
TEST_F(Files, DispositionsAndTheErrorsTheyGive)
{
    machine.write_file("exists.txt", "x");
    struct Case {
        const char *path;
        DWORD disposition;
        bool opens;
        DWORD error; // GetLastError afterwards, on success too
    };
    // OPEN_ALWAYS and CREATE_ALWAYS succeed on an existing file and still leave
    // ERROR_ALREADY_EXISTS. A missing folder on the way gives ERROR_PATH_NOT_FOUND, whereas a
    // missing file or a drive that isn't there gives ERROR_FILE_NOT_FOUND.
    const Case cases[] = {
        {"C:\\exists.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"C:\\exists.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"C:\\exists.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"C:\\exists.txt", OPEN_EXISTING, true, ERROR_SUCCESS},
        {"C:\\fresh.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"C:\\absent.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"C:\\absent.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"C:\\no\\such\\dir\\f.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"Q:\\f.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"C:\\WINDOWS", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {"C:\\exists.txt", 0, false, ERROR_INVALID_PARAMETER},
        {"", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
    };
    for (const Case &c : cases) {
        // A value no row expects, so the ERROR_SUCCESS rows prove that a successful open sets the
        // last error too.
        SetLastError(12345);
        HANDLE file = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition, 0,
                                  nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
}

TEST_F(Files, CreateFileHandsTheKernelNtPaths)
{
    struct Case {
        const char *path;
        const char16_t *nt;
    };
    const Case cases[] = {
        {"C:\\dir\\f.qvd", u"\\??\\C:\\dir\\f.qvd"},
        {"\\\\.\\X:", u"\\??\\X:"},
        {"\\\\?\\X:", u"\\??\\X:"},
        {"\\\\.\\Korvdrv", u"\\??\\Korvdrv"},
        {"relative.qvd", u"\\??\\C:\\relative.qvd"},
    };
    for (const Case &c : cases) {
        HANDLE file = CreateFileA(c.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        // Whether the open succeeded doesn't matter here, as the path is compared either way.
        EXPECT_EQ(kernel.last_create_path(), c.nt) << c.path;
    }
}

TEST_F(Files, SharingIsEnforcedBetweenHandles)
{
    machine.write_file("volume.qvd", "data");
    // A share mode of 0 shuts out every other open until this handle is closed, even one that only
    // wants to read.
    HANDLE first = open_existing("C:\\volume.qvd", GENERIC_READ, 0);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_existing("C:\\volume.qvd"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(first);
    HANDLE again = open_existing("C:\\volume.qvd");
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

// STATUS_BUFFER_OVERFLOW is a warning, not an error: the call returns FALSE with ERROR_MORE_DATA,
// yet the bytes that fitted and their count are delivered.
TEST_F(Files, DeviceControlWarningStillGivesTheData)
{
    kernel.add_device(u"\\Device\\Korvdrv", [](ULONG code, std::span<const std::byte> input, ULONG output_length) {
        host::ControlResult result;
        const char answer[] = "0123456789";
        // With room for 4 the device answers "0123" and the warning; with room for 16 it answers
        // all 10 digits and success. The literal's NUL is never sent.
        result.output.resize(std::min<ULONG>(output_length, 10));
        std::memcpy(result.output.data(), answer, result.output.size());
        result.status = output_length < 10 ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS;
        return result;
    });
    // The device has only its kernel name so far; \\.\Korvdrv can be opened once this link leads
    // to it.
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "Korvdrv", "\\Device\\Korvdrv"));
    HANDLE device = CreateFileA("\\\\.\\Korvdrv", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    char out[16] = {};
    DWORD returned = 0;
    EXPECT_FALSE(DeviceIoControl(device, 0x222004, nullptr, 0, out, 4, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_TRUE(DeviceIoControl(device, 0x222004, nullptr, 0, out, sizeof(out), &returned, nullptr));
    EXPECT_EQ(returned, 10u);
    CloseHandle(device);
    // The same request on the closed handle fails before it can reach the device.
    EXPECT_FALSE(DeviceIoControl(device, 0x222004, nullptr, 0, out, 4, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

using DosDevices = OnAMachine;

// Definitions of one name pile up: a query lists the newest first, and removing one uncovers those
// beneath it.
TEST_F(DosDevices, DefineQueryAndRemoveStackedDefinitions)
{
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "xyz1", "\\Device\\Harddisk1\\Partition0"));
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "xyz1", "\\Device\\Harddisk2\\Partition0"));
    char targets[256];
    DWORD length = QueryDosDeviceA("xyz1", targets, sizeof(targets));
    // Each target is 28 characters and a NUL, and the NUL the compiler adds to the literal closes
    // the list: 29 + 29 + 1 = 59 bytes, the length the query returns.
    const char expected[] = "\\Device\\Harddisk2\\Partition0\0\\Device\\Harddisk1\\Partition0\0";
    ASSERT_EQ(length, sizeof(expected));
    // Compared as raw bytes, because a string comparison would stop at the first NUL inside.
    EXPECT_EQ(std::memcmp(targets, expected, length), 0);

    EXPECT_EQ(QueryDosDeviceA("xyz1", targets, 10), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // An exact match takes out the older definition from under the newer one. Asked again, it
    // finds nothing, although xyz1 is still defined.
    DWORD exact = DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE;
    ASSERT_TRUE(DefineDosDeviceA(exact, "xyz1", "\\Device\\Harddisk1\\Partition0"));
    EXPECT_FALSE(DefineDosDeviceA(exact, "xyz1", "\\Device\\Harddisk1\\Partition0"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Without a target the one definition left goes, and the name with it.
    ASSERT_TRUE(DefineDosDeviceA(DDD_REMOVE_DEFINITION, "xyz1", nullptr));
    EXPECT_EQ(QueryDosDeviceA("xyz1", targets, sizeof(targets)), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(DosDevices, ADosTargetIsTranslatedUnlessRaw)
{
    ASSERT_TRUE(DefineDosDeviceA(0, "T:", "C:\\WINDOWS"));
    char target[128];
    ASSERT_GT(QueryDosDeviceA("T:", target, sizeof(target)), 0u);
    EXPECT_STREQ(target, "\\??\\C:\\WINDOWS");
    // Leaving out the target is allowed only when removing.
    EXPECT_FALSE(DefineDosDeviceA(0, "T:", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DosDevices, DrivesAreListedWithTheirTypes)
{
    std::ofstream(machine.layout().disks() / "stick.img") << std::string(4096, '\0');
    // The kernel has to know the disk before F: is pointed at it, or the letter would lead
    // nowhere.
    auto disk = kernel.attach_disk((machine.layout().disks() / "stick.img").string(), {.removable = true});
    ASSERT_TRUE(disk.ok());
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "F:", "\\Device\\Harddisk1\\Partition0"));
    // One bit per letter counted from A: C is bit 2 and F is bit 5, so the mask is 4 + 32 = 36.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 5));
    char roots[32];
    DWORD length = GetLogicalDriveStringsA(sizeof(roots), roots);
    // Two roots of three characters and a NUL make 8. The last NUL of the list is not counted, so
    // nine bytes are compared below, and a buffer that is too small is told 9.
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(std::memcmp(roots, "C:\\\0F:\\\0\0", 9), 0);
    EXPECT_EQ(GetLogicalDriveStringsA(4, roots), 9u) << "too small: the size needed";
    struct Case {
        const char *root;
        UINT type;
    };
    const Case cases[] = {
        {"C:\\", DRIVE_FIXED}, {"c:", DRIVE_FIXED}, {"F:\\", DRIVE_REMOVABLE},
        {"G:\\", DRIVE_NO_ROOT_DIR}, {"C:\\WINDOWS\\", DRIVE_NO_ROOT_DIR}, {nullptr, DRIVE_FIXED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetDriveTypeA(c.root), c.type) << (c.root ? c.root : "(current)");
}

// Reads a disk's bytes through a made-up DOS name: xyz9 leads to the kernel's device, and that to
// the image file.
TEST_F(DosDevices, ARawDeviceNameOpensTheDiskBehindIt)
{
    std::ofstream(machine.layout().disks() / "disk.img") << "SECTOR-ZERO";
    ASSERT_TRUE(kernel.attach_disk((machine.layout().disks() / "disk.img").string(), {}).ok());
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "xyz9", "\\Device\\Harddisk1\\Partition0"));
    HANDLE disk = open_existing("\\\\.\\xyz9", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(disk, INVALID_HANDLE_VALUE);
    // Exactly as long as the text and without room for a NUL, hence the string is built with the
    // count.
    char sector[11];
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(disk, sector, sizeof(sector), &done, nullptr));
    EXPECT_EQ(std::string(sector, done), "SECTOR-ZERO");
    CloseHandle(disk);
}

using NamedFiles = OnAMachine;

TEST_F(NamedFiles, FindListsWhatMatches)
{
    machine.write_file("vols/a.qvd", "1");
    machine.write_file("vols/b.qvd", "22");
    machine.write_file("vols/c.txt", "333");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("C:\\vols\\*.qvd", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // Collected in a set, as the order in which a search returns names is not part of the check.
    std::set<std::string> names{found.cFileName};
    while (FindNextFileA(search, &found))
        names.insert(found.cFileName);
    // FindNextFileA also returns FALSE when it fails; only this error says the search simply came
    // to its end.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(names, (std::set<std::string>{"a.qvd", "b.qvd"}));
    EXPECT_TRUE(FindClose(search));
    // The handle was used up by the first close, so a second one is refused.
    EXPECT_FALSE(FindClose(search));

    // A name without wildcards matches regardless of case, and the result carries the file's own
    // spelling, not the pattern's.
    search = FindFirstFileA("C:\\vols\\B.QVD", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "b.qvd");
    EXPECT_EQ(found.nFileSizeLow, 2u);
    FindClose(search);

    struct Case {
        const char *pattern;
        DWORD error;
    };
    // A folder that exists but holds no match is told apart from one that doesn't exist. A pattern
    // ending in a backslash names no entry and counts as no match.
    const Case misses[] = {
        {"C:\\vols\\*.sys", ERROR_FILE_NOT_FOUND},
        {"C:\\novols\\*", ERROR_PATH_NOT_FOUND},
        {"C:\\vols\\", ERROR_FILE_NOT_FOUND},
    };
    for (const Case &c : misses) {
        EXPECT_EQ(FindFirstFileA(c.pattern, &found), INVALID_HANDLE_VALUE) << c.pattern;
        EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    }
    EXPECT_EQ(kernel.open_count(), 0u);
}

// Names come back as the host spells them, ASCII or not (a letter of two bytes, of three, and
// one beyond the 16-bit plane), each with its own size.
TEST_F(NamedFiles, FoundNamesAreSpelledAsTheHostSpellsThem)
{
    // The first name is split after \x9c because a hex escape takes in every hex digit that
    // follows, and the b and e of "ber" are such digits.
    const std::pair<std::string, std::string> files[] = {{"plain.txt", ""},
                                                         {"\xc3\x9c" "ber.qvd", "1"},
                                                         {"\xe6\x97\xa5\xe6\x9c\xac.txt", "22"},
                                                         {"\xf0\x9f\x98\x80.txt", "333"}};
    for (const auto &[name, text] : files)
        machine.write_file("names/" + name, text);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("C:\\names\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::map<std::string, DWORD> sizes;
    // FindFirstFileA has already filled in the first entry, so it is stored before the next is
    // asked for.
    do
        sizes[found.cFileName] = found.nFileSizeLow;
    while (FindNextFileA(search, &found));
    FindClose(search);
    // The pattern * also returns the two dot entries, with size 0.
    std::map<std::string, DWORD> expected{{".", 0}, {"..", 0}};
    for (const auto &[name, text] : files)
        expected[name] = static_cast<DWORD>(text.size());
    EXPECT_EQ(sizes, expected);
}

// Takes f.txt through its attributes, a move and its deletion, with the refusals in between. The
// steps build on each other, so their order matters.
TEST_F(NamedFiles, AttributesDirectoriesDeleteAndMove)
{
    machine.write_file("f.txt", "x");
    EXPECT_EQ(GetFileAttributesA("C:\\f.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Compared whole rather than masked, so a plain folder must carry no other attribute.
    EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA("C:\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_TRUE(SetFileAttributesA("C:\\f.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributesA("C:\\f.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(DeleteFileA("C:\\f.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Read-only has to come off again, or deleting the file further down, after its move, would be
    // refused as well.
    ASSERT_TRUE(SetFileAttributesA("C:\\f.txt", FILE_ATTRIBUTE_NORMAL));

    ASSERT_TRUE(CreateDirectoryA("C:\\new", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\new", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryA("C:\\missing\\new", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    machine.write_file("taken.txt", "y");
    EXPECT_FALSE(MoveFileA("C:\\f.txt", "C:\\taken.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read_back(machine.c_drive("taken.txt")), "y") << "a move never replaces";
    machine.write_file("replacing.txt", "z");
    // A flag that isn't supported makes the whole call fail, and both files stay as they were for
    // the real replacement below.
    EXPECT_FALSE(MoveFileExA("C:\\replacing.txt", "C:\\taken.txt", 0x80000000));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "only replacing is known";
    ASSERT_TRUE(MoveFileExA("C:\\replacing.txt", "C:\\taken.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_back(machine.c_drive("taken.txt")), "z");
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("replacing.txt")));
    ASSERT_TRUE(MoveFileA("C:\\f.txt", "C:\\new\\g.txt"));
    EXPECT_EQ(read_back(machine.c_drive("new/g.txt")), "x");

    ASSERT_TRUE(DeleteFileA("C:\\new\\g.txt"));
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("new/g.txt")));
    EXPECT_FALSE(DeleteFileA("C:\\new\\g.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // DeleteFileA takes files only; a folder is refused even when it is empty, as this one now is.
    EXPECT_FALSE(DeleteFileA("C:\\new"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(kernel.open_count(), 0u);
}

TEST(ProcessIdentity, FoldersAndVersionAreThoseOfTheMachine)
{
    char buffer[MAX_PATH];
    // On success the length leaves out the NUL, 19 for C:\WINDOWS\system32. When the buffer is too
    // small the result includes it, hence 20.
    EXPECT_EQ(GetSystemDirectoryA(buffer, sizeof(buffer)), 19u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\system32");
    EXPECT_EQ(GetSystemDirectoryA(buffer, 5), 20u) << "too small: the size needed with the NUL";
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    // Smaller than the structure, so the call refuses it instead of filling it in part.
    version.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&version));
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    ASSERT_GT(length, 3u);
    EXPECT_EQ(std::string(buffer, 3), "C:\\");
    // Four bytes hold "C:\" and a NUL. The cut shows in the result being the buffer's size and in
    // the last error, not in a 0.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(buffer, "C:\\");
}

} // namespace
