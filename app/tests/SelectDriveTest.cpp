// The Select Drive dialog of the Uninstall Volume dialog: every drive but those saved as an
// encrypted partition, and OK only with a drive chosen.
#include "WizardFixture.h"

#include "app/DlgSelectUnfmtDrv.h"

namespace app::testing {
namespace {

class SelectDrive : public CreationWizard {
protected:
    // Runs the dialog modally here while `person` works it; its result.
    INT_PTR run_dialog(CDlgSelectUnfmtDrv &dialog, const std::function<void(HWND)> &person)
    {
        // DoModal holds the calling thread until the dialog closes, so the person has to work from
        // a second one. An ASSERT that fails in here leaves only this lambda.
        std::thread beside([&] {
            ui::driver::WindowQuery query;
            query.title = "Select Drive";
            HWND window = driver.window(query);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(driver.settle(window));
            person(window);
            // Closes a dialog the person left open, as otherwise DoModal would not return. A test
            // that only looks at the list can rely on this.
            if (IsWindow(window))
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        INT_PTR result = dialog.DoModal();
        // The thread uses this function's locals and arguments by reference, so it must end before
        // they go.
        beside.join();
        return result;
    }

    // Reads the first column from top to bottom, so an index into the result is also the row
    // number in the list.
    static std::vector<std::string> roots_listed(HWND list)
    {
        std::vector<std::string> roots;
        int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; row++) {
            char text[16] = {};
            LVITEMA item{};
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            roots.push_back(text);
        }
        return roots;
    }
};

TEST_F(SelectDrive, OkWantsADriveAndReturnsTheRootChosen)
{
    std::string stick = plug_stick(true);
    CDlgSelectUnfmtDrv dialog(client, store);
    INT_PTR result = run_dialog(dialog, [&](HWND window) {
        HWND list = GetDlgItem(window, IDC_SELECT_DRIVE_LIST);
        std::vector<std::string> roots = roots_listed(list);
        EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
        auto at = std::find(roots.begin(), roots.end(), stick);
        ASSERT_NE(at, roots.end()) << "the stick is listed";
        // Nothing is selected yet, so this OK must bring up the message and leave the dialog open.
        ASSERT_TRUE(driver.click(GetDlgItem(window, IDOK)));
        EXPECT_TRUE(IsWindow(window)) << "OK without a drive keeps the dialog";
        EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(IDS_SELECT_DRIVE)});
        RECT bounds{};
        // LVM_GETITEMRECT takes the wanted part of the row in the left field and then overwrites
        // the structure with the rectangle.
        bounds.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETITEMRECT, at - roots.begin(), reinterpret_cast<LPARAM>(&bounds));
        // Clicks 10 pixels in from the row's left edge at half its height: a row from 20 to 38 is
        // hit at 29.
        ASSERT_TRUE(driver.click_at(list, POINT{bounds.left + 10, (bounds.top + bounds.bottom) / 2}));
        ASSERT_TRUE(driver.click(GetDlgItem(window, IDOK)));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::string(dialog.GetDriveRoot().GetString()), stick);
}

// Two sticks differ only in how they are saved: one by its device path, the other through a
// container path on it. Only the first may vanish from the list.
TEST_F(SelectDrive, ADriveSavedAsAnEncryptedPartitionIsNotListedWhileAContainerHidesNothing)
{
    std::string stick = plug_stick(true);
    std::string other = plug_stick(true);
    CString device = client.DriveRootToDevicePath(stick.c_str());
    // Makes sure the root was really turned into a device path, whose prefix is 8 characters long,
    // before it is saved as a partition.
    ASSERT_EQ(device.Left(8), CString("\\Device\\"));
    ASSERT_TRUE(store.Add(device, "", 0));
    ASSERT_TRUE(store.Add((other + "saved.qvd").c_str(), "", 0));
    CDlgSelectUnfmtDrv dialog(client, store);
    // The result is not needed: the person only reads the list, and run_dialog then cancels the
    // dialog.
    run_dialog(dialog, [&](HWND window) {
        std::vector<std::string> roots = roots_listed(GetDlgItem(window, IDC_SELECT_DRIVE_LIST));
        EXPECT_EQ(std::find(roots.begin(), roots.end(), stick), roots.end()) << "its device is saved";
        EXPECT_NE(std::find(roots.begin(), roots.end(), other), roots.end()) << "a container hides no drive";
    });
}

} // namespace
} // namespace app::testing
