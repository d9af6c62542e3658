// korvana-install lays exactly Korvana's files into its program folder and exactly its one key,
// whether the machine runs or not; the icon is judged by ImageMagick, the help pages by their links.
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using host::testing::Subprocess;

const fs::path program_folder = "Program Files/Korvana";

struct Outcome {
    int status;
    std::string output;
};

Outcome run(std::vector<std::string> argv)
{
    Subprocess process(std::move(argv));
    std::string output = process.read_all();
    return {process.wait(), output};
}

std::string contents_of(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every file below the folder, by its path relative to it, with its permission bits.
std::map<std::string, fs::perms> files_below(const fs::path &folder)
{
    std::map<std::string, fs::perms> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = entry.status().permissions() & fs::perms::all;
    return files;
}

// The lines of `after` that `before` does not have, as many times as they are more: a key
// the export lists anew is its line, its values' lines and the blank line before it.
std::multiset<std::string> added_lines(const std::string &before, const std::string &after)
{
    std::multiset<std::string> had;
    std::istringstream old_lines(before), new_lines(after);
    for (std::string line; std::getline(old_lines, line);)
        had.insert(line);
    std::multiset<std::string> added;
    for (std::string line; std::getline(new_lines, line);) {
        auto found = had.find(line);
        if (found == had.end())
            added.insert(line);
        else
            had.erase(found);
    }
    return added;
}

class Installation : public ::testing::Test {
protected:
    Outcome install() { return run({KORVANA_INSTALL_TOOL, "--machine", root().string()}); }
    Outcome machine_tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root().string()});
        return run(std::move(arguments));
    }
    const fs::path &root() const { return machine.layout().root; }

    // Each installed file, with where this build has it and whether it is a program.
    static std::map<std::string, std::pair<fs::path, bool>> expected_files()
    {
        fs::path data = KORVANA_INSTALL_DATA;
        std::map<std::string, std::pair<fs::path, bool>> files{
            {"KorvanaStart.exe", {KORVANA_START_PROGRAM, true}},
            {"Korvdrv.sys", {KORVANA_DRIVER, false}},
            {"Resource/MountedKVFile.ico", {data / "Resource/MountedKVFile.ico", false}},
            {"Help/English/index.html", {data / "Help/English/index.html", false}},
            {"Help/English/usersguide.htm", {data / "Help/English/usersguide.htm", false}},
        };
        if (!std::string_view(KORVANA_PROGRAM).empty()) {
            files["Korvana.exe"] = {KORVANA_PROGRAM, true};
            files["Nihres.dll"] = {KORVANA_LANGUAGE_LIBRARY, false};
            files["MFC71.dll"] = {fs::path(KORVANA_RUNTIME_FOLDER) / "MFC71.dll", false};
            files["msvcr71.dll"] = {fs::path(KORVANA_RUNTIME_FOLDER) / "msvcr71.dll", false};
        }
        return files;
    }

    void expect_exactly_the_files()
    {
        std::map<std::string, fs::perms> laid = files_below(machine.c_drive());
        std::map<std::string, fs::perms> wanted;
        for (const auto &[name, source] : expected_files())
            wanted[(program_folder / name).string()] = source.second ? fs::perms::owner_all
                                                                      : fs::perms::owner_read | fs::perms::owner_write;
        EXPECT_EQ(laid, wanted);
        for (const auto &[name, source] : expected_files())
            EXPECT_EQ(contents_of(machine.c_drive() / program_folder / name), contents_of(source.first)) << name;
    }

    host::testing::TemporaryMachine machine;
};

const std::multiset<std::string> korvana_key{"", "[HKEY_CURRENT_USER\\Software\\Korvana]",
                                           "\"InstallPath\"=\"C:\\\\Program Files\\\\Korvana\\\\Korvana.exe\""};

TEST_F(Installation, LaysExactlyItsFilesAndKeyOnAMachineAtRest)
{
    std::string user_before = machine_tool({"reg", "export", "HKCU"}).output;
    std::string machine_before = machine_tool({"reg", "export", "HKLM"}).output;

    Outcome installed = install();
    ASSERT_EQ(installed.status, 0) << installed.output;
    expect_exactly_the_files();
    EXPECT_EQ(added_lines(user_before, machine_tool({"reg", "export", "HKCU"}).output), korvana_key);
    EXPECT_EQ(machine_tool({"reg", "export", "HKLM"}).output, machine_before);

    // Installing again over it changes nothing.
    ASSERT_EQ(install().status, 0);
    expect_exactly_the_files();
    EXPECT_EQ(added_lines(user_before, machine_tool({"reg", "export", "HKCU"}).output), korvana_key);
}

TEST_F(Installation, ARunningMachineHasTheKeyAtOnce)
{
    ASSERT_EQ(machine_tool({"boot"}).status, 0);
    std::string before = machine_tool({"reg", "export", "HKCU"}).output;
    ASSERT_EQ(install().status, 0);
    EXPECT_EQ(added_lines(before, machine_tool({"reg", "export", "HKCU"}).output), korvana_key);
    ASSERT_EQ(machine_tool({"shutdown"}).status, 0);
    // What the host wrote is in the hive files too.
    EXPECT_EQ(added_lines(before, machine_tool({"reg", "export", "HKCU"}).output), korvana_key);
    expect_exactly_the_files();
}

TEST_F(Installation, TheContainerIconHoldsA32And16PixelImage)
{
    ASSERT_EQ(install().status, 0);
    fs::path icon = machine.c_drive() / program_folder / "Resource/MountedKVFile.ico";
    Outcome identified = run({"/usr/bin/identify", "-format", "%m %wx%h\n", icon.string()});
    ASSERT_EQ(identified.status, 0);
    EXPECT_EQ(identified.output, "ICO 32x32\nICO 16x16\n");
}

// Every link of the help pages leads to an installed page, and to a place on it that is there;
// Korvana opens index.html and usersguide.htm#9.Otheroptions itself.
TEST_F(Installation, EveryLinkOfTheHelpPagesLeadsToAnInstalledPlace)
{
    ASSERT_EQ(install().status, 0);
    fs::path help = machine.c_drive() / program_folder / "Help/English";
    std::vector<std::pair<std::string, std::string>> links{{"index.html", ""}, {"usersguide.htm", "9.Otheroptions"}};
    for (const char *page : {"index.html", "usersguide.htm"}) {
        std::string text = contents_of(help / page);
        std::regex href("href=\"([^\"#]*)#?([^\"]*)\"");
        for (std::sregex_iterator at(text.begin(), text.end(), href), end; at != end; ++at)
            links.emplace_back((*at)[1].str().empty() ? page : (*at)[1].str(), (*at)[2].str());
    }
    for (const auto &[page, place] : links) {
        ASSERT_TRUE(fs::is_regular_file(help / page)) << page;
        if (!place.empty()) {
            EXPECT_NE(contents_of(help / page).find("id=\"" + place + "\""), std::string::npos) << page << "#" << place;
        }
    }
}

TEST_F(Installation, NoMachineNoInstallation)
{
    fs::path nowhere = root() / "nowhere";
    Subprocess process({KORVANA_INSTALL_TOOL, "--machine", nowhere.string()}, Subprocess::Errors::with_output);
    std::string output = process.read_all();
    EXPECT_EQ(process.wait(), 1);
    EXPECT_NE(output.find("no machine at " + nowhere.string()), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(nowhere));
}

} // namespace
