// The Unmount Volume dialog on a running machine with the real driver: its rows, Unmount with
// and without a selection, and Unmount All with a drive in use whose forcing the user declines.
#include "VolumeDialogFixture.h"

#include "app/DlgUnmountVol.h"

namespace app::testing {
namespace {

// Mounts small containers through the client, works the dialog by scripted steps, and compares the
// rows, the messages, the mounted drive mask and the calls made to the main window. Tests mount
// first, then hand their steps to run_dialog, which adds the focus step and the closing Cancel and
// blocks until the dialog is gone. Rows are copied out by a step while the dialog is open, because
// the list goes with it.
class UnmountVolumeDialog : public VolumeDialogs {
protected:
    void run_dialog(std::deque<Step> steps)
    {
        // The focus step must be first, as it records the dialog it runs on as the one to get the
        // focus back. Cancel must be last, or DoModal would not return.
        steps.push_front(keep_focus());
        steps.push_back(press(IDCANCEL));
        person_does(std::move(steps));
        CDlgUnmountVol dialog(client);
        dialog.SetViewCalls(&view);
        dialog.DoModal();
        stop_keeping_focus();
        EXPECT_FALSE(person_ran_out());
    }
    // The rows are written when the step runs, so the caller's variable must live until run_dialog
    // returns.
    static Step read(Rows *rows)
    {
        return [rows](HWND d) { *rows = list_rows(d, IDC_MOUNTED_DRIVES, 4); };
    }
    void mount(const std::string &name, const char *root)
    {
        std::string path = make_container(name, chain_aes, volume_password, small_volume_sectors);
        ASSERT_TRUE(client.Mount(path.c_str(), root, volume_password));
    }
};

TEST_F(UnmountVolumeDialog, ListsTheMountedDrivesHighestLetterFirstWithTypeSizeAndCipher)
{
    // Mounted F first and H second, so the expected H, F order cannot come from the order of
    // mounting.
    mount("f.qvd", "F:\\");
    mount("h.qvd", "H:\\");
    Rows rows;
    run_dialog({read(&rows)});
    const std::string size = FormatSizeText(small_volume_sectors * 512).GetString();
    const std::string type = GetDriveTypeName("F:\\").GetString();
    ASSERT_FALSE(type.empty());
    EXPECT_EQ(rows, (Rows{{"H:\\", type, size, "Rijndael (AES)"}, {"F:\\", type, size, "Rijndael (AES)"}}));
}

TEST_F(UnmountVolumeDialog, UnmountWantsASelectionThenUnmountsItsRowAndRefills)
{
    mount("f.qvd", "F:\\");
    mount("h.qvd", "H:\\");
    Rows rows_after;
    // Rows count from 0 with the highest letter first, so row 1 is F: and H: remains. The first OK
    // has no selection and only brings up the message.
    run_dialog({press(IDOK), select_row(IDC_MOUNTED_DRIVES, 1), press(IDOK), read(&rows_after)});
    EXPECT_EQ(new_texts(), strings({IDS_SELECT_DRIVE, IDS_UNMOUNTED}));
    // One bit per letter from A: H is bit 7, so the mask is 0x80.
    EXPECT_EQ(client.GetMountedDrives(), 1u << ('H' - 'A'));
    ASSERT_EQ(rows_after.size(), 1u);
    EXPECT_EQ(rows_after[0][0], "H:\\");
    // Only the unmount that was tried refreshes the pane.
    EXPECT_EQ(view.calls, std::vector<std::string>{"refresh"});
}

// The in-use drive stays, and since one failed the success message is not shown.
TEST_F(UnmountVolumeDialog, UnmountAllLeavesOnlyTheDriveInUseWhenForcingIsDeclined)
{
    std::string busy = make_container("busy.qvd", chain_aes, volume_password, 2048);
    // Formatted, unlike the other containers, so that a file can be opened on it. 2048 sectors of
    // 512 bytes make the 1024 * 1024 bytes given here.
    ASSERT_TRUE(client.CreateVolume(busy.c_str(), TRUE, 1024 * 1024, "Rijndael (AES)", volume_password,
                                    CREATION_FS_FAT, TRUE));
    ASSERT_TRUE(client.Mount(busy.c_str(), "G:\\", volume_password));
    mount("f.qvd", "F:\\");
    mount("k.qvd", "K:\\");
    // The open handle keeps G: in use, and is closed only after the dialog has ended.
    HANDLE open_file = CreateFileA("G:\\open.txt", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE);
    // Drops the messages shown so far, so that the next call returns only those of the dialog.
    new_texts();
    answer_with({IDNO});
    Rows rows_after;
    run_dialog({press(IDC_UNMOUNT_ALL), read(&rows_after)});
    CloseHandle(open_file);
    EXPECT_EQ(new_texts(), strings({IDS_CONFIRM_FORCE_UNMOUNT}));
    EXPECT_EQ(client.GetMountedDrives(), 1u << ('G' - 'A'));
    ASSERT_EQ(rows_after.size(), 1u);
    EXPECT_EQ(rows_after[0][0], "G:\\");
    EXPECT_EQ(view.calls, std::vector<std::string>{"refresh"});
}

TEST_F(UnmountVolumeDialog, UnmountAllOfDrivesNotInUseSays163)
{
    mount("f.qvd", "F:\\");
    mount("k.qvd", "K:\\");
    // Starts with a row of its own, so an empty result shows that the list was read and had no
    // rows.
    Rows rows_after{{"unread"}};
    run_dialog({press(IDC_UNMOUNT_ALL), read(&rows_after)});
    EXPECT_EQ(new_texts(), strings({IDS_UNMOUNTED}));
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_TRUE(rows_after.empty());
}

TEST_F(UnmountVolumeDialog, UnmountAllOfAnEmptyListDoesNothing)
{
    // With nothing mounted, the button brings neither a message nor a refresh of the main window.
    run_dialog({press(IDC_UNMOUNT_ALL)});
    EXPECT_TRUE(new_texts().empty());
    EXPECT_TRUE(view.calls.empty());
}

} // namespace
} // namespace app::testing
