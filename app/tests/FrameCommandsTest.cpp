// The main window's commands and toolbar on a machine: Uninstall Kiveled Volume opens its dialog
// whether or not a row of the right pane is selected, and the toolbar's pressed look swaps
// between the two hot lists it built once instead of making a list on every click.
#include "MainFrameFixture.h"

#include "win32/user32/Backing.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace app::testing {
namespace {

class FrameCommands : public MainFrameOnAMachine {};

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
