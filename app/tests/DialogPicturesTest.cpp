// The log viewer, Uninstall Volume, Select Drive and Register Drive dialogs drawn by the Qt
// backing on a machine with a prepared stick, saved as pictures in the test's temporary folder
// (KORVANA_PICTURES names another folder to keep them).
#include "CutOffTexts.h"
#include "DialogPictureKit.h"
#include "DialogsFixture.h"

#include "app/DlgVolumeUninstall.h"
#include "app/Dlgoption.h"
#include "app/Regmedia.h"

namespace app::testing {
namespace {

using DialogPictures = DialogPicturesOn<DialogsOnAMachine>;

TEST_F(DialogPictures, TheLogViewerShowsItsRecords)
{
    ASSERT_TRUE(passwords.SetLogPassword("LogPass1"));
    log.SetMode(1);
    ASSERT_TRUE(log.AddRecord(""));
    ASSERT_TRUE(log.AddRecord("C:\\Data\\first.qvd"));
    std::vector<std::string> cut;
    person_does({save_as("view_log"), note_cut_off_texts(cut), click(IDCANCEL)});
    log.View();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(DialogPictures, UninstallAndSelectDriveWithAPreparedStick)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const CString &name : DeviceProgramFiles)
        files.push_back({name.GetString(), "program file"});
    std::string root = plug(make_stick("stick.img", 0x1234ABCD, files), true);
    std::vector<std::string> cut;
    person_does({click(IDC_UNINSTALL_SELECT), choose_row(IDC_SELECT_DRIVE_LIST, root), save_as("select_drive"),
                 note_cut_off_texts(cut), click(IDOK), save_as("uninstall_volume"), note_cut_off_texts(cut),
                 click(IDCANCEL)});
    CDlgVolumeUninstall dialog(client, store);
    dialog.DoModal();
    EXPECT_FALSE(person_ran_out());
    EXPECT_EQ(cut, std::vector<std::string>{});
    ASSERT_EQ(saved.size(), 2u);
    // The background picture's blue band at the top left, the button face below it.
    QColor band = colour_at(saved[1], 2, 40);
    EXPECT_GT(band.blue(), band.red() + 40) << band.name().toStdString();
    QColor face = colour_at(saved[1], 2, 120);
    QColor expected_face(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                         GetBValue(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(face, expected_face) << face.name().toStdString();
}

TEST_F(DialogPictures, RegisterDriveWithTwoSticks)
{
    plug(make_stick("first.img", 0x1234ABCD, {}), true);
    plug(make_stick("second.img", 0x0BADF00D, {}), true);
    person_does({[](HWND d) {
                     LVITEMA item{};
                     item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
                     SendMessageA(GetDlgItem(d, IDC_REGISTER_LIST), LVM_SETITEMSTATE, 0,
                                  reinterpret_cast<LPARAM>(&item));
                 },
                 save_as("register_drive"), click(IDCANCEL)});
    CRegmedia dialog(client, store);
    dialog.DoModal();
    EXPECT_FALSE(person_ran_out());
    ASSERT_EQ(saved.size(), 1u);
}

// Without a main window the dialog only stores the values, which is all a picture needs.
TEST_F(DialogPictures, OptionsWithTheInactivityUnmountTicked)
{
    person_does({click(IDC_OPT_UNMOUNT_WHEN_IDLE), type(IDC_OPT_IDLE_MINUTES, "12"), save_as("options"),
                 click(IDCANCEL)});
    CDlgoption dialog(log, passwords, nullptr);
    dialog.DoModal();
    EXPECT_FALSE(person_ran_out());
    ASSERT_EQ(saved.size(), 1u);
}

} // namespace
} // namespace app::testing
