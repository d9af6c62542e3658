// The machine's own programs as processes of a running machine: regsvr32 registering the test
// handler, and explorer.exe's folder window whose context menu `machine ui` opens and picks from,
// the handler carrying out the pick in the explorer's process.
#include "ExplorerMachine.h"
#include "HandlerIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Neighbouring literals join at compile time, so HANDLER_FILE_NAME has to be a string literal
// macro.
constexpr const char *handler = "C:\\WINDOWS\\system32\\" HANDLER_FILE_NAME;
constexpr const char *class_key = "HKLM\\Software\\Classes\\CLSID\\" HANDLER_CLSID_TEXT;

class ExplorerOnMachine : public ExplorerMachine {
protected:
    void SetUp() override
    {
        // The base comes first because install copies into the C folder of a machine that must
        // already exist.
        ExplorerMachine::SetUp();
        install(KORVANA_TEST_HANDLER, "WINDOWS/system32/" HANDLER_FILE_NAME);
    }
};

TEST_F(ExplorerOnMachine, Regsvr32WritesTheKeysAndRemovesThemAgain)
{
    auto registered = tool({"run", regsvr32, "/s", handler});
    ASSERT_EQ(registered.status, 0) << registered.output;
    auto listed = tool({"reg", "export", class_key});
    ASSERT_EQ(listed.status, 0) << listed.output;
    // The export doubles each backslash inside a quoted value and the C++ literal doubles it once
    // more, so one backslash of the path is written as four here.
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
    // The library file is still installed, so the second removal loads it and reaches its entry
    // point. Only the entry point's failure is left to report, and regsvr32 turns that into status
    // 5, not 3 or 4.
    auto again = tool({"run", regsvr32, "/u", "/s", handler});
    EXPECT_EQ(again.status, 5) << "the server's own failure: nothing was there to remove";
    EXPECT_NE(again.output.find("DllUnregisterServer in " + std::string(handler) + " failed: return code 0x80040201."),
              std::string::npos)
        << again.output;
}

TEST_F(ExplorerOnMachine, MachineUiOpensTheContextMenuAndPicksTheHandlersItem)
{
    // Registration comes before explorer starts, so the handler's keys are in the registry when
    // the menu is built.
    ASSERT_EQ(tool({"run", regsvr32, "/s", handler}).status, 0);
    std::string window = start_explorer();
    ASSERT_FALSE(window.empty());
    // The same command succeeds further down once a right-click has opened the menu, so this
    // status 1 comes from the missing menu and not from a wrong item text.
    EXPECT_EQ(ui({"popup", window, HANDLER_ITEM_TEXT}).status, 1) << "no menu is open yet";

    auto clicked = ui({"rclick", window, "1", "report.txt"});
    ASSERT_EQ(clicked.status, 0) << clicked.output;
    auto picked = ui({"popup", window, HANDLER_ITEM_TEXT});
    ASSERT_EQ(picked.status, 0) << picked.output;
    // The handler runs in the explorer's process, out of this test's reach, so its effect is read
    // back from the machine's registry.
    auto record = tool({"reg", "export", "HKCU\\" HANDLER_RECORD_KEY});
    EXPECT_NE(record.output.find("\"" HANDLER_RECORD_VALUE "\"=\"C:\\\\Files\\\\report.txt\"\n"), std::string::npos)
        << record.output;

    // A name that the list does not show must fail the click instead of landing on some other row.
    EXPECT_EQ(ui({"rclick", window, "1", "missing.txt"}).status, 1);
}

} // namespace
