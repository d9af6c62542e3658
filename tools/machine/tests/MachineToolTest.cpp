#include "Subprocess.h"

#include "host/MachineConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using host::testing::Subprocess;

// A folder for a machine that `machine create` has yet to make.
class MachineFolder : public ::testing::Test {
protected:
    MachineFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "korvana-tool-XXXXXX").string();
        parent = ::mkdtemp(pattern.data());
        root = parent / "machine";
    }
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
    Outcome tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root.string()});
        Subprocess process(arguments);
        std::string output = process.read_all();
        return {process.wait(), output};
    }
    Outcome create()
    {
        Subprocess process({KORVANA_MACHINE_TOOL, "create", root.string()});
        std::string output = process.read_all();
        return {process.wait(), output};
    }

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
    EXPECT_EQ(create().status, 1) << "a machine is never made twice";

    auto booted = tool({"boot"});
    EXPECT_EQ(booted.status, 0);
    EXPECT_EQ(booted.output.rfind("running, kernel host pid ", 0), 0u) << booted.output;
    EXPECT_TRUE(fs::exists(layout().socket()));
    EXPECT_TRUE(fs::exists(layout().pid_file()));
    EXPECT_EQ(tool({"boot"}).output, booted.output) << "booting a running machine finds the same host";
    EXPECT_EQ(tool({"drives"}).output, "C: fixed\n");

    auto down = tool({"shutdown"});
    EXPECT_EQ(down.status, 0);
    EXPECT_EQ(down.output, "shut down\n");
    EXPECT_FALSE(fs::exists(layout().socket()));
    EXPECT_FALSE(fs::exists(layout().pid_file()));
    EXPECT_EQ(tool({"shutdown"}).output, "not running\n");
}

TEST_F(MachineFolder, RunGivesTheProgramItsModulePathAndCommandLine)
{
    ASSERT_EQ(create().status, 0);
    fs::path folder = root / "C" / "Program Files" / "Korvana";
    fs::create_directories(folder);
    fs::copy_file(KORVANA_SHOW_IDENTITY, folder / "Show.exe");
    std::ofstream(folder / "greeting.txt") << "hello from C:";

    // Windows names match without case; the module path is the one the program was started by.
    auto run = tool({"run", "c:\\PROGRAM FILES\\korvana\\show.exe", "alpha", "two words"});
    EXPECT_EQ(run.status, 0);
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
    std::ofstream(image) << std::string(65536, '\0');
    auto plugged = tool({"plug", image.string(), "--removable"});
    ASSERT_EQ(plugged.status, 0) << plugged.output;
    EXPECT_EQ(plugged.output, "disk 1: \\Device\\Harddisk1\n");
    // The kernel may give the arriving disk a letter; if it does, the letter is a removable drive.
    std::string drives = tool({"drives"}).output;
    EXPECT_EQ(drives.rfind("C: fixed\n", 0), 0u) << drives;
    EXPECT_NE(drives.find("disk 1: " + fs::canonical(image).string() + " (removable)\n"), std::string::npos) << drives;
    EXPECT_EQ(drives.find("fixed", std::string("C: fixed").size()), std::string::npos) << drives;
    EXPECT_EQ(tool({"plug", image.string()}).status, 1) << "one image is one disk";
    EXPECT_EQ(tool({"unplug", "7"}).status, 1);
    EXPECT_EQ(tool({"unplug", image.string()}).output, "unplugged disk 1\n");
    EXPECT_EQ(tool({"drives"}).output, "C: fixed\n");

    constexpr std::uintmax_t high_density_bytes = 1474560;
    fs::path floppy = root / "disks" / "floppy.img";
    std::ofstream(floppy) << '\0';
    fs::resize_file(floppy, high_density_bytes);
    EXPECT_EQ(tool({"plug", floppy.string(), "--floppy"}).output, "floppy 0: \\Device\\Floppy0\n");
    EXPECT_EQ(tool({"drives"}).output, "A: removable\nC: fixed\nfloppy 0: " + fs::canonical(floppy).string() + "\n");
    EXPECT_EQ(tool({"unplug", floppy.string()}).output, "unplugged floppy 0\n");
    EXPECT_EQ(tool({"drives"}).output, "C: fixed\n");
}

TEST_F(MachineFolder, MistakesAreReported)
{
    EXPECT_EQ(tool({"boot"}).status, 1) << "no machine yet";
    ASSERT_EQ(create().status, 0);
    EXPECT_EQ(tool({"fly"}).status, 2);
    EXPECT_EQ(tool({"plug"}).status, 2);
    EXPECT_EQ(tool({"unplug", "1"}).status, 1) << "not running";
}

} // namespace
