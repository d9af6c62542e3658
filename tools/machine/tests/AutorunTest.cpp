// What the tool offers from a stick's autorun.inf, and programs started from the stick itself:
// `machine run` and `machine ui autorun` on a FAT volume, which has no Linux file to run.
#include "MachineSession.h"
#include "StartedProbeRecord.h"

#include "machine/AutorunInf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using host::testing::MachineSession;

// What the creation wizard writes onto a stick it prepares.
constexpr const char *wizard_autorun = "[autorun]\r\n"
                                       "open=Korvana.exe /loadremovable dyndtc.qvd\r\n"
                                       "shell=mount\r\n"
                                       "action=Mount Korvana Volume\r\n"
                                       " shell\\mount\\command=Korvana.exe /loadremovable dyndtc.qvd\r\n"
                                       "shell\\mount=Korvana Mount\r\n"
                                       "shell\\unmount\\command=Korvana.exe /unloadremovable \r\n"
                                       "shell\\unmount=Korvana Unmount";

// Each case parses a text and compares the printed listing, where the default entry comes first.
// In the wizard's file, shell=mount moves mount ahead of open although open stands earlier; its
// blank before one key, the blank after one command and the missing last line end must not matter.
// The second case mixes the case of section and key and puts blanks around the equals sign; open
// still leads although eject comes before it in the file.
TEST(AutorunInf, TheDefaultComesFirstThenTheOtherEntriesInFileOrder)
{
    struct Case {
        const char *name;
        const char *text;
        const char *listing;
    } cases[] = {
        {"the wizard's file: shell= makes mount the default in open's place", wizard_autorun,
         "action: Mount Korvana Volume\n"
         "mount (default)\tKorvana Mount\tKorvana.exe /loadremovable dyndtc.qvd\n"
         "open\topen\tKorvana.exe /loadremovable dyndtc.qvd\n"
         "unmount\tKorvana Unmount\tKorvana.exe /unloadremovable\n"},
        {"without shell= open is the default",
         "[AutoRun]\nshell\\eject\\command=Tool.exe /eject\nOPEN = Setup.exe\n",
         "open (default)\topen\tSetup.exe\neject\teject\tTool.exe /eject\n"},
        {"a default verb with no command leaves open the default; a label alone is no entry",
         "[autorun]\nshell=gone\nshell\\gone=Gone\nopen=Setup.exe\n", "open (default)\topen\tSetup.exe\n"},
        {"comments and other sections do not count",
         "; open=Commented.exe\n[other]\nopen=Other.exe\n[autorun]\nopen=Right.exe\n[more]\nopen=Later.exe\n",
         "open (default)\topen\tRight.exe\n"},
        {"no [autorun] section offers nothing", "open=Loose.exe\n", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tools::describe_autorun(tools::read_autorun(c.text)), c.listing) << c.name;
}

// Gives each test a machine session and a path for the record in which the probe leaves its
// identity and arguments. A test plugs the stick, starts the probe from it through the tool, then
// compares the record.
class StickPrograms : public ::testing::Test {
protected:
    StickPrograms()
    {
        record = (session.machine().layout().root / "probe.record").string();
        // Has to be set before the tool runs, since processes started from here inherit the
        // environment as it is at that time.
        setenv("KORVANA_STARTED_PROBE_RECORD", record.c_str(), 1);
    }
    // The test process outlives the fixture, so without this a later test would still pass on the
    // path of this one's record.
    ~StickPrograms() override { unsetenv("KORVANA_STARTED_PROBE_RECORD"); }

    // A whole-disk FAT stick holding the probe as Korvana.exe and the wizard's autorun.inf,
    // plugged as removable media; its drive root.
    std::string plug_stick()
    {
        fs::path image = session.machine().layout().root / "stick.img";
        fs::path inf = session.machine().layout().root / "autorun.inf";
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before mcopy reads it. Binary mode keeps the CR LF pairs as written.
        std::ofstream(inf, std::ios::binary) << wizard_autorun;
        // Quoted for the shell, which would otherwise split a path at its blanks.
        std::string volume = "'";
        volume += image.string();
        volume += "'";
        // -C makes mkfs.fat create the image file itself. /usr/sbin is added to PATH because an
        // ordinary user's often lacks it, and mkfs.fat is commonly installed there. The checks
        // here are EXPECT, as gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(std::system(("PATH=$PATH:/usr/sbin mkfs.fat -C -n STICK " + volume + " 40960 >/dev/null").c_str()), 0);
        EXPECT_EQ(std::system(("mcopy -i " + volume + " '" + KORVANA_STARTED_PROBE + "' ::Korvana.exe").c_str()), 0);
        EXPECT_EQ(std::system(("mcopy -i " + volume + " '" + inf.string() + "' ::autorun.inf").c_str()), 0);
        // Must be taken before the plug: the new drive is found as the difference between the two
        // listings. If C: is listed before and C: and E: after, the result is "E:".
        std::string before = session.tool({"drives"}).output;
        auto plugged = session.tool({"plug", image.string(), "--removable"});
        EXPECT_EQ(plugged.status, 0) << plugged.output;
        std::string after = session.tool({"drives"}).output;
        // The letter the listing shows now and did not before.
        for (char letter = 'D'; letter <= 'Z'; ++letter) {
            std::string drive = std::string(1, letter) + ":";
            if (after.find(drive) != std::string::npos && before.find(drive) == std::string::npos)
                return drive;
        }
        // The test is marked as failed with the listing shown, and the caller still gets a string,
        // one that no drive letter can match.
        ADD_FAILURE() << after;
        return "?:";
    }

    std::vector<std::string> probe_record() const { return host::testing::started_probe_record(record); }

    MachineSession session;
    std::string record;
};

// The record holds the module path, the command line, the current directory and then each
// argument. The directory expected is the stick's root, the folder the module lies in.
TEST_F(StickPrograms, RunStartsAProgramFromTheStickWithItsWindowsIdentity)
{
    std::string stick = plug_stick();
    auto ran = session.tool({"run", stick + "\\Korvana.exe", "/loadremovable", "two words"});
    EXPECT_EQ(ran.status, 7) << ran.output;
    // "two words" goes in as one argument, so the command line has to quote it for the program to
    // get it back as one; /loadremovable has no blank and stays bare.
    std::vector<std::string> expected{stick + "\\Korvana.exe",
                                      stick + "\\Korvana.exe /loadremovable \"two words\"", stick + "\\",
                                      "/loadremovable", "two words"};
    EXPECT_EQ(probe_record(), expected);

    // Two different failures with the same status: a file that does not exist, and one that exists
    // on the stick but is no executable.
    auto missing = session.tool({"run", stick + "\\Missing.exe"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot run " + stick + "\\Missing.exe"), std::string::npos) << missing.output;
    auto not_a_program = session.tool({"run", stick + "\\autorun.inf"});
    EXPECT_EQ(not_a_program.status, 1);
    EXPECT_NE(not_a_program.output.find("not an executable of this machine"), std::string::npos)
        << not_a_program.output;
}

TEST_F(StickPrograms, AutorunListsTheStickEntriesAndStartsOneFromTheStickRoot)
{
    std::string stick = plug_stick();
    auto listed = session.tool({"ui", "autorun", stick});
    EXPECT_EQ(listed.status, 0) << listed.output;
    EXPECT_EQ(listed.output, "action: Mount Korvana Volume\n"
                             "mount (default)\tKorvana Mount\tKorvana.exe /loadremovable dyndtc.qvd\n"
                             "open\topen\tKorvana.exe /loadremovable dyndtc.qvd\n"
                             "unmount\tKorvana Unmount\tKorvana.exe /unloadremovable\n");

    // "default" picks the entry marked so in the listing, here mount, whose command names the
    // program without a folder. The full path expected shows that it is looked up on the stick.
    auto started = session.tool({"ui", "autorun", stick, "default"});
    EXPECT_EQ(started.status, 0) << started.output;
    EXPECT_NE(started.output.find("started " + stick + "\\Korvana.exe /loadremovable dyndtc.qvd"), std::string::npos)
        << started.output;
    std::vector<std::string> expected{stick + "\\Korvana.exe", stick + "\\Korvana.exe /loadremovable dyndtc.qvd",
                                      stick + "\\", "/loadremovable", "dyndtc.qvd"};
    EXPECT_EQ(probe_record(), expected);

    // Removes the first start's record, so what is read next can come from the second start alone.
    fs::remove(record);
    // The file spells the verb "unmount"; the capital here checks that verbs match without case.
    // The blank that ends its command in the file must not reach the command line.
    EXPECT_EQ(session.tool({"ui", "autorun", stick, "Unmount"}).status, 0);
    EXPECT_EQ(probe_record(), (std::vector<std::string>{stick + "\\Korvana.exe",
                                                        stick + "\\Korvana.exe /unloadremovable", stick + "\\",
                                                        "/unloadremovable"}));

    // The stick has an autorun.inf but no such verb, while C: below has no autorun.inf at all;
    // each gets status 1 and a message of its own.
    auto unknown = session.tool({"ui", "autorun", stick, "eject"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("offers no eject"), std::string::npos) << unknown.output;
    auto bare = session.tool({"ui", "autorun", "C:"});
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.output.find("C: has no autorun.inf"), std::string::npos) << bare.output;
}

} // namespace
