// `machine logon` starts each command line of the Run keys, HKLM's first, as Windows reads a
// command line without an application name, and gives each program that line as its own.
#include "MachineSession.h"

#include "machine/Logon.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using host::registry_root::current_user;
using host::registry_root::local_machine;
using host::testing::MachineSession;
using Start = std::vector<std::string>;

constexpr const char *run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Files are faked by a set of names, so the parsing is tested without a machine. A name without an
// extension is tried with .exe: "C:\Tools\Probe" gives C:\Tools\Probe.exe. For the unquoted
// "C:\Program Files\Odd Name x y", the prefixes ending at "Program" and "Odd" name no file, the
// one ending at "Name" does, and "x y" is left as the arguments. Blanks before the arguments are
// dropped, those inside them kept.
TEST(RunCommandLine, ProgramEndsAtItsQuoteOrAtTheFirstBlankBeforeWhichAFileIsNamed)
{
    std::set<std::string> files{"C:\\Program Files\\Korvana\\Korvana.exe", "C:\\Tools\\Probe.exe",
                                "C:\\Program Files\\Odd Name.exe"};
    auto is_file = [&](const std::string &module) { return files.count(module) > 0; };
    struct Case {
        const char *line;
        const char *module;
        const char *arguments;
    } cases[] = {
        {"\"C:\\Program Files\\Korvana\\Korvana.exe\" /winstart", "C:\\Program Files\\Korvana\\Korvana.exe", "/winstart"},
        {"\"C:\\Program Files\\Korvana\\Korvana.exe\"", "C:\\Program Files\\Korvana\\Korvana.exe", ""},
        {"  \"C:\\Tools\\Probe\"   a  \"b c\"", "C:\\Tools\\Probe.exe", "a  \"b c\""},
        // Unquoted blanks: the shortest prefix that names a file is the program.
        {"C:\\Program Files\\Korvana\\Korvana.exe /winstart", "C:\\Program Files\\Korvana\\Korvana.exe", "/winstart"},
        {"C:\\Program Files\\Korvana\\Korvana.exe", "C:\\Program Files\\Korvana\\Korvana.exe", ""},
        {"C:\\Program Files\\Odd Name x y", "C:\\Program Files\\Odd Name.exe", "x y"},
        {"C:\\Tools\\Probe /x", "C:\\Tools\\Probe.exe", "/x"},
        // No prefix names a file: the first word is the program the start then misses.
        {"C:\\Missing Folder\\Gone.exe /a", "C:\\Missing.exe", "Folder\\Gone.exe /a"},
    };
    for (const Case &c : cases) {
        tools::RunCommand command = tools::parse_run_command(c.line, is_file);
        EXPECT_EQ(command.module, c.module) << c.line;
        EXPECT_EQ(command.arguments, c.arguments) << c.line;
    }
}

// A new session for each test, so Run entries and recorded starts do not carry over from one test
// to the next.
class Logon : public ::testing::Test {
protected:
    MachineSession session;
};

// Covers both hives and both ways to write a path with blanks. Each start is recorded as module,
// command line and arguments, and the command line must be the registry's text unchanged:
// "C:\Tools\Other /all" stays without .exe although the module has it.
TEST_F(Logon, StartsEveryRunEntryOfBothHivesWithItsCommandLine)
{
    session.install("Program Files/Korvana Tools/Probe.exe", KORVANA_RECORDING_PROBE);
    session.install("Tools/Other.exe", KORVANA_RECORDING_PROBE);
    session.set_string(local_machine, run_key, "Machine-wide", "C:\\Tools\\Other /all");
    // The value is stored with a terminating NUL, unlike the other two; the NUL must not show up
    // in the command line or the last argument.
    session.set_string(current_user, run_key, "Quoted",
                       std::string("\"C:\\Program Files\\Korvana Tools\\Probe.exe\" /winstart \"two words\"") + '\0');
    session.set_string(current_user, run_key, "Unquoted", "C:\\Program Files\\Korvana Tools\\Probe.exe /winstart");

    auto logon = session.tool({"logon"});
    EXPECT_EQ(logon.status, 0) << logon.output;
    std::vector<Start> starts = session.starts();
    // Sorted so that the comparison does not depend on the order in which the programs wrote their
    // records. In the expected list the quoted line comes before the unquoted one, as a quote
    // sorts before "C". The order of starting is checked below from the tool's output instead.
    std::sort(starts.begin(), starts.end());
    std::vector<Start> expected{
        {"C:\\Program Files\\Korvana Tools\\Probe.exe",
         "\"C:\\Program Files\\Korvana Tools\\Probe.exe\" /winstart \"two words\"", "/winstart", "two words"},
        {"C:\\Program Files\\Korvana Tools\\Probe.exe", "C:\\Program Files\\Korvana Tools\\Probe.exe /winstart",
         "/winstart"},
        {"C:\\Tools\\Other.exe", "C:\\Tools\\Other /all", "/all"},
    };
    EXPECT_EQ(starts, expected);
    // HKLM's entries start first, each hive's in the order its values were made.
    std::size_t machine_wide = logon.output.find("HKLM Run \"Machine-wide\": started C:\\Tools\\Other.exe");
    std::size_t quoted = logon.output.find("HKCU Run \"Quoted\": started");
    std::size_t unquoted = logon.output.find("HKCU Run \"Unquoted\": started");
    // This one check covers all three lines: npos is the largest value, so once unquoted is found,
    // the two comparisons below fail if either of the others is missing.
    ASSERT_NE(unquoted, std::string::npos) << logon.output;
    EXPECT_LT(machine_wide, quoted) << logon.output;
    EXPECT_LT(quoted, unquoted) << logon.output;
}

// The entry that works is set last, so its start shows that the failures before it did not end the
// run. One failed entry is enough for status 1.
TEST_F(Logon, AnEntryThatCannotStartIsNamedAndTheOthersStillStart)
{
    session.install("Tools/Probe.exe", KORVANA_RECORDING_PROBE);
    session.set_string(current_user, run_key, "Gone", "\"C:\\Program Files\\Gone\\Gone.exe\" /winstart");
    session.set_string(current_user, run_key, "Elsewhere", "Q:\\Probe.exe");
    session.set_string(current_user, run_key, "Present", "C:\\Tools\\Probe.exe");

    auto logon = session.tool({"logon"});
    EXPECT_EQ(logon.status, 1);
    EXPECT_NE(logon.output.find("HKCU Run \"Gone\": cannot start C:\\Program Files\\Gone\\Gone.exe: no such file"),
              std::string::npos)
        << logon.output;
    // A drive the machine has no folder for gets its own reason, apart from the missing file
    // above.
    EXPECT_NE(logon.output.find("HKCU Run \"Elsewhere\": cannot start Q:\\Probe.exe: Q: is not a folder-backed drive"),
              std::string::npos)
        << logon.output;
    // A program started without arguments leaves just two items, its module and its command line.
    EXPECT_EQ(session.starts(), (std::vector<Start>{{"C:\\Tools\\Probe.exe", "C:\\Tools\\Probe.exe"}}));
}

// Nothing to start counts as success, and the tool says so instead of printing nothing.
TEST_F(Logon, AMachineWithoutRunEntriesStartsNothing)
{
    auto logon = session.tool({"logon"});
    EXPECT_EQ(logon.status, 0);
    EXPECT_EQ(logon.output, "no Run entries\n");
    EXPECT_TRUE(session.starts().empty());
}

} // namespace
