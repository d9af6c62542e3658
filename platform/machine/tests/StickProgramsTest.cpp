// Programs and drivers on a stick: a FAT or NTFS volume has no Linux file behind its files, yet a
// program on it starts and a driver on it loads, as on Windows, from a copy of the image read
// through the volume.
#include "KorvTestRecords.h"
#include "StartedProbeRecord.h"
#include "VolumeImages.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace machine::testing {
namespace {

namespace fs = std::filesystem;

// Each test builds a volume with the host's own formatting and copying tools, splices it into a
// partitioned disk image and has the machine's owner attach that as a removable disk. The test
// then works on the new drive letter through Win32 calls alone, starting a program or a driver
// service from it. The table's command templates drive the building, and their first word also
// tells which tool must be installed. The fixture's record path links a started probe program to
// the test that reads what it wrote, so a test must wait for the program to end before it reads.
struct FileSystemCase {
    const char *name;
    const char *format;                 // makes the file system on the volume image
    const char *copy;                   // copies %s (a Linux file) to %d (its name on the volume)
};

const FileSystemCase file_systems[] = {
    {"FAT32", "mkfs.fat -F 32 -n STICK '%v'", "mcopy -i '%v' '%s' ::%d"},
    {"NTFS", "mkntfs -Q -F -L STICK '%v'", "ntfscp -f '%v' '%s' %d"},
};

// Each marker is replaced wherever it occurs, so "mcopy -i '%v' '%s' ::%d" becomes "mcopy -i
// '/m/v' '/p' ::Probe.exe". The search restarts at the beginning after each replacement, so no
// value may itself contain a marker.
std::string filled(std::string pattern, const fs::path &volume, const std::string &source = "",
                   const std::string &name = "")
{
    for (auto [key, value] : {std::pair{"%v", volume.string()}, {"%s", source}, {"%d", name}})
        for (std::size_t at = pattern.find(key); at != std::string::npos; at = pattern.find(key))
            pattern.replace(at, 2, value);
    return pattern;
}

class ProgramsOnAStick : public OnARunningMachine {
protected:
    void SetUp() override
    {
        OnARunningMachine::SetUp();
        record = (machine.layout().root / "probe.record").string();
        // The path enters this process's environment before a test starts anything, and `record`
        // keeps it so that probe_record() reads the same file.
        setenv("KORVANA_STARTED_PROBE_RECORD", record.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KORVANA_STARTED_PROBE_RECORD");
        OnARunningMachine::TearDown();
    }

    // A partitioned stick whose volume holds `files` (its names to Linux files), plugged as a
    // removable disk; the root of the drive it brought.
    std::string plug_stick(const FileSystemCase &kind, const std::vector<std::pair<std::string, fs::path>> &files)
    {
        fs::path disk = machine.layout().root / (std::string("stick-") + kind.name + ".img");
        // Appending with += adds no separator, so the volume is built beside the disk, as
        // "stick-FAT32.img.volume" for "stick-FAT32.img".
        fs::path volume = disk;
        volume += ".volume";
        // resize_file needs an existing file, so an empty one is created first and then grown to
        // the partition's 163840 * 512 = 83886080 bytes.
        std::ofstream(volume, std::ios::binary).close();
        fs::resize_file(volume, static_cast<std::uint64_t>(partition_sectors) * sector_bytes);
        Command made = run(tool(filled(kind.format, volume)));
        EXPECT_EQ(made.exit_code, 0) << made.output;
        for (const auto &[name, source] : files) {
            Command copied = run(tool(filled(kind.copy, volume, source.string(), name)));
            EXPECT_EQ(copied.exit_code, 0) << copied.output;
        }
        write_partitioned_image(disk);
        {
            std::ifstream in(volume, std::ios::binary);
            // Opening for both reading and writing keeps the existing contents; an output stream
            // alone would truncate the disk and lose its partition table.
            std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(partition_first_sector) * sector_bytes);
            out << in.rdbuf();
        }
        fs::remove(volume);
        // The new drive is the difference between two letter masks, where bit 0 is A. With only C
        // before (0x4) and 0x14 afterwards, 0x10 remains, which is E.
        DWORD before = GetLogicalDrives();
        EXPECT_TRUE(owner().attach_disk(disk.string(), {.removable = true}).ok());
        DWORD brought = GetLogicalDrives() & ~before;
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (brought & (1u << (letter - 'A')))
                return {letter, ':', '\\'};
        // The failure does not stop the caller, which goes on with a root that names no drive.
        ADD_FAILURE() << "the stick brought no drive";
        return "?:\\";
    }

    std::vector<std::string> probe_record() const { return host::testing::started_probe_record(record); }

    std::string record;
};

TEST_F(ProgramsOnAStick, AProgramOnTheVolumeRunsWithItsWindowsIdentity)
{
    for (const FileSystemCase &kind : file_systems) {
        SCOPED_TRACE(kind.name);
        // The tool's name is the template up to its first blank, such as "mkfs.fat". The skip
        // returns from the whole test, not just from this pass.
        if (!tool_installed(std::string(kind.format).substr(0, std::string(kind.format).find(' '))))
            GTEST_SKIP() << kind.format << " is not installed";
        // The previous pass wrote to the same path, so its record must go before this pass can be
        // judged by its own.
        fs::remove(record);
        std::string stick = plug_stick(kind, {{"Probe.exe", KORVANA_STARTED_PROBE}});
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        // This flag makes the call hand back the process handle, which the test needs for waiting
        // and for the exit code, and must close itself.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = "open";
        std::string program = stick + "Probe.exe";
        info.lpFile = program.c_str();
        info.lpParameters = "/loadremovable dyndtc.qvd";
        info.nShow = SW_HIDE;
        ASSERT_TRUE(ShellExecuteExA(&info)) << GetLastError();
        ASSERT_NE(info.hProcess, nullptr);
        ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD exit_code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &exit_code));
        EXPECT_EQ(exit_code, 7u) << "the probe itself ran";
        CloseHandle(info.hProcess);
        // The record should hold the program's path, its whole command line, the stick's root, and
        // then the parameters split at the blank.
        std::vector<std::string> expected{program, program + " /loadremovable dyndtc.qvd", stick,
                                          "/loadremovable", "dyndtc.qvd"};
        EXPECT_EQ(probe_record(), expected);
    }
}

TEST_F(ProgramsOnAStick, WhatIsNoProgramOfTheMachineIsRefusedAsABadImage)
{
    fs::path text = machine.layout().root / "notes.txt";
    std::ofstream(text) << "plain text, not a program";
    std::string stick = plug_stick(file_systems[0], {{"Notes.exe", text}});
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    std::string program = stick + "Notes.exe";
    info.lpFile = program.c_str();
    info.nShow = SW_HIDE;
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    // Only the file name changes in the request, so the two errors tell a file that is there but
    // no program from one that is absent.
    std::string missing = stick + "Missing.exe";
    info.lpFile = missing.c_str();
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProgramsOnAStick, ADriverOnTheVolumeStartsAndAnswers)
{
    for (const FileSystemCase &kind : file_systems) {
        SCOPED_TRACE(kind.name);
        if (!tool_installed(std::string(kind.format).substr(0, std::string(kind.format).find(' '))))
            GTEST_SKIP() << kind.format << " is not installed";
        std::string stick = plug_stick(kind, {{"KorvTest.sys", KORVANA_KORVTEST_DRIVER}});
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        SC_HANDLE service = CreateServiceA(manager, "KorvTest", "KorvTest", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, (stick + "KorvTest.sys").c_str(),
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service, nullptr) << GetLastError();
        ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
        // The expected answer carries the 21 doubled to 42 and the text in capitals, so it takes
        // running driver code to give it.
        EXPECT_EQ(probe({"transform", "21", "stick"}), "28 42 STICK");
        SERVICE_STATUS status{};
        // The next pass creates a service of the same name, so this one is stopped and deleted and
        // its handles closed first.
        EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
        EXPECT_TRUE(DeleteService(service));
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
        // No copy of the image is left behind in the machine.
        std::error_code ignored;
        // With an error code, is_empty gives false for a missing folder instead of throwing, so an
        // empty scratch folder and an absent one both pass.
        EXPECT_TRUE(fs::is_empty(machine.layout().scratch(), ignored) || !fs::exists(machine.layout().scratch()));
    }
}

} // namespace
} // namespace machine::testing
