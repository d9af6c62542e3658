// The shell's drive events on a machine with the real driver and plugged sticks: the program's
// own mount or dismount is known by its drive, so another drive's event meanwhile is handled; a
// container whose stick is pulled without unmounting is asked about and unmounted.
#include "MainFrameFixture.h"

#include "engine/Globals.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

class MediaEvents : public MainFrameOnAMachine {
protected:
    int overview_rows() { return frame->m_DlgRight.List().GetItemCount(); }
};

TEST_F(MediaEvents, WhileTheOwnMountRunsAnotherDrivesArrivalRefreshesAndOnlyTheOwnDrivesEventEndsIt)
{
    std::string container = make_container("own.qvd", 1, frame_volume_password, 64);
    mount(container, "E:\\");
    ASSERT_EQ(OwnMountInProgress, 1);
    frame->m_DlgRight.RefreshView();
    std::string stick = plug(make_stick("stick.img", 0x1234ABCD, {}), true);
    ASSERT_NE(stick, "E:\\");
    int before = overview_rows();

    media_event(SHCNE_DRIVEADD, stick);
    EXPECT_GT(overview_rows(), before) << "the stick's arrival was taken for the program's own mount";
    EXPECT_EQ(OwnMountInProgress, 1) << "another drive's event ended the own mount";

    int shown = overview_rows();
    media_event(SHCNE_DRIVEADD, "E:\\");
    EXPECT_EQ(OwnMountInProgress, 0);
    EXPECT_EQ(overview_rows(), shown) << "the own drive's arrival refreshed the panes behind the caller";
}

TEST_F(MediaEvents, AStickPulledUnderItsMountedContainerIsAskedAboutAndUnmountedEvenDuringAnOwnMount)
{
    std::string on_stick = make_container("carried.qvd", 1, frame_volume_password, 64);
    std::filesystem::path image = make_stick("stick.img", 0x1234ABCD, {});
    copy_onto_stick(image, machine.c_drive("carried.qvd"), "carried.qvd");
    std::string stick = plug(image, true);
    mount(stick + "carried.qvd", "F:\\");
    media_event(SHCNE_DRIVEADD, "F:\\");
    // The program mounts another volume and its own arrival event is still to come.
    mount(make_container("own.qvd", 1, frame_volume_password, 64), "G:\\");
    ASSERT_EQ(OwnMountInProgress, 1);
    win32::ui::MessageSink::instance().clear();

    answer_with({IDYES});
    unplug_all();
    media_event(SHCNE_MEDIAREMOVED, stick);
    std::vector<std::string> texts = shown_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], program_string(IDS_CONFIRM_DELETE_LOST_DRIVE));
    EXPECT_FALSE(mounted("F:\\"));
    EXPECT_TRUE(mounted("G:\\"));
    EXPECT_EQ(OwnMountInProgress, 1);
}

} // namespace
} // namespace app::testing
