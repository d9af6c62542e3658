// A running machine in a temporary folder with explorer.exe and regsvr32.exe installed and a
// file C:\Files\report.txt, driven by the `machine` tool; the test installs its own server.
// KORVANA_MACHINE_TOOL, KORVANA_EXPLORER and KORVANA_REGSVR32 name the built programs.
#pragma once

#include "MachineToolRuns.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

// Each test gets a machine of its own. The helpers all address it through root, so none of them
// may run before SetUp has set that path.
class ExplorerMachine : public ::testing::Test {
protected:
    static constexpr const char *regsvr32 = "C:\\WINDOWS\\system32\\regsvr32.exe";

    void SetUp() override
    {
        namespace fs = std::filesystem;
        // mkdtemp overwrites the six X's in place with a unique suffix, which is why the pattern
        // is a mutable string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "korvana-explorer-XXXXXX").string();
        parent = ::mkdtemp(pattern.data());
        root = parent / "machine";
        // ASSERT returns from SetUp at once, so nothing is installed onto a machine that was not
        // created or did not boot.
        ASSERT_EQ(run({KORVANA_MACHINE_TOOL, "create", root.string()}).status, 0);
        ASSERT_EQ(tool({"boot"}).status, 0);
        install(KORVANA_EXPLORER, "WINDOWS/explorer.exe");
        install(KORVANA_REGSVR32, "WINDOWS/system32/regsvr32.exe");
        fs::create_directories(root / "C" / "Files");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // explorer lists the folder.
        std::ofstream(root / "C" / "Files" / "report.txt") << "report";
    }

    void TearDown() override
    {
        // Explorer runs on the machine, so its process object is released before the machine is
        // shut down.
        explorer.reset();
        tool({"shutdown"});
        std::error_code ignored;
        // With the error code overload a failed deletion does not throw out of TearDown.
        std::filesystem::remove_all(parent, ignored);
    }

    void install(const char *built, const std::string &where)
    {
        std::filesystem::copy_file(built, root / "C" / where);
        // This replaces the copied mode with read, write and execute for the owner, so the program
        // can be started whatever mode the built file had.
        std::filesystem::permissions(root / "C" / where, std::filesystem::perms::owner_all);
    }

    using Outcome = host::testing::ToolOutcome;
    static Outcome run(std::vector<std::string> arguments) { return host::testing::run_program(std::move(arguments)); }
    Outcome tool(std::vector<std::string> arguments) const { return runs().tool(std::move(arguments)); }
    Outcome ui(std::vector<std::string> arguments) const { return runs().ui(std::move(arguments)); }
    host::testing::MachineToolRuns runs() const { return {KORVANA_MACHINE_TOOL, root}; }

    // explorer.exe on C:\Files; the handle of its folder window.
    std::string start_explorer()
    {
        explorer = std::make_unique<host::testing::Subprocess>(std::vector<std::string>{
            KORVANA_MACHINE_TOOL, "--machine", root.string(), "run", "C:\\WINDOWS\\explorer.exe", "C:\\Files"});
        std::string ready = explorer->read_line();
        EXPECT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        // "ready " takes 6 characters and the handle 16, so a full line has at least 22. A shorter
        // one gives an empty string, which the caller must check before using it as a window.
        return ready.size() >= 22 ? ready.substr(6, 16) : std::string{};
    }

    std::filesystem::path parent;
    std::filesystem::path root;
    std::unique_ptr<host::testing::Subprocess> explorer;
};
