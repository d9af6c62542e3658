// The main window's commands and toolbar on a machine: Uninstall Kiveled Volume opens its dialog
// whether or not a row of the right pane is selected, the toolbar's pressed look swaps between
// the two hot lists it built once instead of making a list on every click, and what the Mount,
// Unmount and Register Drive dialogs change shows in the panes at once.
#include "MainFrameFixture.h"

#include "win32/user32/Backing.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace app::testing {
namespace {

class FrameCommands : public MainFrameOnAMachine {
protected:
    static Step select_first_row(int id)
    {
        return [id](HWND dialog) {
            LVITEMA item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            ::SendMessageA(::GetDlgItem(dialog, id), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        };
    }
    // Clicked in the dialog's own loop after the step, so a prompt the click opens meets the
    // person's next step.
    static Step press(int id)
    {
        return [id](HWND dialog) { ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
    }
    // The right pane's texts of one column, top to bottom.
    std::vector<std::string> pane_column(int column)
    {
        CListCtrl &rows = frame->m_DlgRight.List();
        std::vector<std::string> texts;
        for (int row = 0; row < rows.GetItemCount(); ++row)
            texts.push_back(rows.GetItemText(row, column).GetString());
        return texts;
    }
    void run_command(UINT id, std::deque<Step> steps)
    {
        person_does(std::move(steps));
        ::SendMessageA(window, WM_COMMAND, id, 0);
        EXPECT_FALSE(person_ran_out());
        Person::instance().stop();
    }
};

TEST_F(FrameCommands, WhatTheMountAndUnmountDialogsDoShowsInTheRightPane)
{
    // The person works the dialogs on the machine's own timers.
    win32::set_clock(nullptr);
    std::string container = make_container("dialog.qvd", 1, frame_volume_password, 64);
    ASSERT_TRUE(app->GetVolumeStore().Add(container.c_str(), NULL, 0));
    frame->m_DlgLeft.SelectMountedList();
    frame->m_DlgRight.ShowMountedDrives();
    ASSERT_EQ(frame->m_DlgRight.SelectedRow(), -1) << "no row to mount directly: the dialog opens";

    run_command(ID_MOUNT, {select_first_row(IDC_MOUNT_VOLUME_LIST), press(IDOK),
                           type(IDC_TYPED_PASSWORD, frame_volume_password), press(IDOK), press(IDCANCEL)});
    int drive = app->GetDriverClient().FindVolumeDrive(container.c_str());
    ASSERT_GE(drive, 0);
    CString root;
    root.Format("--->%c:\\", 'A' + drive);
    EXPECT_EQ(frame->m_DlgRight.RightPaneView, static_cast<UINT>(VIEW_OVERVIEW)) << "the mount shows the overview";
    std::vector<std::string> status = pane_column(3);
    EXPECT_NE(std::find(status.begin(), status.end(), root.GetString()), status.end())
        << "the saved volume's row says where it is mounted";

    run_command(ID_UNMOUNT, {select_first_row(IDC_MOUNTED_DRIVES), press(IDOK), press(IDCANCEL)});
    EXPECT_LT(app->GetDriverClient().FindVolumeDrive(container.c_str()), 0);
    status = pane_column(3);
    EXPECT_EQ(std::find(status.begin(), status.end(), root.GetString()), status.end())
        << "the pane no longer shows the volume mounted";
}

TEST_F(FrameCommands, ARegisteredDriveIsShownInTheRegisteredDriveList)
{
    win32::set_clock(nullptr);
    plug(make_stick("stick.img", 0x1234ABCD, {}), true);
    answer_with({IDNO});
    run_command(ID_REGISTER_DRIVE, {choose_row(IDC_REGISTER_LIST, "USB Mass Storage Device"), press(IDOK)});
    EXPECT_EQ(frame->m_DlgRight.RightPaneView, static_cast<UINT>(VIEW_REGISTERED));
    std::vector<std::string> names = pane_column(0);
    EXPECT_NE(std::find(names.begin(), names.end(), "USB Mass Storage Device"), names.end());
    std::vector<std::string> serials = pane_column(1);
    EXPECT_NE(std::find(serials.begin(), serials.end(), std::to_string(0x1234ABCDu)), serials.end());
}

TEST_F(FrameCommands, UninstallKiveledVolumeOpensItsDialogWithOrWithoutASelectedRow)
{
    // The person works the dialog on the machine's own timers.
    win32::set_clock(nullptr);
    frame->m_DlgRight.RefreshView();
    CListCtrl &rows = frame->m_DlgRight.List();
    ASSERT_GT(rows.GetItemCount(), 0);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a row selected" : "no row selected");
        rows.SetItemState(0, selected ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        bool opened = false;
        person_does({[&](HWND dialog) {
                         opened = ::GetDlgItem(dialog, IDC_UNINSTALL_DRIVE) != nullptr &&
                                  ::GetDlgItem(dialog, IDC_UNINSTALL_PROGRESS) != nullptr;
                     },
                     click(IDCANCEL)});
        ::SendMessageA(window, WM_COMMAND, ID_UNINSTALL_VOLUME, 0);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(person_ran_out());
        Person::instance().stop();
    }
}

TEST_F(FrameCommands, TheToolbarsPressedLookSwapsBetweenTheHotListsItBuiltOnce)
{
    HWND toolbar = frame->m_ToolBar.m_hWnd;
    auto hot_list = [&] { return ::SendMessageA(toolbar, TB_GETHOTIMAGELIST, 0, 0); };
    // Past the last button: a click there runs no command.
    int buttons = static_cast<int>(::SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    RECT last{};
    ASSERT_TRUE(::SendMessageA(toolbar, TB_GETITEMRECT, buttons - 1, reinterpret_cast<LPARAM>(&last)));
    LPARAM past = MAKELPARAM(last.right + 20, (last.top + last.bottom) / 2);

    LRESULT hot = hot_list();
    ASSERT_NE(hot, 0);
    std::vector<LRESULT> pressed;
    for (int click = 0; click < 3; ++click) {
        ASSERT_TRUE(win32::ui::deliver_input(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, past));
        pump();
        pressed.push_back(hot_list());
        ASSERT_TRUE(win32::ui::deliver_input(toolbar, WM_LBUTTONUP, 0, past));
        pump();
        EXPECT_EQ(hot_list(), hot) << "click " << click;
    }
    EXPECT_NE(pressed[0], hot);
    EXPECT_EQ(pressed, (std::vector<LRESULT>(3, pressed[0])));
}

} // namespace
} // namespace app::testing
