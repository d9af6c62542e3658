// ShellExecute on a machine: its programs run as processes with their Windows identity, its
// documents go to the desktop's opener (here a script that records its arguments) as one Linux
// path, and what cannot be started is refused with the numbers Windows gives.
#include "ShellNamespace.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Replaces the desktop's opener with a recording script before a test body runs, and names a
// second record for the probe program. Tests then judge a start by what these two files hold.
class ShellExecute : public OnAMachineWithDrives {
protected:
    ShellExecute()
    {
        fs::path opener = machine.layout().root / "record-opener";
        // The script writes the number of its arguments, then one argument to a line. It fills a
        // .part file and renames it, so the record appears complete or not at all.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.record\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        // Starts from the machine's own configuration and changes the opener alone, so that the
        // drives and other settings stay as they were set up.
        host::MachineConfig config = machine.config();
        config.document_opener = opener.string();
        std::ofstream(machine.layout().config()) << host::format_machine_config(config);
        record_ = opener.string() + ".record";
        probe_record_ = (machine.layout().root / "probe.record").string();
        setenv("KORVANA_STARTED_PROBE_RECORD", probe_record_.c_str(), 1);
    }
    // The variable belongs to the whole test process, so it is removed before another test can
    // inherit it.
    ~ShellExecute() override { unsetenv("KORVANA_STARTED_PROBE_RECORD"); }

    // The copy fails if the target exists, so a test can install the probe once under a given
    // path.
    void install_probe(const std::string &relative)
    {
        fs::path target = machine.c_drive(relative);
        fs::create_directories(target.parent_path());
        fs::copy_file(KORVANA_STARTED_PROBE, target);
    }

    // The lines of a record once its writer has finished it.
    static std::vector<std::string> wait_for_lines(const std::string &file)
    {
        // Waits at most 1000 times 5 ms, about five seconds. If the file never appears, the stream
        // does not open and the result is empty, which fails the caller's comparison instead of
        // hanging it.
        for (int i = 0; i < 1000 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string record_;
    std::string probe_record_;
};

TEST_F(ShellExecute, ProgramOfTheMachineRunsWithItsWindowsIdentity)
{
    install_probe("Program Files/Probe/Probe.exe");
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // This flag asks for the process handle, which the caller then owns and has to close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = "C:\\Program Files\\Probe\\Probe.exe";
    info.lpParameters = "/unloadremovable \"two words\"";
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExA(&info)) << GetLastError();
    // Values above 32 mean success; lower ones are error numbers.
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    // The exit code is final only once the process has ended; before that the call would give
    // STILL_ACTIVE.
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exit_code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &exit_code));
    EXPECT_EQ(exit_code, 7u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    // The command line keeps the parameters as given behind the quoted program path, while the
    // last two lines show them split, with the quotes gone. The third line is the program's own
    // folder although no directory was passed.
    std::vector<std::string> expected{"C:\\Program Files\\Probe\\Probe.exe",
                                      "\"C:\\Program Files\\Probe\\Probe.exe\" /unloadremovable \"two words\"",
                                      "C:\\Program Files\\Probe", "/unloadremovable", "two words"};
    EXPECT_EQ(wait_for_lines(probe_record_), expected);
}

TEST_F(ShellExecute, ProgramStartedWithoutAHandleRunsInTheGivenFolder)
{
    install_probe("Tools/probe.exe");
    std::filesystem::create_directories(drive_folder("stick") / "Work");
    // The bare name is found in the folder passed as directory, and a null verb means the default
    // one. With no parameters the record has just three lines.
    HINSTANCE result = ShellExecuteA(nullptr, nullptr, "probe.exe", nullptr, "C:\\Tools", SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    std::vector<std::string> lines = wait_for_lines(probe_record_);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "C:\\Tools\\probe.exe");
    EXPECT_EQ(lines[2], "C:\\Tools");
}

TEST_F(ShellExecute, DocumentGoesToTheOpenerAsOneLinuxPath)
{
    fs::path notes = drive_folder("stick") / "Notes";
    fs::create_directories(notes);
    // Spaces, a semicolon, a dollar sign and backquotes would be split or expanded by a shell. The
    // count "1" in the record shows that the name arrived as a single argument.
    const std::string name = "my file; rm -rf $HOME `x`.txt";
    std::ofstream(notes / name) << "n";
    // The path says "notes" while the folder is "Notes": the lookup ignores case, and the opener
    // receives the spelling on disk.
    HINSTANCE result = ShellExecuteA(nullptr, "open", ("F:\\notes\\" + name).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    std::vector<std::string> expected{"1", fs::canonical(notes / name).string()};
    EXPECT_EQ(wait_for_lines(record_), expected);
}

TEST_F(ShellExecute, FolderIsExploredThroughTheOpener)
{
    fs::create_directories(drive_folder("usb") / "Backups");
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "explore";
    info.lpFile = "E:\\Backups";
    ASSERT_TRUE(ShellExecuteExA(&info)) << GetLastError();
    EXPECT_EQ(info.hProcess, nullptr) << "the opener is no program of the machine";
    std::vector<std::string> expected{"1", fs::canonical(drive_folder("usb") / "Backups").string()};
    EXPECT_EQ(wait_for_lines(record_), expected);
}

TEST_F(ShellExecute, WhatCannotStartIsRefusedAsWindowsRefusesIt)
{
    fs::path outside = machine.layout().root / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "s";
    // The link lies on the drive but leads outside it, so a document behind it must be refused
    // although the file exists.
    fs::create_directory_symlink(outside, drive_folder("stick") / "way-out");
    std::ofstream(drive_folder("stick") / "notes.txt") << "n";
    // The script could be run by Linux, and its permissions are set so, which leaves its format as
    // the reason for refusal.
    machine.write_file("Tools/Script.exe", "#!/bin/sh\necho not a program of the machine\n");
    fs::permissions(machine.c_drive("Tools/Script.exe"), fs::perms::owner_all);
    struct Case {
        const char *verb;
        const char *file;
        INT_PTR result;
        DWORD error;
    };
    // Each failure has two numbers. A missing association is 31 as a result but 1155 as the last
    // error, and a bad program format is 11 and 193. The file notes.txt exists, so its two
    // refusals come from the verb.
    const Case cases[] = {
        {"open", "F:\\missing.txt", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"open", "F:\\No Folder\\notes.txt", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {"print", "F:\\notes.txt", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"explore", "F:\\notes.txt", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"open", "F:\\way-out\\secret.txt", SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
        {"open", "C:\\Tools\\Script.exe", ERROR_BAD_FORMAT, ERROR_BAD_EXE_FORMAT},
        {"open", "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.file);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, c.verb, c.file, nullptr, nullptr, SW_SHOW)), c.result);
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.lpVerb = c.verb;
        info.lpFile = c.file;
        EXPECT_FALSE(ShellExecuteExA(&info));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), c.result);
    }
    // An opener would run on its own after the call returned, so a wrongly started one gets time
    // to leave its record.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(record_)) << "nothing reached the opener";
}

} // namespace
