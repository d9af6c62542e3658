// The Mount, Unmount, Drive list, Property and Rename dialogs drawn by the Qt backing on a machine
// with mounted volumes, saved as pictures in the test's temporary folder (KORVANA_PICTURES names
// another folder to keep them).
#include "CutOffTexts.h"
#include "DialogPictureKit.h"
#include "VolumeDialogFixture.h"

#include "app/DlgDriveList.h"
#include "app/DlgDrvProperty.h"
#include "app/DlgMountVol.h"
#include "app/DlgUnmountVol.h"
#include "app/RenameDlg.h"

namespace app::testing {
namespace {

class VolumeDialogPictures : public DialogPicturesOn<VolumeDialogs> {
protected:
    template <typename Dialog> void picture(Dialog &dialog, std::deque<Step> steps)
    {
        steps.push_front(keep_focus());
        person_does(std::move(steps));
        dialog.DoModal();
        stop_keeping_focus();
        EXPECT_FALSE(person_ran_out());
    }
};

// The buttons' blue text is the model's answer to WM_CTLCOLORBTN (VolumeDialogLookTest), which
// the push button peers paint with (ControlTextLookTest), so the pictures are not asked for it.
TEST_F(VolumeDialogPictures, MountAndUnmountShowTheirBackgroundPicture)
{
    saved_container("Data/first.qvd");
    saved_container("Data/a-rather-long-folder-name/for/the/kiveled/volumes/second.qvd");
    std::string mounted = saved_container("Data/mounted.qvd");
    ASSERT_TRUE(client.Mount(mounted.c_str(), "H:\\", volume_password));
    CDlgMountVol mount(client, store);
    picture(mount, {select_row(IDC_MOUNT_VOLUME_LIST, 1), save_as("mount_volume"), press(IDCANCEL)});
    CDlgUnmountVol unmount(client);
    picture(unmount, {select_row(IDC_MOUNTED_DRIVES, 0), save_as("unmount_volume"), press(IDCANCEL)});
    ASSERT_EQ(saved.size(), 2u);
    for (size_t i = 0; i < saved.size(); i++) {
        SCOPED_TRACE(saved[i].string());
        QImage image = image_of(saved[i]);
        ASSERT_FALSE(image.isNull());
        // The background picture's band at the top left, the button face below it.
        QColor band = image.pixelColor(2, 40);
        EXPECT_GT(band.blue(), band.red() + 40) << band.name().toStdString();
        QColor face = image.pixelColor(2, image.height() - 4);
        EXPECT_EQ(face, QColor(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                               GetBValue(GetSysColor(COLOR_BTNFACE))))
            << face.name().toStdString();
    }
}

TEST_F(VolumeDialogPictures, DriveListPropertyAndRename)
{
    ASSERT_TRUE(client.CreateVolume("C:\\fat.qvd", TRUE, 1024 * 1024, "Rijndael (AES)", volume_password,
                                    CREATION_FS_FAT, TRUE));
    ASSERT_TRUE(client.Mount("C:\\fat.qvd", "F:\\", volume_password));
    ASSERT_TRUE(SetVolumeLabelA("F:\\", "FATVOL"));
    std::vector<std::string> cut;
    CDlgDriveList list(client, store);
    picture(list, {select_row(IDC_DRIVE_LIST, 1), save_as("drive_list"), note_cut_off_texts(cut), press(IDOK),
                   save_as("drive_property"), note_cut_off_texts(cut), press(IDOK), press(IDCANCEL)});
    CRenameDlg rename(client);
    picture(rename, {type(IDC_NEW_LABEL, "NEWLABEL"), save_as("rename_label"), note_cut_off_texts(cut),
                     press(IDCANCEL)});
    ASSERT_EQ(saved.size(), 3u);
    for (const auto &path : saved)
        EXPECT_FALSE(image_of(path).isNull()) << path;
    EXPECT_EQ(cut, std::vector<std::string>{});
}

} // namespace
} // namespace app::testing
