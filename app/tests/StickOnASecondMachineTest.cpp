// The stick the wizard prepares carries the program to another machine: created here, unplugged,
// plugged into a second machine of ours, its autorun entry started from the stick's own program
// mounts the container with its password there.
#include "WizardFixture.h"

#include "Subprocess.h"

#include "app/DlgVolumeUninstall.h"
#include "engine/Globals.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace app::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char *password = "Stick2Secret";
// Room for this build's program beside the container.
constexpr std::uint64_t stick_kib = 320 * 1024;

// The second machine, reached as a person reaches it: through the machine tool.
class SecondMachine {
public:
    explicit SecondMachine(const fs::path &root) : root_(root)
    {
        host::testing::Subprocess create({KORVANA_MACHINE_TOOL, "create", root_.string()});
        create.read_all();
        EXPECT_EQ(create.wait(), 0);
    }
    ~SecondMachine() { tool({"shutdown"}); }

    struct Outcome {
        int status;
        std::string output;
    };
    std::vector<std::string> command(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root_.string()});
        return arguments;
    }
    Outcome tool(std::vector<std::string> arguments) const
    {
        host::testing::Subprocess process(command(std::move(arguments)), host::testing::Subprocess::Errors::with_output);
        std::string output = process.read_all();
        return {process.wait(), output};
    }

    // The program's installation there: what korvana-install lays.
    void install() const
    {
        host::testing::Subprocess installed({KORVANA_INSTALL_TOOL, "--machine", root_.string()});
        installed.read_all();
        EXPECT_EQ(installed.wait(), 0);
    }

    // The handle of the first visible window with the title, waiting up to 30 s for it.
    std::string wait_for_window(const std::string &title) const
    {
        for (int tries = 0; tries < 300; ++tries) {
            std::istringstream lines(tool({"ui", "windows"}).output);
            for (std::string line; std::getline(lines, line);)
                if (line.find("title \"" + title + "\" visible") != std::string::npos)
                    return line.substr(0, 16);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

private:
    fs::path root_;
};

class StickOnASecondMachine : public CreationWizard {
protected:
    // A whole-disk FAT32 stick big enough for the program; its drive root here.
    std::string plug_big_stick()
    {
        fs::path image = machine.layout().root / "disks/big-stick.img";
        fs::create_directories(image.parent_path());
        auto made = machine::testing::run(
            machine::testing::tool("mkfs.fat -C -F 32 -n STICK '" + image.string() + "' " + std::to_string(stick_kib)));
        EXPECT_EQ(made.exit_code, 0) << made.output;
        return plug_image(image);
    }

    // This machine's installation: the real program with its runtime libraries and driver.
    void install_real_program()
    {
        fs::copy_file(KORVANA_PROGRAM, machine.c_drive("Korvana/Korvana.exe"), fs::copy_options::overwrite_existing);
        for (const char *library : {"MFC71.dll", "msvcr71.dll"})
            fs::copy_file(fs::path(KORVANA_RUNTIME_FOLDER) / library, machine.c_drive(std::string("Korvana/") + library),
                          fs::copy_options::overwrite_existing);
    }
};

TEST_F(StickOnASecondMachine, TheStickOwnProgramMountsItsContainerThereWithThePassword)
{
    install_real_program();
    std::string stick = plug_big_stick();
    run_wizard([&] {
        walk_to_confirmation(stick, password);
        ASSERT_TRUE(press(ID_WIZFINISH));
        wait_until_closed();
    });
    std::vector<std::string> boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].rfind(text_of(IDS_VOLUME_CREATED), 0), 0u) << boxes[0];
    ASSERT_TRUE(client.LoadMountList());
    int drive = client.FindVolumeDrive((stick + "dyndtc.qvd").c_str());
    ASSERT_GE(drive, 0) << "the new volume is mounted here";
    std::string mounted = {static_cast<char>('A' + drive), ':', '\\'};
    ASSERT_TRUE(client.Unmount(mounted.c_str(), 1, NULL));
    // Unmounted, the container opens too. All eight of the program's files are there, the programs and libraries this build's own.
    for (const CString &name : DeviceProgramFiles)
        EXPECT_NE(machine_file(stick + name.GetString()), "<missing>") << name.GetString();
    EXPECT_TRUE(CDlgVolumeUninstall::HasDeviceProgramFiles(stick.c_str()));
    auto linux_file = [](const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(machine_file(stick + "Korvana.exe") == linux_file(KORVANA_PROGRAM)) << "the program itself";
    EXPECT_TRUE(machine_file(stick + "Korvdrv.sys") == linux_file(KORVDRV_IMAGE)) << "the driver itself";
    for (const char *library : {"MFC71.dll", "msvcr71.dll"})
        EXPECT_EQ(machine_file(stick + library), linux_file(fs::path(KORVANA_RUNTIME_FOLDER) / library)) << library;

    ASSERT_EQ(kernel().detach_disk(disks.back(), false), STATUS_SUCCESS);

    SecondMachine second(machine.layout().root / "second-machine");
    second.install();
    std::string before = second.tool({"drives"}).output;
    auto plugged = second.tool({"plug", images.back().string(), "--removable"});
    ASSERT_EQ(plugged.status, 0) << plugged.output;
    std::string with_stick = second.tool({"drives"}).output;
    char letter = 0;
    for (char c = 'D'; c <= 'Z' && !letter; ++c)
        if (with_stick.find(std::string(1, c) + ":") != std::string::npos &&
            before.find(std::string(1, c) + ":") == std::string::npos)
            letter = c;
    ASSERT_NE(letter, 0) << with_stick;
    std::string there = std::string(1, letter) + ":";

    // The started program keeps the tool's output open until it ends, so the tool is read then.
    host::testing::Subprocess autorun(second.command({"ui", "autorun", there, "default"}),
                                      host::testing::Subprocess::Errors::with_output);
    std::string prompt = second.wait_for_window("Korvana Password");
    ASSERT_FALSE(prompt.empty()) << second.tool({"ui", "windows"}).output;
    second.tool({"ui", "type", prompt, password});
    second.tool({"ui", "click", prompt, "1"});

    // The container's volume arrives as a drive of its own.
    auto letters_new_since = [&](const std::string &listing) {
        std::size_t count = 0;
        for (char c = 'D'; c <= 'Z'; ++c)
            if (listing.find(std::string(1, c) + ":") != std::string::npos &&
                with_stick.find(std::string(1, c) + ":") == std::string::npos)
                ++count;
        return count;
    };
    std::string after;
    std::size_t new_letters = 0;
    for (int tries = 0; tries < 300 && new_letters == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = second.tool({"drives"}).output;
        new_letters = letters_new_since(after);
    }
    EXPECT_EQ(new_letters, 1u) << after;
    std::string told = autorun.read_all();
    EXPECT_EQ(autorun.wait(), 0) << told;
    EXPECT_NE(told.find("started " + there + "\\Korvana.exe /loadremovable dyndtc.qvd"), std::string::npos) << told;
}

} // namespace
} // namespace app::testing
