/*
 * Tests how Win32 paths are read on a running machine when they hold device names or trailing dots
 * and spaces. A table drives the first test, which puts each path through three calls, for its
 * full form, an open and a search, and then looks at the drive's real folder for files that should
 * not be there. The other tests cover reading and writing the null device, and verbatim paths that
 * create files under names ordinary paths cannot reach. Each compares what Win32 reports with what
 * lies on the drive.
 */
#include "OnARunningMachine.h"

#include <windows.h>

#include <filesystem>
#include <set>

namespace machine::testing {
namespace {

using DosNames = OnARunningMachine;

// What a Win32 path comes to: its full form, what an open of it does (0 when it opens), and what
// a search for it finds (a name, or the error).
struct NameCase {
    const char *path;
    const char *full;
    DWORD open_error;
    // Null whenever find_error is set, as the name is compared only after a search that succeeds.
    // It is the stored name, so a search for "C:\TRAIL . ." gives "trail".
    const char *found;
    DWORD find_error;
};

// Device names are devices in every folder, whatever their case and extension; the null device
// opens and the others are not on this machine, and it has no console. A last name's trailing
// dots and spaces go, except in a verbatim path.
const NameCase name_cases[] = {
    {"C:\\dir\\NUL", "\\\\.\\NUL", 0, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\dir\\nul.txt", "\\\\.\\nul", 0, nullptr, ERROR_FILE_NOT_FOUND},
    {"c:\\Nul .log", "\\\\.\\Nul", 0, nullptr, ERROR_FILE_NOT_FOUND},
    {"nul", "\\\\.\\nul", 0, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\missing\\NUL", "\\\\.\\NUL", 0, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\dir\\COM1", "\\\\.\\COM1", ERROR_FILE_NOT_FOUND, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\lpt9.log", "\\\\.\\lpt9", ERROR_FILE_NOT_FOUND, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\dir\\aux", "\\\\.\\aux", ERROR_FILE_NOT_FOUND, nullptr, ERROR_FILE_NOT_FOUND},
    {"prn.txt", "\\\\.\\prn", ERROR_FILE_NOT_FOUND, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\dir\\CON", "\\\\.\\CON", ERROR_INVALID_HANDLE, nullptr, ERROR_FILE_NOT_FOUND},
    {"con.txt", "\\\\.\\con", ERROR_INVALID_HANDLE, nullptr, ERROR_FILE_NOT_FOUND},
    {"CONOUT$", "C:\\CONOUT$", ERROR_INVALID_HANDLE, nullptr, ERROR_FILE_NOT_FOUND},
    {"C:\\dir\\COM0", "C:\\dir\\COM0", 0, "COM0", 0},
    {"C:\\dir\\console", "C:\\dir\\console", 0, "console", 0},
    {"C:\\trail.", "C:\\trail", 0, "trail", 0},
    {"C:\\TRAIL . .", "C:\\TRAIL", 0, "trail", 0},
    {"C:\\dir\\..\\trail ", "C:\\trail", 0, "trail", 0},
    {"\\\\?\\C:\\dir\\trail.", "\\\\?\\C:\\dir\\trail.", ERROR_FILE_NOT_FOUND, nullptr, ERROR_FILE_NOT_FOUND},
};

TEST_F(DosNames, DeviceNamesAndTrailingDotsFollowWindows)
{
    // COM0 and console look like device names but are plain files. The trail in dir makes the
    // verbatim row count: that open fails because the dot is kept, not because no similar file
    // exists.
    machine.write_file("dir/COM0", "com0");
    machine.write_file("dir/console", "console");
    machine.write_file("trail", "trail");
    machine.write_file("dir/trail", "trail");
    for (const NameCase &c : name_cases) {
        char full[MAX_PATH] = {};
        // On success the call returns the length without the closing NUL, so it equals strlen of
        // the expected text.
        EXPECT_EQ(GetFullPathNameA(c.path, sizeof full, full, nullptr), std::strlen(c.full)) << c.path;
        // The comparison minds case: "c:\Nul .log" loses its extension and then the space, but
        // keeps its capital and becomes "\\.\Nul".
        EXPECT_STREQ(full, c.full) << c.path;

        HANDLE file = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        // The last error means something only after a failure, so a successful open counts as 0.
        // The search below is judged in the same way.
        EXPECT_EQ(file == INVALID_HANDLE_VALUE ? GetLastError() : 0, c.open_error) << c.path;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);

        WIN32_FIND_DATAA entry{};
        HANDLE search = FindFirstFileA(c.path, &entry);
        EXPECT_EQ(search == INVALID_HANDLE_VALUE ? GetLastError() : 0, c.find_error) << c.path;
        if (search != INVALID_HANDLE_VALUE) {
            EXPECT_STREQ(entry.cFileName, c.found) << c.path;
            FindClose(search);
        }
    }
    // The names are read from the folder behind C:, past the Win32 layer, which would turn some of
    // them into devices again.
    std::set<std::string> left;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(machine.c_drive()))
        left.insert(entry.path().filename().string());
    for (const char *device : {"NUL", "nul", "nul.txt", "Nul .log", "COM1", "con.txt", "CONOUT$", "trail."})
        EXPECT_EQ(left.count(device), 0u) << device << " became a file of the drive";
}

TEST_F(DosNames, TheNullDeviceSwallowsWritesAndReadsAsEmpty)
{
    machine.write_file("dir/nul.txt", "a file the device name hides");
    // CREATE_ALWAYS would cut the file to nothing if the path led to it, so the size check at the
    // end shows that the device was opened instead.
    HANDLE device = CreateFileA("C:\\dir\\nul.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
    // Starts at a value neither call should give, so the write has to set it to 7 and the read
    // back to 0.
    DWORD done = 99;
    ASSERT_TRUE(WriteFile(device, "dropped", 7, &done, nullptr));
    EXPECT_EQ(done, 7u);
    char back[8] = {};
    // A read at the end of the data succeeds with no bytes; it is not an error.
    ASSERT_TRUE(ReadFile(device, back, sizeof back, &done, nullptr));
    EXPECT_EQ(done, 0u) << "the device, not the file of that name";
    CloseHandle(device);
    EXPECT_EQ(std::filesystem::file_size(machine.c_drive("dir/nul.txt")), 28u) << "the file is untouched";
}

// A verbatim path is an NT path: it names files Win32 names cannot, and the file system keeps them.
TEST_F(DosNames, AVerbatimPathReachesFilesNamedLikeDevicesOrEndingInADot)
{
    machine.write_file("dir/keep", "");
    for (const char *path : {"\\\\?\\C:\\dir\\nul", "\\\\?\\C:\\dir\\dot."}) {
        // CREATE_NEW fails if the name already exists, so success shows that the path made a file
        // and did not reach the null device.
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << " " << GetLastError();
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(file, "kept", 4, &done, nullptr));
        CloseHandle(file);
    }
    EXPECT_EQ(std::filesystem::file_size(machine.c_drive("dir/nul")), 4u);
    EXPECT_EQ(std::filesystem::file_size(machine.c_drive("dir/dot.")), 4u);
    // A set makes the comparison independent of the order in which the search returns names.
    std::set<std::string> listed;
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA("C:\\dir\\*", &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The first entry came with FindFirstFileA, so it is stored before the next one is asked for.
    do
        listed.insert(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    // The ordinary search must show the names as they were created, with the dot at the end of
    // "dot." still there.
    EXPECT_EQ(listed, (std::set<std::string>{".", "..", "dot.", "keep", "nul"}));
}

} // namespace
} // namespace machine::testing
