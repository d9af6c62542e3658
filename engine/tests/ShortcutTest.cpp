// Shell links written by the engine, read back by lnkinfo as another system would read them.
#include "LnkInfo.h"
#include "VolumeImages.h"

#include "engine/Shortcut.h"

#include <cstdlib>
#include <map>

namespace engine::testing {
namespace {

// Has CShortcut create links on the machine's C: drive and judges them by the fields lnkinfo finds
// in the .lnk files. SetUp puts a program file on the drive and KORVANA_MODULE_PATH names it,
// which is the path a link to "_this" is expected to hold. CreateLink takes folders as Windows
// paths, while the checks look for the files relative to the root of the drive.
class Shortcuts : public machine::testing::OnARunningMachine {
protected:
    static void SetUpTestSuite() { setenv("KORVANA_MODULE_PATH", "C:\\Korvana\\Korvana.exe", 1); }

    void SetUp() override
    {
        OnARunningMachine::SetUp();
        machine.write_file("Korvana/Korvana.exe", "program");
    }

    std::map<std::string, std::string> lnkinfo_fields(const std::string &relative)
    {
        std::filesystem::path file = machine.c_drive(relative);
        EXPECT_TRUE(std::filesystem::exists(file)) << relative;
        return machine::testing::lnkinfo_fields(file);
    }
};

TEST_F(Shortcuts, TheProgramItselfIsTheTargetOfThis)
{
    CShortcut shortcut;
    shortcut.SetArguments("/loadremovable dyndtc.qvd");
    ASSERT_TRUE(shortcut.CreateLink("_this", "Mount", "C:\\Korvana\\", "Mount the drive", "", 0));
    auto fields = lnkinfo_fields("Korvana/Mount.lnk");
    EXPECT_EQ(fields["Local path"], "C:\\Korvana\\Korvana.exe");
    EXPECT_EQ(fields["Command line arguments"], "/loadremovable dyndtc.qvd");
    EXPECT_EQ(fields["Description"], "Mount the drive");
    // Counted and not read with [], which would insert an empty field and hide that it was absent.
    EXPECT_EQ(fields.count("Working directory"), 0u);
    EXPECT_EQ(fields.count("Icon location"), 0u) << "no icon path, the default icon";

    // The same folder and name again: the call succeeds over the existing file.
    ASSERT_TRUE(shortcut.CreateLink("_this", "Mount", "C:\\Korvana\\", "Replaced", "", 0));
    EXPECT_EQ(lnkinfo_fields("Korvana/Mount.lnk")["Description"], "Replaced");
}

TEST_F(Shortcuts, EmptyArgumentsLeaveNoneAndAnIconPathIsKept)
{
    CShortcut shortcut;
    ASSERT_TRUE(shortcut.CreateLink("C:\\Korvana\\Korvana.exe", "Plain", "C:\\Korvana\\", "Plain",
                                    "C:\\Korvana\\Korvana.exe", 0));
    auto fields = lnkinfo_fields("Korvana/Plain.lnk");
    EXPECT_EQ(fields["Local path"], "C:\\Korvana\\Korvana.exe");
    EXPECT_EQ(fields.count("Command line arguments"), 0u);
    EXPECT_EQ(fields["Icon location"], "C:\\Korvana\\Korvana.exe");
}

TEST_F(Shortcuts, AFolderWithoutItsBackslashPutsTheLinkBesideIt)
{
    CShortcut shortcut;
    // Folder and name are joined as they come: "C:\Korvana" and "Unmount" give
    // C:\KorvanaUnmount.lnk, in the root of the drive and not in the folder.
    ASSERT_TRUE(shortcut.CreateLink("_this", "Unmount", "C:\\Korvana", "Unmount", "", 0));
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("Korvana/Unmount.lnk")));
    EXPECT_EQ(lnkinfo_fields("KorvanaUnmount.lnk")["Local path"], "C:\\Korvana\\Korvana.exe");
}

TEST_F(Shortcuts, ALinkInAMissingFolderFails)
{
    CShortcut shortcut;
    EXPECT_FALSE(shortcut.CreateLink("_this", "Mount", "C:\\Nowhere\\", "Mount", "", 0));
}

} // namespace
} // namespace engine::testing
