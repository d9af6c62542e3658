// The Chkdsk pass on a running machine: the extension's RunChkdsk over a plugged volume, its
// result across runs, and the repair judged offline on the unplugged image.
#include "ChkdskPass.h"
#include "DamagedVolumes.h"

#include "win32/user32/MessageSink.h"

#include <string>
#include <vector>

namespace {

using machine::testing::fsck_fat_of;
using machine::testing::ntfsfix_of;
using win32::ui::MessageSink;

class ChkdskPass : public machine::testing::OnAPluggedVolume {
protected:
    void SetUp() override
    {
        OnAPluggedVolume::SetUp();
        MessageSink::instance().clear();
    }
};

// Each run answers for itself: a success, then a run the checker refuses because a file is open,
// then a success again.
TEST_F(ChkdskPass, EachRunReportsItsOwnEnd)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    machine::testing::write_fat_partition_image(disk, "-F 16");
    machine::testing::write_lost_chain(disk, false);
    std::string root = plug(disk, false);
    ASSERT_TRUE(machine::testing::write_file(root + "open.txt", "held open"));

    EXPECT_EQ(RunChkdsk(root.c_str()), -1) << "the checker repaired the volume";
    HANDLE open_file =
        CreateFileA((root + "open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunChkdsk(root.c_str()), 0) << "a refused run is no success, whatever the run before it";
    CloseHandle(open_file);
    EXPECT_EQ(RunChkdsk(root.c_str()), -1);
    EXPECT_TRUE(MessageSink::instance().shown().empty()) << "the checker's problems are not shown";
    unplug();
    EXPECT_EQ(fsck_fat_of(disk), 0);
}

// The file-system name the pass hands the checker is the volume's own: "NTFS" here, which a
// FAT checker would not take. (Damage that keeps an NTFS volume from mounting fails the query
// before the checker runs; the repair itself is fmifs's test.)
TEST_F(ChkdskPass, ChecksTheNtfsVolumeItIsRunOnAndLeavesItWhole)
{
    if (!machine::testing::tool_installed("mkntfs") || !machine::testing::tool_installed("ntfsfix"))
        GTEST_SKIP() << "ntfs-3g's tools are not installed";
    std::filesystem::path disk = machine.layout().disks() / "ntfs.img";
    machine::testing::write_ntfs_partition_image(disk);
    std::string root = plug(disk, false);
    ASSERT_TRUE(machine::testing::write_file(root + "kept.txt", "kept"));

    EXPECT_EQ(RunChkdsk(root.c_str()), -1);
    EXPECT_TRUE(MessageSink::instance().shown().empty());
    EXPECT_EQ(machine::testing::read_file(root + "kept.txt"), "kept");
    unplug();
    EXPECT_EQ(ntfsfix_of(disk), 0);
}

TEST_F(ChkdskPass, AVolumeThatCannotBeQueriedIsToldAndSkipped)
{
    EXPECT_EQ(RunChkdsk("Q"), -1);
    auto shown = MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("Could not query volume", 0), 0u) << shown[0].text;
}

// A worker hands its own teller: the failure goes there and no box is made on the worker's thread.
TEST_F(ChkdskPass, AFailureGoesToTheTellerWhenOneIsGiven)
{
    std::vector<std::string> told;
    auto tell = [](void *context, const CString &text, UINT) {
        static_cast<std::vector<std::string> *>(context)->push_back(static_cast<const char *>(text));
    };
    EXPECT_EQ(RunChkdsk("Q", tell, &told), -1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Could not query volume", 0), 0u) << told[0];
    EXPECT_TRUE(MessageSink::instance().shown().empty());
}

} // namespace
