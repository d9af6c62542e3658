/*
 * Runs the machine's command-line tool as a separate process and checks its exit status, the text
 * it prints and what it leaves on disk. The MachineFolder fixture supplies a temporary folder and
 * shuts the machine down afterwards, but each test makes the machine itself with create(). Some
 * tests then connect to the running host directly through RemoteKernel, to write keys or files
 * that the tool or the file system must show afterwards. MachineWithWindows adds a booted machine
 * with two window probes in it. Across the tests, status 1 stands for a request that was refused
 * or failed and 2 for a command line that is itself wrong.
 */
#include "Subprocess.h"

#include "host/client/Launcher.h"
#include "host/common/MachineConfig.h"
#include "host/common/ScratchImages.h"
#include "host/client/RemoteKernel.h"

#include <winerror.h>
#include <winreg.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using host::testing::Subprocess;

// `drives` with each letter cut to its type ("C: fixed"), the disk lines whole.
std::string letters_and_disks(const std::string &listing)
{
    std::istringstream lines(listing);
    std::string line, kept;
    while (std::getline(lines, line)) {
        // The size check guards the indexing of line[1] and line[2]. Lines such as "disk 1: ..."
        // and "floppy 0: ..." fail the test at line[1] and are kept whole.
        bool letter = line.size() > 3 && line[1] == ':' && line[2] == ' ';
        // "C: fixed, FAT, ..." becomes "C: fixed". Where there is no comma, find gives npos and
        // substr keeps the entire line.
        kept += (letter ? line.substr(0, line.find(',')) : line) + "\n";
    }
    return kept;
}

// Returns the raw status of system(), which is 0 just when the shell ran the command and it
// succeeded. The PATH prefix and the redirection cover one simple command, so a chain of commands
// must be split over several calls. The sbin folders are added because mkfs.fat is often installed
// there, outside an ordinary user's PATH.
int shell(const std::string &command)
{
    return std::system(("PATH=$PATH:/usr/sbin:/sbin " + command + " >/dev/null 2>&1").c_str());
}

// A disk image of `megabytes` with one MBR partition from sector 2048 to its end, holding a FAT
// file system that mkfs.fat made with `label`.
void write_partitioned_fat_image(const fs::path &image, unsigned megabytes, const std::string &label)
{
    constexpr std::uint32_t first_sector = 2048;
    // One MiB is 2048 sectors of 512 bytes, so 40 megabytes give 81920 - 2048 = 79872 sectors, a
    // partition of 39 MiB. `megabytes` must be at least 2: 1 leaves an empty partition and 0 wraps
    // round.
    std::uint32_t sectors = megabytes * 2048 - first_sector;
    std::vector<unsigned char> mbr(512, 0);
    // The partition table starts at byte 446 of the sector. Within an entry, byte 4 is the type,
    // bytes 8 to 11 the first sector and bytes 12 to 15 the sector count.
    unsigned char *entry = mbr.data() + 446;
    entry[4] = 0x06; // FAT16 with more than 32 MiB, or any FAT by LBA: a type that gets a letter
    // The table is little-endian and these copies use the byte order of the host, so the two agree
    // on a little-endian host.
    std::memcpy(entry + 8, &first_sector, 4);
    std::memcpy(entry + 12, &sectors, 4);
    // These two bytes mark the sector as holding a partition table; without them the entry above
    // would count for nothing.
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    // The temporary stream is closed at the end of this statement, so the sector is in the file
    // before it is resized.
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char *>(mbr.data()), 512);
    // Extends the file with zeros to its full size. The widening before the shift keeps sizes of
    // 4096 megabytes and more from overflowing.
    fs::resize_file(image, static_cast<std::uintmax_t>(megabytes) << 20);
    fs::path volume = image.string() + ".volume";
    // mkfs.fat takes its size in blocks of 1 KiB, hence half the sector count: 39936 for a 40
    // megabyte image. A failed ASSERT returns from this helper alone, so the calling test runs on
    // with an incomplete image.
    ASSERT_EQ(shell("mkfs.fat -C -n " + label + " '" + volume.string() + "' " + std::to_string(sectors / 2)), 0);
    // The seek is in blocks of 512 bytes and must agree with first_sector. With notrunc, dd writes
    // into the existing image and does not cut it first.
    ASSERT_EQ(shell("dd if='" + volume.string() + "' of='" + image.string() + "' bs=512 seek=2048 conv=notrunc"), 0);
    fs::remove(volume);
}

// A folder for a machine that `machine create` has yet to make.
class MachineFolder : public ::testing::Test {
protected:
    MachineFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "korvana-tool-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // buffer.
        parent = ::mkdtemp(pattern.data());
        // The machine's folder is left unmade, for `machine create` to make. Keeping it one level
        // down also gives tests a place that is outside the machine but still cleaned up.
        root = parent / "machine";
    }
    // The host outlives the tool that started it, so it is told to stop before its folder is
    // deleted. This also runs after a failed ASSERT or for a machine that was never booted, so the
    // result is ignored, and the error code keeps a failed removal from throwing out of a
    // destructor.
    ~MachineFolder() override
    {
        tool({"shutdown"});
        std::error_code ignored;
        fs::remove_all(parent, ignored);
    }

    struct Outcome {
        int status;
        std::string output;
    };
    Outcome tool(std::vector<std::string> arguments, Subprocess::Errors errors = Subprocess::Errors::apart)
    {
        // The machine's folder goes in front of the caller's arguments, so tests name just the
        // command and what belongs to it.
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root.string()});
        Subprocess process(arguments, errors);
        // The output is read to its end before the wait, so that a tool with much to print is not
        // left blocked while it is waited for.
        std::string output = process.read_all();
        return {process.wait(), output};
    }
    // What the tool says on both its outputs.
    Outcome told(std::vector<std::string> arguments) { return tool(std::move(arguments), Subprocess::Errors::with_output); }
    // Kept apart from tool() because `create` takes the folder as its own argument and not through
    // --machine.
    Outcome create()
    {
        Subprocess process({KORVANA_MACHINE_TOOL, "create", root.string()});
        std::string output = process.read_all();
        return {process.wait(), output};
    }

    // Built anew from `root` at each call, so it stays right in a test that points `root`
    // elsewhere.
    host::MachineLayout layout() const { return {root}; }

    fs::path parent;
    fs::path root;
};

TEST_F(MachineFolder, CreateBootAndShutdownRoundTrip)
{
    auto created = create();
    ASSERT_EQ(created.status, 0);
    for (const fs::path &folder : {root / "C" / "WINDOWS" / "system32", root / "registry", root / "disks", root / "run"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    auto config = host::load_machine_config(layout().config());
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config.value().major_version, 5u);
    EXPECT_EQ(config.value().minor_version, 1u);
    EXPECT_TRUE(config.value().administrator);
    // Refusing the second create protects a machine that is already in the folder.
    EXPECT_EQ(create().status, 1) << "a machine is never made twice";

    auto booted = tool({"boot"});
    EXPECT_EQ(booted.status, 0);
    // rfind with position 0 can match at the very start alone, so a result of 0 means "begins
    // with". The other tests use the same idiom for prefixes.
    EXPECT_EQ(booted.output.rfind("running, kernel host pid ", 0), 0u) << booted.output;
    EXPECT_TRUE(fs::exists(layout().socket()));
    EXPECT_TRUE(fs::exists(layout().pid_file()));
    // The first line of output holds the host's pid, so equal output shows that no second host was
    // started.
    EXPECT_EQ(tool({"boot"}).output, booted.output) << "booting a running machine finds the same host";
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");

    auto down = tool({"shutdown"});
    EXPECT_EQ(down.status, 0);
    EXPECT_EQ(down.output, "shut down\n");
    EXPECT_FALSE(fs::exists(layout().socket()));
    EXPECT_FALSE(fs::exists(layout().pid_file()));
    // Stopping a machine that is already down is answered in words, which lets the fixture's
    // destructor shut down regardless of state.
    EXPECT_EQ(tool({"shutdown"}).output, "not running\n");
}

TEST_F(MachineFolder, RunGivesTheProgramItsModulePathAndCommandLine)
{
    ASSERT_EQ(create().status, 0);
    // The folder C inside the machine is its C: drive, so this is C:\Program Files\Korvana to the
    // program.
    fs::path folder = root / "C" / "Program Files" / "Korvana";
    fs::create_directories(folder);
    fs::copy_file(KORVANA_SHOW_IDENTITY, folder / "Show.exe");
    std::ofstream(folder / "greeting.txt") << "hello from C:";

    // Windows names match without case; the module path is the one the program was started by.
    auto run = tool({"run", "c:\\PROGRAM FILES\\korvana\\show.exe", "alpha", "two words"});
    EXPECT_EQ(run.status, 0);
    // The path comes back in the letter case it was typed in, not the one on disk. In the command
    // line the path and "two words" are quoted because they contain spaces, while alpha is not.
    // The directory is the module path without its last part.
    EXPECT_EQ(run.output, "module=c:\\PROGRAM FILES\\korvana\\show.exe\n"
                          "command=\"c:\\PROGRAM FILES\\korvana\\show.exe\" alpha \"two words\"\n"
                          "directory=c:\\PROGRAM FILES\\korvana\n"
                          "greeting=hello from C:\n");

    auto missing = tool({"run", "C:\\Program Files\\Korvana\\Missing.exe"});
    EXPECT_EQ(missing.status, 1);
}

TEST_F(MachineFolder, PlugListAndUnplugDisks)
{
    ASSERT_EQ(create().status, 0);
    fs::path image = root / "disks" / "stick.img";
    // 65536 bytes are 128 sectors of 512, a whole number, as a disk image must have.
    std::ofstream(image) << std::string(65536, '\0');
    auto plugged = tool({"plug", image.string(), "--removable"});
    ASSERT_EQ(plugged.status, 0) << plugged.output;
    // Disks are numbered from 1 and floppies, further down, from 0.
    EXPECT_EQ(plugged.output, "disk 1: \\Device\\Harddisk1\n");
    // The kernel may give the arriving disk a letter; if it does, the letter is a removable drive.
    std::string drives = letters_and_disks(tool({"drives"}).output);
    EXPECT_EQ(drives.rfind("C: fixed\n", 0), 0u) << drives;
    EXPECT_NE(drives.find("disk 1: " + fs::canonical(image).string() + " (removable)\n"), std::string::npos) << drives;
    // The search starts at offset 8, just past the leading "C: fixed", so any further fixed drive
    // fails the check while a removable letter passes.
    EXPECT_EQ(drives.find("fixed", std::string("C: fixed").size()), std::string::npos) << drives;
    EXPECT_EQ(tool({"plug", image.string()}).status, 1) << "one image is one disk";
    // No disk 7 was plugged, so there is nothing to take out.
    EXPECT_EQ(tool({"unplug", "7"}).status, 1);
    EXPECT_EQ(tool({"unplug", image.string()}).output, "unplugged disk 1\n");
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");

    // The size of a 1440 KiB floppy: 2880 sectors of 512 bytes.
    constexpr std::uintmax_t high_density_bytes = 1474560;
    fs::path floppy = root / "disks" / "floppy.img";
    // The one byte written makes the file exist, as resize_file can extend a file but not create
    // one.
    std::ofstream(floppy) << '\0';
    fs::resize_file(floppy, high_density_bytes);
    EXPECT_EQ(tool({"plug", floppy.string(), "--floppy"}).output, "floppy 0: \\Device\\Floppy0\n");
    // The letters come sorted, so A: stands ahead of C: although it arrived later.
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output),
              "A: removable\nC: fixed\nfloppy 0: " + fs::canonical(floppy).string() + "\n");
    EXPECT_EQ(tool({"unplug", floppy.string()}).output, "unplugged floppy 0\n");
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");
}

// Plugging a disk is done at the machine by its owner, who needs no administrator's rights in it.
TEST_F(MachineFolder, TheOwnerPlugsDisksOfAMachineWhoseUserIsNoAdministrator)
{
    // Started by hand because create() passes no further options.
    Subprocess create_for_user({KORVANA_MACHINE_TOOL, "create", root.string(), "--not-administrator"});
    ASSERT_EQ(create_for_user.wait(), 0);
    fs::path image = root / "disks" / "stick.img";
    std::ofstream(image) << std::string(65536, '\0');
    auto plugged = tool({"plug", image.string(), "--removable"});
    ASSERT_EQ(plugged.status, 0) << plugged.output;
    EXPECT_EQ(plugged.output, "disk 1: \\Device\\Harddisk1\n");
    EXPECT_EQ(tool({"unplug", image.string()}).output, "unplugged disk 1\n");
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");
}

// The names given to a plugged disk are what its device key says; a machine stopped with the disk
// in does not keep its keys once it is up again without it.
TEST_F(MachineFolder, APluggedDiskHasItsDeviceKeyUntilTheMachineIsUpWithoutIt)
{
    ASSERT_EQ(create().status, 0);
    fs::path image = root / "disks" / "stick.img";
    std::ofstream(image) << std::string(65536, '\0');
    auto plugged = tool({"plug", image.string(), "--removable", "--vendor", "Kingston", "--product", "DataTraveler",
                         "--serial", "0019E06B"});
    ASSERT_EQ(plugged.status, 0) << plugged.output;
    const std::string key = "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBSTOR";
    auto listed = tool({"reg", "export", key});
    EXPECT_EQ(listed.status, 0);
    // The key's path is made from the names given to `plug`: vendor and product in the device
    // part, the serial followed by "&0" in the instance part. FriendlyName joins vendor and
    // product in front of "USB Device".
    EXPECT_NE(listed.output.find("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USBSTOR\\"
                                 "Disk&Ven_Kingston&Prod_DataTraveler&Rev_1.0\\0019E06B&0]\n"
                                 "\"DeviceDesc\"=\"Disk drive\"\n"
                                 "\"FriendlyName\"=\"Kingston DataTraveler USB Device\"\n"),
              std::string::npos)
        << listed.output;
    // The image is still plugged here, and plugging it twice would give status 1. Getting 2 shows
    // that the command line is judged before the request is tried.
    EXPECT_EQ(tool({"plug", image.string(), "--serial"}).status, 2) << "a name option needs its value";
    // The disk is deliberately left in, so that its key is saved with the hive.
    ASSERT_EQ(tool({"shutdown"}).status, 0);
    EXPECT_EQ(tool({"reg", "export", key}).status, 0) << "left in the hive by a machine stopped with it";
    ASSERT_EQ(tool({"boot"}).status, 0);
    // The machine came up without the disk, so the key that was still there a moment ago must be
    // gone.
    EXPECT_EQ(tool({"reg", "export", key}).status, 1);
    ASSERT_EQ(tool({"shutdown"}).status, 0);
}

// What another program wrote through the running host, listed by the tool's own process; and the
// same again from the hive files once the machine is down.
TEST_F(MachineFolder, RegExportListsKeysAsARegFile)
{
    ASSERT_EQ(create().status, 0);
    ASSERT_EQ(tool({"boot"}).status, 0);
    {
        // The block ends the connection before the tool lists the keys and shuts the host down.
        host::RemoteKernel program(host::connect_to_host(root));
        auto key = program.create_key(host::registry_root::current_user, "Software\\Korvana\\Option", 0, KEY_ALL_ACCESS);
        ASSERT_TRUE(key.ok());
        // Stores exactly the bytes given, without adding a NUL. The ASSERT inside returns from the
        // lambda alone, so a failed call does not stop the test by itself.
        auto set = [&](const char *name, DWORD type, std::string bytes) {
            ASSERT_EQ(program.set_value(key.value().handle, name, type, std::as_bytes(std::span(bytes.data(), bytes.size()))),
                      static_cast<DWORD>(ERROR_SUCCESS));
        };
        set("", REG_SZ, "C:\\Korvana");
        set("AutoSave", REG_DWORD, std::string("\x01\x01\x00\x00", 4));
        set("Say \"hi\"", REG_SZ, std::string("two\0", 4));
        set("Blob", REG_BINARY, std::string("\x00\xff", 2));
        set("List", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
        auto sub = program.create_key(key.value().handle, "Inner", 0, KEY_ALL_ACCESS);
        ASSERT_TRUE(sub.ok());
    }
    // Korvana appears although just Option was asked for, because creating a nested key makes the
    // keys on the way to it. Values stand in the order they were set, ahead of subkeys. The bytes
    // 01 01 00 00 read as little-endian give 00000101. A string prints the same with its NUL
    // stored ("two") or without (C:\Korvana), while the multi-string shows all five of its bytes.
    const std::string expected = "REGEDIT4\n"
                                 "\n[HKEY_CURRENT_USER\\Software\\Korvana]\n"
                                 "\n[HKEY_CURRENT_USER\\Software\\Korvana\\Option]\n"
                                 "@=\"C:\\\\Korvana\"\n"
                                 "\"AutoSave\"=dword:00000101\n"
                                 "\"Say \\\"hi\\\"\"=\"two\"\n"
                                 "\"Blob\"=hex:00,ff\n"
                                 "\"List\"=hex(7):61,00,62,00,00\n"
                                 "\n[HKEY_CURRENT_USER\\Software\\Korvana\\Option\\Inner]\n";
    // The short root name is accepted in lower case, and the listing still prints the long one.
    auto running = tool({"reg", "export", "hkcu\\Software\\Korvana"});
    EXPECT_EQ(running.status, 0);
    EXPECT_EQ(running.output, expected);
    ASSERT_EQ(tool({"shutdown"}).status, 0);
    // With the host down the same text has to come from the hive files, which shows that shutdown
    // saved everything.
    auto stopped = tool({"reg", "export", "HKEY_CURRENT_USER\\Software\\Korvana"});
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(stopped.output, expected);
    // Without a key the export covers more than the user's own root, here a key under the local
    // machine.
    EXPECT_NE(tool({"reg", "export"}).output.find("[HKEY_LOCAL_MACHINE\\Software\\Classes]"), std::string::npos);
    EXPECT_EQ(tool({"reg", "export", "HKCU\\Software\\Missing"}).status, 1);
    EXPECT_EQ(tool({"reg", "export", "HKXX"}).status, 1);
    // An unknown subcommand is a wrong command line and gives 2, while a key that cannot be found
    // gives 1.
    EXPECT_EQ(tool({"reg", "import"}).status, 2);
}

TEST_F(MachineFolder, DrivesShowFileSystemLabelSizeAndTheDiskBehindEachLetter)
{
    ASSERT_EQ(create().status, 0);
    fs::path stick = root / "disks" / "stick.img";
    fs::path data = root / "disks" / "data.img";
    fs::path whole = root / "disks" / "whole.img";
    // 16384 blocks of 1 KiB make the 16.0 MiB expected below. The file system starts at the first
    // sector, with no partition table in front of it.
    ASSERT_EQ(shell("mkfs.fat -C -n STICK '" + stick.string() + "' 16384"), 0);
    write_partitioned_fat_image(data, 40, "DATA");
    ASSERT_EQ(shell("mkfs.fat -C -n WHOLE '" + whole.string() + "' 16384"), 0);
    // The order of these three calls fixes the disk numbers 1, 2 and 3 that the expected lines
    // name.
    ASSERT_EQ(tool({"plug", stick.string(), "--removable"}).status, 0);
    ASSERT_EQ(tool({"plug", data.string()}).status, 0);
    ASSERT_EQ(tool({"plug", whole.string()}).status, 0);

    std::string drives = tool({"drives"}).output;
    EXPECT_EQ(drives.rfind("C: fixed, ", 0), 0u) << drives;
    EXPECT_NE(drives.find(", folder " + (root / "C").string() + "\n"), std::string::npos) << drives;
    // FAT12 and FAT16 both call themselves FAT, as on Windows.
    EXPECT_NE(drives.find(": removable, FAT, label \"STICK\", 16.0 MiB, disk 1 partition 1 (" +
                          fs::canonical(stick).string() + ")\n"),
              std::string::npos)
        << drives;
    // The match begins after the drive letter, so the test does not depend on which letter was
    // given. The size is a little under the 39 MiB of the partition.
    EXPECT_NE(drives.find(": fixed, FAT, label \"DATA\", 38.9 MiB, disk 2 partition 1 (" + fs::canonical(data).string() +
                          ")\n"),
              std::string::npos)
        << drives;
    // `whole` is laid out like `stick` but plugged as a fixed disk, and that alone decides that it
    // gets no letter.
    EXPECT_NE(drives.find("disk 3: " + fs::canonical(whole).string() +
                          ", no letter: it has no partition table, and a fixed disk gets letters for partitions only"),
              std::string::npos)
        << drives;
    // The trailing space matters: a letter's line would say "disk 3 partition 1", while the line
    // for a disk without a letter has a colon after the number.
    EXPECT_EQ(drives.find("disk 3 "), std::string::npos) << "no letter is on the whole-disk file system\n" << drives;
}

TEST_F(MachineFolder, RefusalsAreSaidInWords)
{
    ASSERT_EQ(create().status, 0);
    fs::path missing = parent / "missing.img";
    EXPECT_EQ(told({"plug", missing.string()}).output, "machine: cannot plug " + missing.string() + ": no such file\n");
    EXPECT_EQ(told({"plug", parent.string()}).output, "machine: cannot plug " + parent.string() + ": not a file\n");
    fs::path odd = root / "disks" / "odd.img";
    // 1000 bytes are one sector of 512 and 488 over, and no floppy's size either, so the same file
    // draws a different reason with --floppy than without.
    std::ofstream(odd) << std::string(1000, '\0');
    EXPECT_EQ(told({"plug", odd.string(), "--floppy"}).output,
              "machine: cannot plug " + odd.string() + ": not the size of a floppy (see --help)\n");
    EXPECT_EQ(told({"plug", odd.string()}).output,
              "machine: cannot plug " + odd.string() + ": not a whole number of 512-byte sectors\n");
    fs::path stick = root / "disks" / "stick.img";
    std::ofstream(stick) << std::string(65536, '\0');
    // The name has nine characters, one over the limit of 8 for a vendor that the help states.
    Outcome long_vendor = told({"plug", stick.string(), "--vendor", "NineChars"});
    EXPECT_EQ(long_vendor.status, 1);
    EXPECT_NE(long_vendor.output.find("(see --help)"), std::string::npos) << long_vendor.output;
    // The refusal has to be in words, with no raw status code shown to the user.
    EXPECT_EQ(long_vendor.output.find("0x"), std::string::npos) << long_vendor.output;
    EXPECT_EQ(told({"reg", "export", "HKCU\\Software\\Missing"}).output,
              "machine: cannot export HKCU\\Software\\Missing: no such key\n");
    EXPECT_EQ(told({"reg", "export", "HKXX"}).output,
              "machine: cannot export HKXX: a key starts with HKLM, HKCU, HKCR or HKU (or their long names)\n");
}

TEST_F(MachineFolder, RunSaysWhyAProgramCannotStart)
{
    ASSERT_EQ(create().status, 0);
    std::ofstream(root / "C" / "notes.txt") << "plain text";
    // The three bytes written here are enough for the file to be named a Windows executable,
    // unlike the plain text beside it.
    std::ofstream(root / "C" / "setup.exe") << "MZ\x90";
    struct Case {
        const char *program;
        const char *reason;
    };
    const Case cases[] = {
        {"D:\\Prog.exe", "D: is not a folder-backed drive of this machine"},
        {"Prog.exe", "not a full Windows path"},
        {"C:\\Missing.exe", "no such file"},
        {"C:\\WINDOWS", "not a file"},
        {"C:\\notes.txt", "not an executable of this machine"},
        {"C:\\setup.exe", "a Windows executable"},
    };
    for (const Case &c : cases) {
        Outcome run = told({"run", c.program});
        EXPECT_EQ(run.status, 1) << c.program;
        // Just the start of the message is compared, so a reason may go on with further advice.
        EXPECT_EQ(run.output.rfind(std::string("machine: cannot run ") + c.program + ": " + c.reason, 0), 0u)
            << run.output;
    }
}

TEST_F(MachineFolder, UnplugTakesTheNumberDrivesShowsForFloppiesToo)
{
    ASSERT_EQ(create().status, 0);
    constexpr std::uintmax_t high_density_bytes = 1474560;
    fs::path first = root / "disks" / "first.img";
    fs::path second = root / "disks" / "second.img";
    // Both floppies go in before the disk. They become floppy 0 and floppy 1, and the disk becomes
    // disk 1, so the number 1 then stands for two things.
    for (const fs::path &floppy : {first, second}) {
        std::ofstream(floppy) << '\0';
        fs::resize_file(floppy, high_density_bytes);
        ASSERT_EQ(tool({"plug", floppy.string(), "--floppy"}).status, 0);
    }
    fs::path disk = root / "disks" / "disk.img";
    std::ofstream(disk) << std::string(65536, '\0');
    ASSERT_EQ(tool({"plug", disk.string()}).output, "disk 1: \\Device\\Harddisk1\n");
    // No disk has the number 0, so this can mean the floppy alone.
    EXPECT_EQ(tool({"unplug", "0"}).output, "unplugged floppy 0\n");
    // Floppy 1 and disk 1 are both in, so the tool must refuse to choose and ask for the image's
    // name.
    Outcome both = told({"unplug", "1"});
    EXPECT_EQ(both.status, 1);
    EXPECT_NE(both.output.find("name the image"), std::string::npos) << both.output;
    EXPECT_EQ(tool({"unplug", disk.string()}).output, "unplugged disk 1\n");
    // With the disk gone the same number has one meaning again. The floppy has also kept its
    // number although floppy 0 was taken out before it.
    EXPECT_EQ(tool({"unplug", "1"}).output, "unplugged floppy 1\n");
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");
}

TEST_F(MachineFolder, HelpStatesTheLimitsOfTheDiskNames)
{
    std::string help = tool({"--help"}).output;
    EXPECT_NE(help.find("--vendor, --product and --serial are at most 8, 16 and 32 characters"), std::string::npos)
        << help;
}

TEST_F(MachineFolder, ConfiguredDisksAreNumberedAsDrivesShowsThem)
{
    ASSERT_EQ(create().status, 0);
    auto config = host::load_machine_config(layout().config());
    ASSERT_TRUE(config.ok());
    for (const char *name : {"first.img", "second.img"}) {
        std::ofstream(root / "disks" / name) << std::string(65536, '\0');
        // The image is given relative to the machine's folder, while `drives` is expected to show
        // its full path.
        config.value().disks.push_back({std::string("disks/") + name, false});
    }
    std::string text = host::format_machine_config(config.value());
    // The temporary stream closes at once, so the whole text is on disk before the next command
    // can start a host that reads it.
    std::ofstream(layout().config()) << text;
    EXPECT_NE(text.find("[disk 1]\nimage = disks/first.img\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[disk 2]\nimage = disks/second.img\n"), std::string::npos) << text;
    std::string drives = tool({"drives"}).output;
    EXPECT_NE(drives.find("disk 1: " + (root / "disks" / "first.img").string()), std::string::npos) << drives;
    EXPECT_NE(drives.find("disk 2: " + (root / "disks" / "second.img").string()), std::string::npos) << drives;
}

TEST_F(MachineFolder, MistakesAreReported)
{
    EXPECT_EQ(tool({"boot"}).status, 1) << "no machine yet";
    ASSERT_EQ(create().status, 0);
    // An unknown command and a missing argument are both mistakes in the command line, hence 2 and
    // not 1.
    EXPECT_EQ(tool({"fly"}).status, 2);
    EXPECT_EQ(tool({"plug"}).status, 2);
    // `unplug` does not bring the machine up for itself, whereas other tests plug a disk straight
    // after create().
    EXPECT_EQ(tool({"unplug", "1"}).status, 1) << "not running";
}

// The socket's path is longer than a socket address holds; the machine boots and serves all the same.
TEST_F(MachineFolder, AMachineInALongFolderBoots)
{
    // The three names add 210 characters, well past the 108 bytes a Linux socket address has for
    // its path. They are three parts because a single file name may have at most 255 bytes on
    // common file systems. None of these folders exists yet, so `create` has to make them all.
    root = parent / std::string(70, 'a') / std::string(70, 'b') / std::string(70, 'c') / "machine";
    ASSERT_GE(root.string().size(), 200u);
    ASSERT_EQ(create().status, 0);
    auto booted = told({"boot"});
    ASSERT_EQ(booted.status, 0) << booted.output;
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");
    {
        // Connects without the tool, to show that programs using the client library reach the host
        // over the long path too.
        host::RemoteKernel program(host::connect_to_host(root));
        auto key = program.create_key(host::registry_root::current_user, "Software\\Korvana", 0, KEY_ALL_ACCESS);
        EXPECT_TRUE(key.ok());
    }
    EXPECT_NE(tool({"reg", "export", "HKCU\\Software\\Korvana"}).output.find("[HKEY_CURRENT_USER\\Software\\Korvana]"),
              std::string::npos);
    EXPECT_EQ(tool({"shutdown"}).output, "shut down\n");
    EXPECT_FALSE(fs::exists(layout().socket()));
}

// Whatever keeps the host from starting, or what it had to leave out, the command that started it says.
TEST_F(MachineFolder, BootSaysWhatTheHostFound)
{
    struct Case {
        const char *what;
        std::string config;
        int status;
        std::string said;
    };
    // The two cases differ in weight: a configuration that cannot be read stops the boot with
    // status 1, while a missing image is reported and the machine comes up without it.
    const Case cases[] = {
        {"a damaged machine.conf", "[drive cc]\n", 1, "line 1: a drive is one capital letter"},
        {"a disk whose image is missing", "[disk 0]\nimage = disks/gone.img\n", 0, "disks/gone.img not plugged: no such file"},
    };
    ASSERT_EQ(create().status, 0);
    for (const Case &c : cases) {
        std::ofstream(layout().config(), std::ios::trunc) << c.config;
        auto booted = told({"boot"});
        EXPECT_EQ(booted.status, c.status) << c.what << ": " << booted.output;
        EXPECT_NE(booted.output.find(c.said), std::string::npos) << c.what << ": " << booted.output;
        // Each round must end with the host down, or the next boot would find it running and not
        // read the new configuration. After the boot that failed there is nothing to stop, and the
        // result is ignored.
        tool({"shutdown"});
    }
}

TEST_F(MachineFolder, AnEmptyMachineConfBootsWithTheSystemDrive)
{
    ASSERT_EQ(create().status, 0);
    // Opening with trunc and writing nothing empties the file, so C: has to be there without being
    // configured.
    std::ofstream(layout().config(), std::ios::trunc);
    auto booted = told({"boot"});
    ASSERT_EQ(booted.status, 0) << booted.output;
    EXPECT_EQ(letters_and_disks(tool({"drives"}).output), "C: fixed\n");
}

// Rubbish in the machine's hive: boot names the copy it kept, and the keys on both sides of the
// damage are still there from the earlier generation.
TEST_F(MachineFolder, BootWarnsOfADamagedHiveAndKeepsItsKeys)
{
    ASSERT_EQ(create().status, 0);
    ASSERT_EQ(tool({"boot"}).status, 0);
    {
        host::RemoteKernel program(host::connect_to_host(root));
        for (const char *name : {"Software\\Before", "Software\\After", "Software\\Latest"})
            ASSERT_TRUE(program.create_key(host::registry_root::local_machine, name, 0, KEY_ALL_ACCESS).ok()) << name;
    }
    // The hive is edited once the host is down, so that the host cannot write over the damage and
    // has to read it at the next boot.
    ASSERT_EQ(tool({"shutdown"}).status, 0);
    fs::path hive = root / "registry" / "HKLM.hive";
    std::ifstream in(hive, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Looks for the next "key" after the record of Software\Before, which is where a following
    // record begins. If the first search fails, its npos makes the second fail as well, so the
    // single check below covers both.
    std::size_t after = text.find("key", text.find(":Software\\Before"));
    ASSERT_NE(after, std::string::npos) << text;
    // The line is put in between two records and no byte is taken away, so what comes before and
    // after it is intact.
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << text.substr(0, after) << "rubbish\n" << text.substr(after);

    auto booted = told({"boot"});
    ASSERT_EQ(booted.status, 0) << booted.output;
    EXPECT_NE(booted.output.find("warning"), std::string::npos) << booted.output;
    // Just the beginning of the copy's name is checked, as the part after the dash is not known to
    // the test.
    EXPECT_NE(booted.output.find((root / "registry" / "HKLM.hive.damaged-").string()), std::string::npos) << booted.output;
    std::string listed = tool({"reg", "export", "HKLM\\Software"}).output;
    for (const char *key : {"[HKEY_LOCAL_MACHINE\\Software\\Before]", "[HKEY_LOCAL_MACHINE\\Software\\After]"})
        EXPECT_NE(listed.find(key), std::string::npos) << key << "\n" << listed;
}

// An image with a partition table of one FAT partition from 1 MiB on, whose disk is known by `signature`.
void write_partitioned_image(const fs::path &image, std::uint32_t signature)
{
    // 8 MiB are 16384 sectors, which leaves 14336 for the partition. Beyond the table the image is
    // all zeros, so unlike write_partitioned_fat_image it holds no file system.
    constexpr std::size_t size = 8u << 20, first_sector = 2048, sector = 512;
    std::string bytes(size, '\0');
    // Writes the lowest byte first whatever the byte order of the host: 2048 becomes 00 08 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    // Byte 440 is the place of the disk signature in a partition table's sector.
    put32(440, signature);
    bytes[446 + 4] = 0x06; // FAT16
    put32(446 + 8, first_sector);
    put32(446 + 12, size / sector - first_sector);
    bytes[510] = 0x55;
    bytes[511] = static_cast<char>(0xAA);
    std::ofstream(image, std::ios::binary) << bytes;
}

// A disk and a stick get the letters they had, plugged again in the other order after a reboot,
// and after being pulled out and put back within one run.
TEST_F(MachineFolder, PluggedDisksKeepTheirLetters)
{
    ASSERT_EQ(create().status, 0);
    fs::path fixed = root / "disks" / "fixed.img", stick = root / "disks" / "stick.img";
    write_partitioned_image(fixed, 0x4B525631);
    std::ofstream(stick, std::ios::binary) << std::string(1u << 20, '\0');
    // Keeps the letters and drops the disk lines after them, whose numbers change with the order
    // of plugging. With no disk in, find gives npos and the text stays whole.
    auto letters = [&] {
        std::string drives = letters_and_disks(tool({"drives"}).output);
        return drives.substr(0, drives.find("disk "));
    };
    ASSERT_EQ(tool({"plug", stick.string(), "--removable"}).status, 0);
    ASSERT_EQ(tool({"plug", fixed.string()}).status, 0);
    const std::string first = letters();
    // The stick went in first and took D:, which leaves E: for the fixed disk.
    EXPECT_EQ(first, "C: fixed\nD: removable\nE: fixed\n");

    ASSERT_EQ(tool({"shutdown"}).status, 0);
    ASSERT_EQ(tool({"boot"}).status, 0);
    // A disk plugged by command does not come back with a reboot, so both have to be plugged
    // again.
    EXPECT_EQ(letters(), "C: fixed\n");
    // The order is now reversed. Letters handed out by arrival would give the fixed disk D:, and
    // the comparison would fail.
    ASSERT_EQ(tool({"plug", fixed.string()}).status, 0);
    ASSERT_EQ(tool({"plug", stick.string(), "--removable"}).status, 0);
    EXPECT_EQ(letters(), first) << "after a reboot";

    ASSERT_EQ(tool({"unplug", stick.string()}).status, 0);
    ASSERT_EQ(tool({"unplug", fixed.string()}).status, 0);
    ASSERT_EQ(tool({"plug", fixed.string()}).status, 0);
    ASSERT_EQ(tool({"plug", stick.string(), "--removable"}).status, 0);
    EXPECT_EQ(letters(), first) << "pulled out and put back";
}

std::string octal(mode_t mode)
{
    char text[8];
    // The mask keeps the permission bits along with set-user, set-group and sticky, at most four
    // octal digits, so the text and its NUL fit the buffer. Mode 0770 gives "0770".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Every folder and file in `root` (itself included) whose mode is not its owner's alone, with that mode.
std::vector<std::string> not_private(const fs::path &root)
{
    std::vector<std::string> wrong;
    auto check = [&](const fs::path &path) {
        struct stat status {};
        // A path that disappeared since it was listed is passed over, which can happen while the
        // host is running. lstat looks at a link itself and not at what it points to.
        if (::lstat(path.c_str(), &status) != 0)
            return;
        // Whatever is not a folder, the socket included, is held to 0600.
        mode_t expected = S_ISDIR(status.st_mode) ? 0700 : 0600;
        if ((status.st_mode & 07777) != expected)
            wrong.push_back(path.string() + " " + octal(status.st_mode));
    };
    check(root);
    std::error_code none;
    // With the error code, a root that cannot be opened gives an empty walk and no exception.
    for (const auto &entry : fs::recursive_directory_iterator(root, none))
        check(entry.path());
    return wrong;
}

// The umask of this process and of the programs it starts, for one scope.
class Umask {
public:
    // umask() sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process and is inherited by the programs it starts.
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }
    // A copy would restore the old mask a second time, possibly in the middle of another scope.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t before_;
};

// The machine holds its owner's secrets: what it makes, the tool, the host and a program writing
// through it, is 0700 or 0600, however loose the umask they were started with.
TEST_F(MachineFolder, EverythingTheMachineMakesIsItsOwnersAloneWhateverTheUmask)
{
    for (mode_t mask : {mode_t{0000}, mode_t{0022}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        std::error_code ignored;
        // Clears the machine of the round before, which was shut down at its end, so that create()
        // finds no folder and makes each file under the new mask.
        fs::remove_all(root, ignored);
        // Has to be set before create() and boot, because the tool and the host take the mask over
        // when they start.
        Umask umask(mask);
        ASSERT_EQ(create().status, 0);
        ASSERT_EQ(tool({"boot"}).status, 0);
        {
            host::RemoteKernel program(host::connect_to_host(root));
            auto key = program.create_key(host::registry_root::current_user, "Software\\Korvana\\Modes", 0, KEY_ALL_ACCESS);
            ASSERT_TRUE(key.ok());
            std::string secret = "kept";
            ASSERT_EQ(program.set_value(key.value().handle, "Secret", REG_SZ,
                                        std::as_bytes(std::span(secret.data(), secret.size()))),
                      static_cast<DWORD>(ERROR_SUCCESS));
            // FILE_CREATE fails on a name that exists, which holds here because each round starts
            // with a new C: drive.
            auto folder = program.create_file({u"\\??\\C:\\Data", FILE_LIST_DIRECTORY, 0, 0, FILE_CREATE, FILE_DIRECTORY_FILE});
            ASSERT_TRUE(folder.ok());
            program.close(folder.value().handle);
            auto file = program.create_file({u"\\??\\C:\\Data\\volume.qvd", FILE_WRITE_DATA, FILE_ATTRIBUTE_HIDDEN, 0,
                                             FILE_CREATE, FILE_NON_DIRECTORY_FILE});
            ASSERT_TRUE(file.ok());
            EXPECT_TRUE(program.write(file.value().handle, 0, std::as_bytes(std::span(secret.data(), secret.size()))).ok());
            EXPECT_EQ(program.flush(file.value().handle), STATUS_SUCCESS);
            program.close(file.value().handle);
        }
        EXPECT_TRUE(fs::exists(layout().socket()));
        // Checked while the host is up, when its socket and pid file are there, and again after
        // the shutdown has written the hives.
        EXPECT_EQ(not_private(root), std::vector<std::string>{}) << "running";
        ASSERT_EQ(tool({"shutdown"}).status, 0);
        EXPECT_EQ(not_private(root), std::vector<std::string>{}) << "shut down, its hives saved";
    }
}

// A machine folder another user may write in could hold a planted socket or hive: boot says so and
// starts nothing, and the host started by hand refuses it the same way.
TEST_F(MachineFolder, BootRefusesAMachineOthersMayWriteIn)
{
    struct Case {
        const char *folder;
        // The modes open one folder to its group and the other to everyone else, and either alone
        // must be enough for a refusal. The empty name stands for the machine's own folder.
        mode_t mode;
    } cases[] = {{"", 0770}, {"run", 0757}};
    ASSERT_EQ(create().status, 0);
    for (const Case &c : cases) {
        fs::path folder = *c.folder ? root / c.folder : root;
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        std::string reason = "refusing the machine: " + folder.string() + " can be written by other users (mode " +
                             octal(c.mode) + "); chmod go-w it\n";
        auto booted = told({"boot"});
        EXPECT_EQ(booted.status, 1);
        EXPECT_EQ(booted.output, "machine: " + reason);
        // Starting the host without the tool shows that it makes the check itself. The reason is
        // the same text, and just the program's name in front differs.
        Subprocess host({host::kernel_host_executable(), "--machine", root.string()}, Subprocess::Errors::with_output);
        EXPECT_EQ(host.read_all(), "korvana-kernel-host: " + reason);
        EXPECT_EQ(host.wait(), 1);
        EXPECT_FALSE(fs::exists(layout().socket()));
        // Closed again so that the next round is refused for its own folder alone, and the
        // fixture's shutdown meets an ordinary machine.
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
}

// A format killed mid-way leaves its scratch image, the volume's whole new content, behind: the
// next start removes it, and leaves alone one a living format still works in.
TEST_F(MachineFolder, AScratchImageAKilledFormatLeftIsGoneAfterTheNextStart)
{
    ASSERT_EQ(create().status, 0);
    pid_t killed_format = ::fork();
    // The child leaves through _exit, which runs no destructors, so the scratch file stays behind
    // as after a kill. It also keeps the child from returning into the test and running the
    // fixture's cleanup on the parent's folder.
    if (killed_format == 0) {
        host::ScratchFile left = host::make_scratch_file(layout());
        ::_exit(left.file ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed_format, &status, 0), killed_format);
    // A status of 0 means that the child exited normally with code 0, so the file really was made.
    ASSERT_EQ(status, 0);
    // Held until the end of the test, after the boot, so that it stands for the format still at
    // work.
    host::ScratchFile working = host::make_scratch_file(layout());
    ASSERT_TRUE(working.file);
    std::vector<fs::path> before;
    for (const auto &entry : fs::directory_iterator(layout().scratch()))
        before.push_back(entry.path());
    // Both images must be there before the boot, or the final comparison would prove nothing.
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(not_private(layout().scratch()), std::vector<std::string>{});

    ASSERT_EQ(tool({"boot"}).status, 0);
    std::vector<fs::path> after;
    for (const auto &entry : fs::directory_iterator(layout().scratch()))
        after.push_back(entry.path());
    EXPECT_EQ(after, std::vector<fs::path>{working.path});
}

} // namespace

// A machine with two programs of one window each on it: one lets the session end, one refuses.
class MachineWithWindows : public MachineFolder {
protected:
    // The set-up is here and not in a constructor because ASSERT returns from its function, which
    // a constructor does not allow. After a fatal failure here the test body is not run, so tests
    // need not check the probes for null.
    void SetUp() override
    {
        ASSERT_EQ(create().status, 0);
        ASSERT_EQ(tool({"boot"}).status, 0);
        // The order of the two starts decides the order of the windows in the listing, newest
        // first.
        agreeing = start_probe("Agrees", true);
        refusing = start_probe("Refuses", false);
    }

    std::unique_ptr<Subprocess> start_probe(const std::string &title, bool agree_to_end)
    {
        auto probe = std::make_unique<Subprocess>(
            std::vector<std::string>{KORVANA_WINDOW_PROBE, root.string(), title, agree_to_end ? "1" : "0"});
        // Waits for the probe to report itself, so that no test looks for a window before it is
        // there. This is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(probe->read_line().rfind("ready ", 0), 0u) << title;
        return probe;
    }

    // The line `ui windows` and `logoff` print for a probe's window, its handle cut off.
    static std::string listed(const Subprocess &probe, const std::string &title)
    {
        // Begins with the space that stood between the handle and the rest of the line, since
        // without_handles cuts just the digits.
        return " process " + std::to_string(probe.pid()) + " class KorvanaProbeClass title \"" + title + "\" hidden";
    }

    // Each line with its 16-digit handle cut off; the handle of a window names its process.
    static std::string without_handles(const std::string &listing, const std::vector<const Subprocess *> &owners)
    {
        std::istringstream lines(listing);
        std::string line, kept;
        std::size_t owner = 0;
        while (std::getline(lines, line)) {
            // Position 16 as the first character that is not a hex digit means 16 digits with
            // something after them. A line like "refused by" does not match and stays whole.
            bool handle = line.size() > 16 && line.find_first_not_of("0123456789abcdef") == 16;
            // `owners` must be in the order of the listing. Handles beyond its end are still cut
            // off, but not checked.
            if (handle && owner < owners.size()) {
                std::uint64_t value = std::stoull(line.substr(0, 16), nullptr, 16);
                // The upper 32 bits are the process: 000010e100000001 gives 0x10e1, which is pid
                // 4321.
                EXPECT_EQ(value >> 32, static_cast<std::uint64_t>(owners[owner++]->pid())) << line;
            }
            kept += (handle ? line.substr(16) : line) + "\n";
        }
        return kept;
    }

    // Members of the derived fixture are destroyed before the base's destructor runs, so both
    // probe objects are gone when the machine is shut down.
    std::unique_ptr<Subprocess> agreeing;
    std::unique_ptr<Subprocess> refusing;
};

TEST_F(MachineWithWindows, UiWindowsListsTheNewestWindowFirst)
{
    auto windows = tool({"ui", "windows"});
    EXPECT_EQ(windows.status, 0);
    EXPECT_EQ(without_handles(windows.output, {refusing.get(), agreeing.get()}),
              listed(*refusing, "Refuses") + "\n" + listed(*agreeing, "Agrees") + "\n");
}

TEST_F(MachineWithWindows, LogoffFailsNamingTheWindowThatRefusedAndSucceedsWithoutIt)
{
    // One refusal is enough to fail the logoff, and the window that agreed is not named.
    auto refused = tool({"logoff"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(without_handles(refused.output, {refusing.get()}), "refused by\n" + listed(*refusing, "Refuses") + "\n");
    // The session went on: both windows are still there.
    std::string still = tool({"ui", "windows"}).output;
    // One line for each window, so two line ends mean that the program which agreed was not closed
    // either.
    EXPECT_EQ(std::count(still.begin(), still.end(), '\n'), 2) << still;

    refusing->kill_now();
    refusing->wait();
    // The host sees the refusing program go a little after it went.
    Outcome logged_off{};
    // Up to 100 tries with 20 ms between them, so a host that does not notice fails the test after
    // a few seconds and does not hang it. Trying again does no harm, as a refused logoff leaves
    // the session as it was.
    for (int tries = 0; tries < 100; ++tries) {
        logged_off = tool({"logoff"});
        if (logged_off.status == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(logged_off.status, 0);
    EXPECT_EQ(logged_off.output, "logged off\n");
}

// The probe's process runs no backing, so it takes no drive requests; the tool says so, and
// names what it does not find.
TEST_F(MachineWithWindows, UiRequestsToAProgramThatTakesNoneAreRefusedInWords)
{
    struct Case {
        std::vector<std::string> request;
        int status;
        const char *said;
    } cases[] = {
        {{"ui", "controls", "Agrees"}, 1, "takes no such requests"},
        {{"ui", "click", "Refuses", "7"}, 1, "takes no such requests"},
        {{"ui", "controls", "Nobody"}, 1, "no window Nobody in the session"},
        {{"ui", "type", "Agrees"}, 2, "ui type WINDOW TEXT"},
        {{"ui", "choose", "Agrees", "1"}, 2, "ui choose WINDOW ID ITEM"},
    };
    for (const Case &c : cases) {
        Outcome outcome = told(c.request);
        EXPECT_EQ(outcome.status, c.status) << c.request[1];
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output;
    }
}

TEST_F(MachineFolder, UiWindowsAndLogoffNeedARunningMachine)
{
    ASSERT_EQ(create().status, 0);
    // The element type of this list is deduced from its first entry, so that one has to spell it
    // out. The machine exists but was not booted, and neither command may start it.
    for (const std::vector<std::string> &command : {std::vector<std::string>{"logoff"}, {"ui", "windows"}}) {
        auto outcome = told(command);
        EXPECT_EQ(outcome.status, 1) << command.front();
        EXPECT_NE(outcome.output.find("is not running"), std::string::npos) << outcome.output;
    }
}
