// The machine's own programs as processes of a running machine: regsvr32 registering the test
// handler, and explorer.exe's folder window whose context menu `machine ui` opens and picks from,
// the handler carrying out the pick in the explorer's process.
#include "HandlerIds.h"
#include "MachineToolRuns.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using host::testing::Subprocess;

constexpr const char *regsvr32 = "C:\\WINDOWS\\system32\\regsvr32.exe";
constexpr const char *handler = "C:\\WINDOWS\\system32\\" HANDLER_FILE_NAME;
constexpr const char *class_key = "HKLM\\Software\\Classes\\CLSID\\" HANDLER_CLSID_TEXT;

class ExplorerOnMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "korvana-explorer-XXXXXX").string();
        parent = ::mkdtemp(pattern.data());
        root = parent / "machine";
        ASSERT_EQ(run({KORVANA_MACHINE_TOOL, "create", root.string()}).status, 0);
        ASSERT_EQ(tool({"boot"}).status, 0);
        install(KORVANA_EXPLORER, "WINDOWS/explorer.exe");
        install(KORVANA_REGSVR32, "WINDOWS/system32/regsvr32.exe");
        install(KORVANA_TEST_HANDLER, "WINDOWS/system32/" HANDLER_FILE_NAME);
        fs::create_directories(root / "C" / "Files");
        std::ofstream(root / "C" / "Files" / "report.txt") << "report";
    }

    void TearDown() override
    {
        explorer.reset();
        tool({"shutdown"});
        std::error_code ignored;
        fs::remove_all(parent, ignored);
    }

    void install(const char *built, const std::string &where)
    {
        fs::copy_file(built, root / "C" / where);
        fs::permissions(root / "C" / where, fs::perms::owner_all);
    }

    using Outcome = host::testing::ToolOutcome;
    static Outcome run(std::vector<std::string> arguments) { return host::testing::run_program(std::move(arguments)); }
    Outcome tool(std::vector<std::string> arguments) const { return runs().tool(std::move(arguments)); }
    Outcome ui(std::vector<std::string> arguments) const { return runs().ui(std::move(arguments)); }
    host::testing::MachineToolRuns runs() const { return {KORVANA_MACHINE_TOOL, root}; }
    std::string start_explorer()
    {
        explorer = std::make_unique<Subprocess>(std::vector<std::string>{
            KORVANA_MACHINE_TOOL, "--machine", root.string(), "run", "C:\\WINDOWS\\explorer.exe", "C:\\Files"});
        std::string ready = explorer->read_line();
        EXPECT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        return ready.size() >= 22 ? ready.substr(6, 16) : std::string{};
    }

    fs::path parent;
    fs::path root;
    std::unique_ptr<Subprocess> explorer;
};

TEST_F(ExplorerOnMachine, Regsvr32WritesTheKeysAndRemovesThemAgain)
{
    auto registered = tool({"run", regsvr32, "/s", handler});
    ASSERT_EQ(registered.status, 0) << registered.output;
    auto listed = tool({"reg", "export", class_key});
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("\\InProcServer32]\n@=\"C:\\\\WINDOWS\\\\system32\\\\" HANDLER_FILE_NAME "\"\n"
                                 "\"ThreadingModel\"=\"Apartment\"\n"),
              std::string::npos)
        << listed.output;
    auto approved = tool({"reg", "export", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions"});
    EXPECT_NE(approved.output.find("\"" HANDLER_CLSID_TEXT "\"=\"" HANDLER_NAME "\""), std::string::npos)
        << approved.output;

    auto removed = tool({"run", regsvr32, "/u", "/s", handler});
    EXPECT_EQ(removed.status, 0) << removed.output;
    EXPECT_EQ(tool({"reg", "export", class_key}).status, 1) << "the class key is gone";
    auto again = tool({"run", regsvr32, "/u", "/s", handler});
    EXPECT_EQ(again.status, 5) << "the server's own failure: nothing was there to remove";
    EXPECT_NE(again.output.find("DllUnregisterServer in " + std::string(handler) + " failed: return code 0x80040201."),
              std::string::npos)
        << again.output;
}

TEST_F(ExplorerOnMachine, MachineUiOpensTheContextMenuAndPicksTheHandlersItem)
{
    ASSERT_EQ(tool({"run", regsvr32, "/s", handler}).status, 0);
    std::string window = start_explorer();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(ui({"popup", window, HANDLER_ITEM_TEXT}).status, 1) << "no menu is open yet";

    auto clicked = ui({"rclick", window, "1", "report.txt"});
    ASSERT_EQ(clicked.status, 0) << clicked.output;
    auto picked = ui({"popup", window, HANDLER_ITEM_TEXT});
    ASSERT_EQ(picked.status, 0) << picked.output;
    auto record = tool({"reg", "export", "HKCU\\" HANDLER_RECORD_KEY});
    EXPECT_NE(record.output.find("\"" HANDLER_RECORD_VALUE "\"=\"C:\\\\Files\\\\report.txt\"\n"), std::string::npos)
        << record.output;

    EXPECT_EQ(ui({"rclick", window, "1", "missing.txt"}).status, 1);
}

} // namespace
