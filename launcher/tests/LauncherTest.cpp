// KorvanaStart on machines of several Windows versions: on 6.x it starts the program InstallPath
// names with "/winstart" alone; elsewhere, and without a path, it starts nothing; it always ends
// with 0.
#include "MachineSession.h"

#include <gtest/gtest.h>

namespace {

using host::registry_root::current_user;
using host::testing::MachineSession;
using Start = std::vector<std::string>;

constexpr const char *launcher_module = "C:\\Program Files\\Korvana\\KorvanaStart.exe";
constexpr const char *korvana_module = "C:\\Program Files\\Korvana\\Korvana.exe";
constexpr const char *run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

host::MachineConfig windows(std::uint32_t major, std::uint32_t minor)
{
    host::MachineConfig config;
    config.major_version = major;
    config.minor_version = minor;
    return config;
}

// A machine with the launcher in Korvana's folder and the recording probe standing in for Korvana.
class LauncherMachine {
public:
    explicit LauncherMachine(host::MachineConfig config) : session(std::move(config))
    {
        session.install("Program Files/Korvana/KorvanaStart.exe", KORVANA_START_PROGRAM);
        session.install("Program Files/Korvana/Korvana.exe", KORVANA_RECORDING_PROBE);
    }
    // What Korvana writes: its own full path, without a terminating NUL.
    void write_install_path(const std::string &path) { session.set_string(current_user, "Software\\Korvana", "InstallPath", path); }
    MachineSession::Outcome start_launcher() { return session.tool({"run", launcher_module}); }

    MachineSession session;
};

const Start korvana_with_winstart{korvana_module, std::string("\"") + korvana_module + "\" /winstart", "/winstart"};

TEST(KorvanaStart, StartsKorvanaWithWinstartOnWindows6Only)
{
    struct Case {
        std::uint32_t major, minor;
        bool started;
    } cases[] = {{6, 0, true}, {6, 1, true}, {5, 1, false}, {5, 2, false}, {7, 0, false}, {10, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        LauncherMachine machine(windows(c.major, c.minor));
        machine.write_install_path(korvana_module);
        auto run = machine.start_launcher();
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        std::vector<Start> expected;
        if (c.started)
            expected.push_back(korvana_with_winstart);
        EXPECT_EQ(machine.session.starts(), expected);
    }
}

TEST(KorvanaStart, WithoutAPathToStartItEndsQuietlyWithZero)
{
    struct Case {
        const char *what;
        bool key;
        std::string path;
    } cases[] = {
        {"no Software\\Korvana key", false, ""},
        {"no InstallPath in the key", true, ""},
        {"InstallPath names no file", true, "C:\\Program Files\\Gone\\Korvana.exe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LauncherMachine machine(windows(6, 0));
        if (c.key)
            machine.session.set_string(current_user, "Software\\Korvana", "LangId", std::string("0") + '\0');
        if (!c.path.empty())
            machine.write_install_path(c.path);
        auto run = machine.start_launcher();
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(machine.session.starts().empty());
    }
}

// Korvana's folder may make its path as long as a Windows path gets: 259 characters, which with
// the terminator the launcher adds fill 260 bytes; a longer value is not read at all.
TEST(KorvanaStart, TheLongestPathStartsWholeAndALongerOneNothing)
{
    std::string folder = "Program Files/Korvana";
    std::string module = "C:\\Program Files\\Korvana";
    while (module.size() + 1 + 100 + 12 < 259) {
        folder += "/" + std::string(100, 'k');
        module += "\\" + std::string(100, 'k');
    }
    std::string last(259 - module.size() - 1 - 12, 'd');
    folder += "/" + last;
    module += "\\" + last + "\\Korvana.exe";
    ASSERT_EQ(module.size(), 259u);

    LauncherMachine machine(windows(6, 0));
    machine.session.install(folder + "/Korvana.exe", KORVANA_RECORDING_PROBE);
    machine.write_install_path(module);
    EXPECT_EQ(machine.start_launcher().status, 0);
    EXPECT_EQ(machine.session.starts(), (std::vector<Start>{{module, "\"" + module + "\" /winstart", "/winstart"}}));

    LauncherMachine longer(windows(6, 0));
    longer.write_install_path(module + "x");
    EXPECT_EQ(longer.start_launcher().status, 0);
    EXPECT_TRUE(longer.session.starts().empty());
}

// The whole road at log-on on Windows 6: the Run value Korvana writes there names the launcher,
// and the launcher starts Korvana with "/winstart".
TEST(KorvanaStart, LogonRunsTheLauncherWhichStartsKorvana)
{
    LauncherMachine machine(windows(6, 0));
    machine.write_install_path(korvana_module);
    machine.session.set_string(current_user, run_key, "Korvana", launcher_module);
    auto logon = machine.session.tool({"logon"});
    EXPECT_EQ(logon.status, 0) << logon.output;
    EXPECT_EQ(machine.session.starts(), std::vector<Start>{korvana_with_winstart});
}

} // namespace
