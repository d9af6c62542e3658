/*
 * Runs the `ui tray` commands of the machine tool as separate processes against a live probe
 * program and checks both ends: the tool's exit status and output, and the lines the probe
 * reports. The fixture starts the probe afresh for each test and waits for its "ready" before any
 * command is sent. The probe's lines are read in order, so a test must consume them in the
 * sequence its commands cause.
 */
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::testing::Subprocess;

struct Outcome {
    int status;
    std::string output;
};

// A machine with a program whose window has a tray icon: `machine ui tray` lists it and acts on it.
class MachineWithTrayIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The id 7 and the tip "Korvana" given here are what the tests look for in the listing and
        // name in their actions.
        probe = std::make_unique<Subprocess>(
            std::vector<std::string>{KORVANA_TRAY_PROBE, machine.layout().root.string(), "7", "Korvana"});
        ASSERT_EQ(probe->read_line(), "ready");
    }

    Outcome tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", machine.layout().root.string()});
        Subprocess process(arguments, Subprocess::Errors::with_output);
        // Reading to the end comes before wait(): a child that fills the pipe would otherwise
        // block while its parent waits for it.
        std::string output = process.read_all();
        return {process.wait(), output};
    }

    host::testing::TemporaryMachine machine;
    // Declared after the machine, so it is destroyed first, while the machine it runs on still
    // exists.
    std::unique_ptr<Subprocess> probe;
};

TEST_F(MachineWithTrayIcon, TrayListsTheIconWithItsWindowProcessAndTip)
{
    Outcome listed = tool({"ui", "tray"});
    EXPECT_EQ(listed.status, 0);
    // An assertion, not an expectation: the substr and stoull calls below throw on output that is
    // too short.
    ASSERT_GT(listed.output.size(), 16u);
    // The listing opens with the window as 16 hexadecimal digits whose upper 32 bits are the
    // process id: for process 0x1234 they begin 00001234.
    EXPECT_EQ(std::stoull(listed.output.substr(0, 16), nullptr, 16) >> 32, static_cast<std::uint64_t>(probe->pid()))
        << "the window of the probe";
    EXPECT_EQ(listed.output.substr(16), " id 7 process " + std::to_string(probe->pid()) + " icon tip \"Korvana\"\n");
}

TEST_F(MachineWithTrayIcon, ClickDoubleClickAndRightClickReachTheIconsWindow)
{
    struct Case {
        const char *action;
        std::vector<UINT> heard;
    };
    // The right click comes last because it also makes the probe print a popup line, which is read
    // after the loop.
    for (const Case &c : {Case{"click", {WM_LBUTTONDOWN, WM_LBUTTONUP}},
                          Case{"dblclick", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
                          Case{"rclick", {WM_RBUTTONDOWN, WM_RBUTTONUP}}}) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(tool({"ui", "tray", c.action, "7"}).status, 0);
        for (UINT event : c.heard)
            EXPECT_EQ(probe->read_line(), "heard 7 " + std::to_string(event));
    }
    EXPECT_EQ(probe->read_line(), "popup 2") << "the right click's handler opened its menu";
    probe->write_line("pick 0");
    EXPECT_EQ(probe->read_line(), "command 101");
}

TEST_F(MachineWithTrayIcon, AnUnknownIconOrActionFails)
{
    Outcome unknown = tool({"ui", "tray", "click", "8"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("no tray icon 8"), std::string::npos) << unknown.output;
    // Status 2 marks a command that is itself malformed, an unknown action or a left-out id, while
    // a well-formed one naming an absent icon gives 1.
    EXPECT_EQ(tool({"ui", "tray", "poke", "7"}).status, 2);
    EXPECT_EQ(tool({"ui", "tray", "click"}).status, 2);
}

} // namespace
