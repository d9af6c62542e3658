/*
 * Takes a MachineConfig to text and back through format_machine_config and parse_machine_config
 * and compares the fields, so a setting that one of the two forgets shows up as a difference.
 * Malformed texts have to give an exact message with the number of the offending line.
 * load_machine_config runs on real files in a temporary folder, because it supplies the system
 * drive where the parser alone does not. Finding a machine's folder is checked through environment
 * variables, which belong to the whole process and are removed again at the end of that test.
 */
#include "host/common/MachineConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace host;

TEST(MachineConfig, WrittenConfigReadsBackTheSame)
{
    MachineConfig config;
    config.user_name = "Alice Smith";
    config.administrator = false;
    config.minor_version = 2;
    // One drive is added here and two are expected back: E comes second, at index 1, behind the
    // system drive.
    config.drives.push_back({'E', "removable", "E"});
    config.disks.push_back({"disks/data.img", true});
    // This disk carries all three names and the one before it none, so the pair covers names that
    // survive the text and names left out, which read back as empty strings.
    config.disks.push_back({.image = "disks/stick.img", .removable = true, .vendor = "SanDisk", .product = "Cruzer Blade",
                            .serial = "4C530001"});
    config.provider_strength = "base";
    auto parsed = parse_machine_config(format_machine_config(config));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const MachineConfig &back = parsed.value();
    EXPECT_EQ(back.user_name, "Alice Smith");
    EXPECT_FALSE(back.administrator);
    // major_version was not set above, so the 5 is the default carried through the text, while
    // minor_version 2 was set by hand.
    EXPECT_EQ(back.major_version, 5u);
    EXPECT_EQ(back.minor_version, 2u);
    ASSERT_EQ(back.drives.size(), 2u);
    EXPECT_EQ(back.drives[1].letter, 'E');
    EXPECT_EQ(back.drives[1].type, "removable");
    ASSERT_EQ(back.disks.size(), 2u);
    EXPECT_TRUE(back.disks[0].removable);
    EXPECT_EQ(back.disks[0].vendor, "") << "no names: the disk class's own";
    EXPECT_EQ(back.disks[1].vendor, "SanDisk");
    EXPECT_EQ(back.disks[1].product, "Cruzer Blade");
    EXPECT_EQ(back.disks[1].serial, "4C530001");
    EXPECT_EQ(back.provider_strength, "base");
}

TEST(MachineConfig, DriveLabelAndDocumentOpenerReadBack)
{
    MachineConfig config;
    // E stops at the folder and leaves the label at its default; F gives a label, and a folder
    // that differs from its letter, so neither can be mistaken for the other.
    config.drives.push_back({'E', "removable", "E"});
    config.drives.push_back({'F', "removable", "stick", "KORVKEY"});
    config.document_opener = "/usr/local/bin/record-opener";
    auto parsed = parse_machine_config(format_machine_config(config));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const MachineConfig &back = parsed.value();
    ASSERT_EQ(back.drives.size(), 3u);
    EXPECT_EQ(back.drives[1].label, "") << "no label: the folder's volume has none";
    EXPECT_EQ(back.drives[2].folder, "stick");
    EXPECT_EQ(back.drives[2].label, "KORVKEY");
    EXPECT_EQ(back.document_opener, "/usr/local/bin/record-opener");
    // Asks a fresh config, because the opener of `config` was replaced above.
    EXPECT_EQ(MachineConfig{}.document_opener, "xdg-open");
}

TEST(MachineConfig, MistakesNameTheirLine)
{
    struct Case {
        const char *text;
        const char *error;
    };
    const Case cases[] = {
        {"[windows]\nmajor = five\n", "line 2: bad major in [windows]"},
        {"[user]\nadministrator = maybe\n", "line 2: bad administrator in [user]"},
        {"[drive cc]\n", "line 1: a drive is one capital letter"},
        {"[drive E]\ntype = floppy\n", "line 2: bad type in [drive E]"},
        {"name = x\n", "line 1: key outside a section"},
        {"[nowhere]\n", "line 1: unknown section nowhere"},
        {"[user\n", "line 1: unterminated section"},
        {"[user]\njust words\n", "line 2: expected key = value"},
        {"[provider]\nstrength = medium\n", "line 2: bad strength in [provider]"},
        {"[desktop]\nopener =\n", "line 2: bad opener in [desktop]"},
    };
    for (const Case &c : cases) {
        auto parsed = parse_machine_config(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.error);
    }
}

TEST(MachineConfig, CommentsAndBlanksAreIgnored)
{
    // Blanks before the key and on both sides of the value are dropped: "  name =  Bob  " gives
    // "Bob".
    auto parsed = parse_machine_config("# a machine\n\n[user]\n  name =  Bob  \n# done\n");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().user_name, "Bob");
    // Parsing alone adds no drive; the C drive in the next test comes from load_machine_config.
    EXPECT_TRUE(parsed.value().drives.empty());
}

// A machine.conf emptied or stripped of its drives still makes a machine with its system drive.
TEST(MachineConfig, AFileWithoutDrivesStillHasTheSystemDrive)
{
    // mkdtemp writes over the six X characters in place, so the pattern has to be a writable
    // string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvana-config-XXXXXX").string();
    std::filesystem::path folder = ::mkdtemp(pattern.data());
    std::filesystem::path file = folder / "machine.conf";
    // The last text names a drive other than C, and C still has to come first.
    for (const char *text : {"", "# nothing\n", "[user]\nname = Bob\n", "[drive E]\ntype = removable\n"}) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the load reads it.
        std::ofstream(file, std::ios::trunc) << text;
        auto loaded = load_machine_config(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        ASSERT_FALSE(loaded.value().drives.empty()) << text;
        EXPECT_EQ(loaded.value().drives.front().letter, 'C') << text;
        EXPECT_EQ(loaded.value().drives.front().folder, "C") << text;
        EXPECT_EQ(loaded.value().drives.front().type, "fixed") << text;
    }
    std::ofstream(file, std::ios::trunc) << "[drive E]\n";
    // E is kept beside the supplied C, which makes two.
    EXPECT_EQ(load_machine_config(file).value().drives.size(), 2u);
    std::filesystem::remove_all(folder);
}

TEST(MachineConfig, TheMachineIsFoundByOptionThenEnvironment)
{
    // The 1 replaces a value already set, so the result does not depend on the shell that runs the
    // test.
    setenv("KORVANA_MACHINE", "/from/environment", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    // The option and the variable are both set here, so this shows which one wins.
    EXPECT_EQ(locate_machine(std::string("/from/option")), "/from/option");
    EXPECT_EQ(locate_machine(std::nullopt), "/from/environment");
    unsetenv("KORVANA_MACHINE");
    EXPECT_EQ(locate_machine(std::nullopt), "/data/korvana/machine");
    unsetenv("XDG_DATA_HOME");
}

TEST(MachineConfig, TheWindowsFamilyReadsBackAndTakesOnlyItsTwoNames)
{
    MachineConfig config;
    EXPECT_EQ(config.family, "nt");
    config.family = "9x";
    auto parsed = parse_machine_config(format_machine_config(config));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().family, "9x");
    // The match is exact and minds case: "NT" is refused although "nt" is the default.
    for (const char *text : {"[windows]\nfamily = 98\n", "[windows]\nfamily = NT\n"})
        EXPECT_FALSE(parse_machine_config(text).ok()) << text;
}

} // namespace
