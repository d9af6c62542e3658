// Korvana.exe starting on a machine: the first run's registry, the main window and its tray
// icon, the switches, the hand-over to a running instance and the uninstaller's clean-up.
#include "KorvanaOnMachine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace app::testing {
namespace {

// The names of the values of one key of a REGEDIT4 listing, in the order listed.
std::vector<std::string> value_names(const std::string &listing, const std::string &key)
{
    std::vector<std::string> names;
    std::istringstream lines(listing);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + key + "]";
            continue;
        }
        if (inside && line.size() > 1 && line[0] == '"')
            names.push_back(line.substr(1, line.find('"', 1) - 1));
    }
    return names;
}

bool listed(const std::string &listing, const std::string &line)
{
    return listing.find(line + "\n") != std::string::npos;
}

// Width and height from a PNG file's header.
std::pair<int, int> png_size(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {word(16), word(20)};
}

TEST_F(KorvanaOnMachine, FirstStartWritesItsStateAndDefaultsAndShowsTheMainWindowWithItsTrayIcon)
{
    install();
    start_first_time();
    std::string user = registry("HKCU");
    EXPECT_EQ(value_names(user, "HKEY_CURRENT_USER\\Software\\Korvana\\Option"),
              (std::vector<std::string>{"RemoveableMedia", "AutoTimer", "AutoUnount2", "AutoMount", "ShowTrayIcon",
                                        "CustomDriveLabel", "SetPsw", "AutoUnount1", "AutoSave", "KVFileIcon"}))
        << user;
    for (const char *line : {"\"RemoveableMedia\"=dword:00000000", "\"AutoTimer\"=dword:00000000",
                             "\"AutoUnount2\"=dword:00000000", "\"AutoMount\"=dword:00000001",
                             "\"ShowTrayIcon\"=dword:00000001", "\"KVFileIcon\"=dword:00000001",
                             "\"KVRuning\"=dword:00000001", "\"PasswdCheck\"=dword:00000000",
                             "\"showStatus\"=dword:00000001",
                             "\"RuningPath\"=\"C:\\\\Program Files\\\\Korvana\\\\Korvana.exe\"",
                             "\"InstallPath\"=\"C:\\\\Program Files\\\\Korvana\\\\Korvana.exe\"",
                             // A folder with blanks in its name still starts at log-on.
                             "\"Korvana\"=\"\\\"C:\\\\Program Files\\\\Korvana\\\\Korvana.exe\\\" /winstart\""})
        EXPECT_TRUE(listed(user, line)) << line << "\n" << user;
    EXPECT_TRUE(listed(user, "[HKEY_CURRENT_USER\\Software\\Korvana\\VolumeCreateFile]")) << user;

    std::string classes = registry("HKCR");
    EXPECT_TRUE(listed(classes, "[HKEY_CLASSES_ROOT\\.qvd]\n@=\"KvrDt\"")) << classes;
    EXPECT_TRUE(listed(classes, "[HKEY_CLASSES_ROOT\\KvrDt]\n@=\"Kiveled File\"")) << classes;
    EXPECT_TRUE(listed(classes, "@=\"C:\\\\Program Files\\\\Korvana\\\\Resource\\\\MountedKVFile.ico\"")) << classes;

    EXPECT_NE(ui({"tray"}).output.find("id 146 process"), std::string::npos);
    EXPECT_NE(ui({"tray"}).output.find("tip \"Korvana Running\""), std::string::npos);

    // What a person sees, kept beside the build for looking at.
    fs::path picture = fs::path(KORVANA_PICTURES) / "KorvanaMainWindow.png";
    fs::create_directories(picture.parent_path());
    ASSERT_EQ(ui({"snapshot", "Korvana", picture.string()}).status, 0);
    auto [width, height] = png_size(picture);
    // The picture is the window less its frame: 840 x 550 on the screen.
    EXPECT_GT(width, 800);
    EXPECT_LE(width, 840);
    EXPECT_GT(height, 500);
    EXPECT_LE(height, 550);
}

TEST_F(KorvanaOnMachine, OnNt6TheRunValueStartsTheLauncher)
{
    set_windows_major(6);
    install();
    start_first_time();
    std::string user = registry("HKCU");
    EXPECT_TRUE(listed(user, "\"Korvana\"=\"C:\\\\Program Files\\\\Korvana\\\\KorvanaStart.exe\"")) << user;
}

TEST_F(KorvanaOnMachine, SwitchesThatAreNotExactlyTheirsStartTheProgramNormally)
{
    install();
    for (const char *argument : {"/Uninstall ", "/VDBM829", "/uninstall"}) {
        start({argument});
        EXPECT_FALSE(wait_for_window("Korvana Password").empty()) << argument << "\n" << windows();
        programs.back()->kill_now();
        programs.back()->wait();
        EXPECT_TRUE(window_of_class_goes_away("#32770")) << argument;
    }
    // None of them removed anything.
    EXPECT_TRUE(listed(registry("HKCU"), "[HKEY_CURRENT_USER\\Software\\Korvana]"));
}

TEST_F(KorvanaOnMachine, WithoutItsKeyTheProgramRefusesToStart)
{
    ASSERT_EQ(tool({"boot"}).status, 0);
    folder = root / "C" / "Program Files" / "Korvana";
    fs::create_directories(folder);
    fs::copy_file(KORVANA_PROGRAM, folder / "Korvana.exe");
    fs::copy_file(KORVDRV_IMAGE, folder / "Korvdrv.sys");
    start();
    std::string box = wait_for_window("Korvana");
    ASSERT_FALSE(box.empty()) << windows();
    EXPECT_NE(ui({"controls", box}).output.find("You must have an administrator right to use this application."),
              std::string::npos);
    ui({"click", box, "1"});
    EXPECT_EQ(programs.back()->wait(), 0);
    EXPECT_FALSE(listed(registry("HKCU"), "[HKEY_CURRENT_USER\\Software\\Korvana]"));
}

TEST_F(KorvanaOnMachine, ASecondStartHandsOverToTheRunningWindowAndEnds)
{
    install();
    start_first_time();
    EXPECT_EQ(run_to_end({}), 0);
    // No password was asked: the running window was shown.
    EXPECT_EQ(windows().find("Korvana Password"), std::string::npos);
    EXPECT_FALSE(wait_for_main_window().empty());
    // The second start's own exit writes KVRuning 0 while the first runs on: the value says only
    // that some Korvana ran.
    EXPECT_TRUE(listed(registry("HKCU"), "\"KVRuning\"=dword:00000000"));
}

TEST_F(KorvanaOnMachine, UninstallSwitchClosesTheRunningInstanceAndRemovesExactlyItsKeysAndFiles)
{
    install();
    start_first_time();
    fs::path system = root / "C" / "WINDOWS" / "system32";
    ASSERT_TRUE(fs::exists(system / "QV.bin"));
    std::ofstream(system / "Other.bin") << "kept";

    EXPECT_EQ(run_to_end({"/vdbm829"}), 0);
    // The instance had ended before anything was removed: its exit writes nothing back.
    EXPECT_EQ(programs.front()->wait(), 0);
    EXPECT_TRUE(window_of_class_goes_away("KorvanaMainFrame", 1));

    std::string user = registry("HKCU");
    EXPECT_EQ(user.find("[HKEY_CURRENT_USER\\Software\\Korvana"), std::string::npos) << user;
    EXPECT_EQ(user.find("\"Korvana\"="), std::string::npos) << user;
    EXPECT_TRUE(listed(user, "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]")) << user;
    for (const char *file : {"VolStore.bin", "QV.bin", "QVreg.bin", "QVDrv.Log"})
        EXPECT_FALSE(fs::exists(system / file)) << file;
    EXPECT_TRUE(fs::exists(system / "Other.bin"));
    // The container type and the framework's profile stay.
    EXPECT_NE(registry("HKCR").find("[HKEY_CLASSES_ROOT\\.qvd]"), std::string::npos);
    EXPECT_NE(user.find("Local AppWizard-Generated Applications"), std::string::npos);
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

class RemovableContainer : public KorvanaOnMachine {
protected:
    static constexpr const char *volume_password = "volpass1";

    // A prepared stick's container beside the program, as the creation writes one.
    void make_container()
    {
        std::string command = std::string(MAKE_VOLUME_PROGRAM) + " '" + (folder / "dyndtc.qvd").string() + "' 1 '" +
                              volume_password + "' 64";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string drives() { return tool({"drives"}).output; }
    // The first start, then "/loadremovable" mounting the prepared container at E:.
    void run_with_container_mounted()
    {
        install();
        make_container();
        start_first_time();
        start({"/loadremovable", "dyndtc.qvd"});
        answer_password_prompt(volume_password);
        EXPECT_EQ(programs.back()->wait(), 0);
        ASSERT_NE(drives().find("E:"), std::string::npos) << drives();
    }
    // Whether E: is gone, waiting up to 10 s for the program to unmount it.
    bool container_unmounted()
    {
        for (int tries = 0; tries < 100 && drives().find("E:") != std::string::npos; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return drives().find("E:") == std::string::npos;
    }
};

TEST_F(RemovableContainer, LoadMountsTheContainerBesideTheProgramAndUnloadUnmountsIt)
{
    install();
    make_container();
    start({"/loadremovable", "dyndtc.qvd"});
    answer_password_prompt(volume_password);
    EXPECT_EQ(programs.back()->wait(), 0);
    std::string mounted = drives();
    EXPECT_NE(mounted.find("E:"), std::string::npos) << mounted;

    EXPECT_EQ(run_to_end({"/unloadremovable"}), 0);
    std::string after = drives();
    EXPECT_EQ(after.find("E:"), std::string::npos) << after;
    // Neither switch reached the first instance's writes; only the exit's own ones were made.
    std::string user = registry("HKCU");
    EXPECT_EQ(user.find("InstallPath"), std::string::npos) << user;
    EXPECT_EQ(user.find("Option"), std::string::npos) << user;
    EXPECT_TRUE(listed(user, "\"KVRuning\"=dword:00000000")) << user;
}

TEST_F(RemovableContainer, ThreeWrongPasswordsEachSayTheyAreWrongAndHideTheContainer)
{
    install();
    make_container();
    start({"/loadremovable", "dyndtc.qvd"});
    for (int attempt = 0; attempt < 3; ++attempt) {
        answer_password_prompt("wrong-one");
        EXPECT_NE(answer_box().find("The password you entered is not valid."), std::string::npos) << attempt;
    }
    EXPECT_EQ(programs.back()->wait(), 0);
    EXPECT_EQ(drives().find("E:"), std::string::npos);
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// The first-run default AutoUnount1 1 unmounts everything when the user logs off.
TEST_F(RemovableContainer, LogOffUnmountsWhatTheRunningInstanceSees)
{
    ASSERT_NO_FATAL_FAILURE(run_with_container_mounted());

    tool({"logoff"});
    std::string after = drives();
    EXPECT_EQ(after.find("E:"), std::string::npos) << after;
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// The first instance runs hidden, as the log-on's "/winstart" starts it, behind its application
// password: a second start asks for it, and only the right one brings the window back.
TEST_F(KorvanaOnMachine, ASecondStartToAHiddenInstanceRestoresItOnlyForTheApplicationPassword)
{
    install();
    start_first_time();
    programs.clear();
    start({"/winstart"});
    ASSERT_TRUE(wait_for_hidden_main_window()) << windows();

    start({});
    for (int attempt = 0; attempt < 3; ++attempt) {
        answer_password_prompt("wrong-one");
        EXPECT_NE(answer_box().find("The password you entered is not valid."), std::string::npos) << attempt;
    }
    EXPECT_EQ(programs.back()->wait(), 0);
    EXPECT_TRUE(wait_for_hidden_main_window()) << windows();

    start({});
    answer_password_prompt(app_password);
    EXPECT_EQ(programs.back()->wait(), 0);
    EXPECT_FALSE(wait_for_main_window().empty()) << windows();
    EXPECT_TRUE(listed(registry("HKCU"), "\"PasswdCheck\"=dword:00000000"));
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// The tray menu as a person works it: a right click on the program's icon, then an item of the
// menu it opens on the main window.
class TrayMenu : public RemovableContainer {
protected:
    void pick_from_tray_menu(const std::string &item)
    {
        std::string frame = main_window_shown_or_hidden();
        ASSERT_FALSE(frame.empty()) << windows();
        std::string icons = ui({"tray"}).output;
        std::size_t at = icons.find(" id ");
        ASSERT_NE(at, std::string::npos) << icons;
        std::string id = icons.substr(at + 4, icons.find(' ', at + 4) - at - 4);
        ASSERT_EQ(ui({"tray", "rclick", id}).status, 0);
        Outcome picked{1, ""};
        for (int tries = 0; tries < 50 && picked.status != 0; ++tries) {
            picked = ui({"popup", frame, item});
            if (picked.status != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(picked.status, 0) << picked.output;
    }
    std::string main_window_shown_or_hidden()
    {
        std::istringstream lines(windows());
        for (std::string line; std::getline(lines, line);)
            if (line.find("class KorvanaMainFrame ") != std::string::npos)
                return line.substr(0, 16);
        return "";
    }
};

TEST_F(TrayMenu, UnmountAllThenExitAfterThePassword)
{
    ASSERT_NO_FATAL_FAILURE(run_with_container_mounted());

    pick_from_tray_menu("Unmount All");
    EXPECT_TRUE(container_unmounted()) << drives();

    pick_from_tray_menu("Exit");
    answer_password_prompt(app_password);
    EXPECT_EQ(programs.front()->wait(), 0);
    EXPECT_TRUE(window_of_class_goes_away("KorvanaMainFrame"));
}

TEST_F(TrayMenu, OpenBringsTheHiddenWindowBackAfterThePassword)
{
    install();
    start_first_time();
    programs.clear();
    start({"/winstart"});
    ASSERT_TRUE(wait_for_hidden_main_window()) << windows();

    pick_from_tray_menu("Open Korvana");
    answer_password_prompt(app_password);
    EXPECT_FALSE(wait_for_main_window().empty()) << windows();
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// The main window closed as a person closes it: Alt+F4 hides it to the tray. With the first
// run's AutoUnount2 0 the mounted container stays; with 1 the close unmounts it first.
TEST_F(TrayMenu, AltF4HidesToTheTrayAndUnmountsOnlyWithUnmountOnClose)
{
    ASSERT_NO_FATAL_FAILURE(run_with_container_mounted());

    ASSERT_EQ(ui({"key", wait_for_main_window(), "Alt+F4"}).status, 0);
    EXPECT_TRUE(wait_for_hidden_main_window()) << windows();
    EXPECT_NE(drives().find("E:"), std::string::npos) << "closed without AutoUnount2, yet unmounted";

    ASSERT_EQ(run({KORVANA_SET_VALUE, root.string(), "Software\\Korvana\\Option", "AutoUnount2", "1"}).status, 0);
    pick_from_tray_menu("Open Korvana");
    answer_password_prompt(app_password);
    std::string frame = wait_for_main_window();
    ASSERT_FALSE(frame.empty()) << windows();
    ASSERT_EQ(ui({"key", frame, "Alt+F4"}).status, 0);
    EXPECT_TRUE(wait_for_hidden_main_window()) << windows();
    EXPECT_TRUE(container_unmounted()) << drives();
    EXPECT_EQ(windows().find("#32770"), std::string::npos) << "the close asked something: " << windows();
}

// A window of another program titled "Korvana", on top of the program's own: neither a second
// start nor "/vdbm829" shows it or posts to it.
TEST_F(KorvanaOnMachine, ASecondStartAndTheUninstallerReachOnlyTheProgramsOwnWindow)
{
    install();
    start_first_time();
    Subprocess decoy({KORVANA_WINDOW_PROBE, root.string(), "Korvana", "1"});
    ASSERT_EQ(decoy.read_line().rfind("ready ", 0), 0u);

    EXPECT_EQ(run_to_end({}), 0);
    EXPECT_FALSE(wait_for_main_window().empty()) << windows();
    EXPECT_EQ(run_to_end({"/vdbm829"}), 0);
    EXPECT_TRUE(window_of_class_goes_away("KorvanaMainFrame")) << "the running instance was not told to quit";

    decoy.kill_now();
    std::string heard = decoy.read_all();
    EXPECT_EQ(heard.find("posted"), std::string::npos) << heard;
    EXPECT_EQ(heard.find("shown"), std::string::npos) << heard;
}

// A second start killed while its password prompt was open leaves PasswdCheck at 1; the next
// first instance clears it, so a later second start still asks and restores the window.
TEST_F(KorvanaOnMachine, APasswdCheckLeftByAKilledPromptIsClearedByTheNextFirstStart)
{
    install();
    start_first_time();
    programs.clear();
    ASSERT_EQ(run({KORVANA_SET_VALUE, root.string(), "Software\\Korvana", "PasswdCheck", "1"}).status, 0);
    start({"/winstart"});
    ASSERT_TRUE(wait_for_hidden_main_window()) << windows();
    EXPECT_TRUE(listed(registry("HKCU"), "\"PasswdCheck\"=dword:00000000"));

    start({});
    answer_password_prompt(app_password);
    EXPECT_FALSE(wait_for_main_window().empty()) << windows();
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// The saved volumes and the registered sticks as the engine keeps them in the system directory,
// written into the machine before the program starts, as an earlier session of the user left them.
class SavedStateOnMachine : public TrayMenu {
protected:
    fs::path system_file(const char *name) { return root / "C" / "WINDOWS" / "system32" / name; }

    // One VolStore.bin record: magic, in-use flag, value, label, path; no identity.
    void save_volume(const std::string &path)
    {
        std::string record(512, '\0');
        const unsigned char magic[4] = {0xAC, 0xF9, 0x66, 0x87};
        record.replace(0, 4, reinterpret_cast<const char *>(magic), 4);
        record[4] = 0x01;
        record.replace(76, path.size(), path);
        std::ofstream(system_file("VolStore.bin"), std::ios::binary) << record;
    }
    // One QVreg.bin record: the serial's bytes, least significant first, at 7, 23, 41 and 52 of
    // the filler, the name at 60.
    void register_stick(std::uint32_t serial, const std::string &name)
    {
        std::string record(118, '\x5A');
        const int places[4] = {7, 23, 41, 52};
        for (int part = 0; part < 4; ++part)
            record[static_cast<std::size_t>(places[part])] = static_cast<char>((serial >> (8 * part)) & 0xFF);
        record.replace(60, 58, std::string(58, '\0'));
        record.replace(60, name.size(), name);
        std::ofstream(system_file("QVreg.bin"), std::ios::binary) << record;
    }
    // The first start sets up the password and the options; the program then runs again hidden,
    // as the log-on starts it, over the state written in between.
    void restart_hidden_after(const std::function<void()> &write_state)
    {
        programs.clear();
        write_state();
        start({"/winstart"});
        ASSERT_TRUE(wait_for_hidden_main_window()) << windows();
    }
    // A FAT stick of 4 MiB whose volume serial is `serial`.
    std::string make_stick(const std::string &name, std::uint32_t serial)
    {
        fs::path image = parent / name;
        char id[9];
        std::snprintf(id, sizeof id, "%08X", serial);
        std::string command = "mkfs.fat -C -i ";
        command += id;
        command += " '" + image.string() + "' 4096 >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return image.string();
    }
    // The drive letter the listing shows for the image, "" when it has none or is gone.
    std::string letter_of(const std::string &image)
    {
        std::istringstream lines(drives());
        for (std::string line; std::getline(lines, line);)
            if (line.find(image) != std::string::npos && line.size() > 1 && line[1] == ':')
                return line.substr(0, 2);
        return "";
    }
    // Whether E: appears, waiting up to 20 s for the program to mount it.
    bool container_mounted()
    {
        for (int tries = 0; tries < 200 && drives().find("E:") == std::string::npos; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return drives().find("E:") != std::string::npos;
    }
};

TEST_F(SavedStateOnMachine, TrayMountAllMountsTheSavedVolumeAfterItsPassword)
{
    install();
    make_container();
    start_first_time();
    ASSERT_NO_FATAL_FAILURE(
        restart_hidden_after([&] { save_volume("C:\\Program Files\\Korvana\\dyndtc.qvd"); }));
    ASSERT_EQ(drives().find("E:"), std::string::npos) << "mounted before Mount All: " << drives();

    pick_from_tray_menu("Mount All "); // the item ends in a blank
    answer_password_prompt(volume_password);
    ASSERT_TRUE(container_mounted()) << drives() << windows();
    // A program on the machine reads the volume's plain content through the drive.
    Outcome read = run({KORVANA_READ_MOUNTED_SECTOR, root.string(), "E:"});
    EXPECT_EQ(read.output, "plain\n");
}

TEST_F(SavedStateOnMachine, PermitOnlyEjectsAnUnregisteredStickAndKeepsARegisteredOne)
{
    install();
    start_first_time();
    ASSERT_NO_FATAL_FAILURE(restart_hidden_after([&] {
        ASSERT_EQ(run({KORVANA_SET_VALUE, root.string(), "Software\\Korvana\\Option", "RemoveableMedia", "1"}).status, 0);
        register_stick(0x0BADF00D, "Kept");
    }));
    std::string kept = make_stick("kept.img", 0x0BADF00D);
    std::string stranger = make_stick("stranger.img", 0x1234ABCD);
    ASSERT_EQ(tool({"plug", kept, "--removable"}).status, 0);
    ASSERT_EQ(tool({"plug", stranger, "--removable"}).status, 0);
    ASSERT_FALSE(letter_of(stranger).empty()) << drives();

    // The poll pass comes 5 s after the arrival; the stick goes within 20 s.
    for (int tries = 0; tries < 200 && !letter_of(stranger).empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(letter_of(stranger), "") << drives();
    EXPECT_FALSE(letter_of(kept).empty()) << drives();
}

} // namespace
} // namespace app::testing
