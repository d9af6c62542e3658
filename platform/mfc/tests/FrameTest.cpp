// The frame window: built from one resource id, refused by its OnCreate, its bars laid around
// its view, commands from its toolbar and their prompts and tips, its menus brought up to date.
#include "FrameFixture.h"

#include "win32/comctl32/ToolbarTips.h"

#include <string>

namespace frame_test {
namespace {

// A frame that lets the base class finish its creation and then refuses, so that the failure comes
// when there is already something to take down.
class CRefusingFrame : public CFrameWnd {
public:
    // Lets the test see that the frame was deleted without touching the pointer it still holds.
    static inline int live = 0;
    CRefusingFrame() { ++live; }
    ~CRefusingFrame() override { --live; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
            return -1;
        // The result -1 makes Windows destroy the window and the create call return null.
        return -1;
    }
    DECLARE_MESSAGE_MAP()
};

// OnCreate is reached through this entry; without it the base class's handler would answer and
// nothing would be refused.
BEGIN_MESSAGE_MAP(CRefusingFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

std::string text_of(HWND window)
{
    // Zeroed, so a window without text gives an empty string. Text beyond 127 characters is cut.
    char text[128] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// Goes by position, because an item that opens a popup has no command id to look it up by.
std::string menu_text(HMENU menu, UINT position)
{
    char text[64] = {};
    ::GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// Reads the text of the simple mode, which the status bar keeps apart from its panes. SB_GETTEXT
// takes no buffer size, so the text must fit in 128 bytes.
std::string simple_text(HWND status_bar)
{
    char text[128] = {};
    ::SendMessageA(status_bar, SB_GETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(text));
    return text;
}

using Frames = FrameTest;

TEST_F(Frames, LoadFrameTakesMenuAcceleratorsIconAndTitleFromOneId)
{
    // Must come before make_frame(), as OnCreate reads it.
    CMainFrame::with_bars = false;
    CMainFrame &frame = make_frame();
    EXPECT_EQ(text_of(frame.m_hWnd), "Korvana") << "the part of the string before its first line break";
    EXPECT_EQ(frame.m_strTitle, "Korvana");

    HMENU menu = ::GetMenu(frame.m_hWnd);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(::GetMenuItemCount(menu), 2);
    EXPECT_EQ(menu_text(menu, 1), "&Volume");
    // The first item of the first popup, which shows that the menu came with its popups and their
    // ids.
    EXPECT_EQ(::GetMenuItemID(::GetSubMenu(menu, 0), 0), static_cast<UINT>(ID_FILE_NEW));

    // The icon belongs to the window class, not to the window, so the class is found by the
    // window's class name and then asked.
    char class_name[64] = {};
    ASSERT_GT(::GetClassNameA(frame.m_hWnd, class_name, sizeof class_name), 0);
    WNDCLASSA frame_class{};
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), class_name, &frame_class));
    EXPECT_NE(frame_class.hIcon, nullptr);

    // Ctrl+N, as the program's loop hands it to the frame before dispatching it.
    input(frame.m_hWnd, WM_KEYDOWN, VK_CONTROL, 0);
    // Control counts as held down for this thread only once its message has been taken from the
    // queue, and the accelerator looks at that state.
    pump();
    // Built by hand and given to PreTranslateMessage directly, since pump() would dispatch it
    // without looking at accelerators.
    MSG key{frame.m_hWnd, WM_KEYDOWN, 'N', 0, 0, {0, 0}, 0};
    EXPECT_TRUE(frame.PreTranslateMessage(&key));
    // Control is let go again so that it isn't still down for the tests that follow.
    input(frame.m_hWnd, WM_KEYUP, VK_CONTROL, 0);
    pump();
    EXPECT_EQ(CMainFrame::commands, std::vector<UINT>{ID_FILE_NEW});
}

TEST_F(Frames, OnCreateRefusingFailsLoadFrameAndTheFrameGoes)
{
    // Not given to adopt(), so TearDown has nothing to close. After LoadFrame fails the pointer is
    // dead and is not used again.
    auto *frame = new CRefusingFrame;
    EXPECT_FALSE(frame->LoadFrame(IDR_REFUSING));
    EXPECT_EQ(CRefusingFrame::live, 0) << "the frame deleted itself as its window went";
    EXPECT_EQ(::FindWindowA(nullptr, "Refusing"), nullptr);
}

TEST_F(Frames, BarsTakeTheirSidesAndTheViewTheRest)
{
    // The expected places follow from one another: the toolbar takes the full width at the top,
    // the status bar the full width at the bottom, the volumes bar the left of what lies between,
    // and the view what is left.
    CMainFrame &frame = make_frame();
    CRect client = client_of(frame.m_hWnd);
    CRect toolbar = place_of(frame.m_wndToolBar.m_hWnd);
    CRect status = place_of(frame.m_wndStatusBar.m_hWnd);
    CRect volumes = place_of(frame.m_wndVolumes.m_hWnd);
    CWnd *view = frame.GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    CRect rest = place_of(view->m_hWnd);

    // The buttons are their 16 x 15 pictures and 7 pixels; the row has 2 above and below.
    EXPECT_EQ(toolbar, CRect(0, 0, client.right, 22 + 4));
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
    // The height is only bounded from below; the checks that follow use status.top and hold for
    // whatever height the bar takes.
    EXPECT_GT(status.Height(), 13);
    // Starts at 26, the toolbar's bottom from 15 + 7 + 4, and is 150 wide, so the view begins at
    // (150, 26).
    EXPECT_EQ(volumes, CRect(0, toolbar.bottom, cool_bar_width, status.top));
    EXPECT_EQ(rest, CRect(volumes.right, toolbar.bottom, client.right, status.top));
    // InitialUpdateFrame in make_frame() made it active.
    EXPECT_EQ(frame.GetActiveView(), view);

    // A bigger frame: the bars stretch along their sides, the docking bar keeps its width.
    frame.SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    // Read again after the resize; the old rectangle would describe the smaller frame. The bars
    // are also measured anew below.
    client = client_of(frame.m_hWnd);
    EXPECT_EQ(place_of(frame.m_wndToolBar.m_hWnd).right, client.right);
    EXPECT_EQ(place_of(frame.m_wndStatusBar.m_hWnd).bottom, client.bottom);
    EXPECT_EQ(place_of(frame.m_wndVolumes.m_hWnd).Width(), cool_bar_width);
    EXPECT_EQ(place_of(view->m_hWnd).right, client.right);
}

TEST_F(Frames, ABarDockedAtTheTopGoesBelowTheBarsDockedThereBefore)
{
    CMainFrame &frame = make_frame();
    // OnCreate docked this bar at the left, so the call moves it from one side to another and the
    // view has to give way at the top instead.
    frame.DockControlBar(&frame.m_wndVolumes, AFX_IDW_DOCKBAR_TOP);
    CRect toolbar = place_of(frame.m_wndToolBar.m_hWnd);
    CRect volumes = place_of(frame.m_wndVolumes.m_hWnd);
    EXPECT_EQ(volumes.top, toolbar.bottom);
    // The height given to Create counts now. At the left only the width of 150 did.
    EXPECT_EQ(volumes.Height(), 120);
    EXPECT_EQ(volumes.Width(), client_of(frame.m_hWnd).Width());
    EXPECT_EQ(place_of(frame.GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd).top, volumes.bottom);

    // A side the bar does not allow leaves it where it is.
    frame.DockControlBar(&frame.m_wndVolumes, AFX_IDW_DOCKBAR_RIGHT);
    // The whole rectangle is compared with the one taken before the call, so neither a move nor a
    // change of size would pass.
    EXPECT_EQ(place_of(frame.m_wndVolumes.m_hWnd), volumes);
}

class Commands : public FrameTest {
protected:
    // Presses and releases the mouse in the middle of the command's button. Both events fall
    // inside the button, as a click needs. Disabled buttons get the same input, so whether a
    // command follows is up to the toolbar.
    void click(CToolBar &bar, UINT command)
    {
        CRect rect;
        bar.GetItemRect(bar.CommandToIndex(command), rect);
        CPoint middle = rect.CenterPoint();
        input(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
        input(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
        pump();
    }
};

TEST_F(Commands, ToolbarClicksReachTheRouteAndDisabledButtonsSendNothing)
{
    CMainFrame &frame = make_frame();
    // Sent by hand because pump() has no idle time, when a program's loop would do it. TRUE asks
    // for buttons without a handler to be disabled.
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    CToolBarCtrl &buttons = frame.m_wndToolBar.GetToolBarCtrl();
    EXPECT_TRUE(buttons.IsButtonEnabled(ID_FILE_NEW)) << "the frame handles it";
    EXPECT_TRUE(buttons.IsButtonEnabled(ID_FILE_OPEN)) << "the view handles it";
    EXPECT_FALSE(buttons.IsButtonEnabled(ID_VOLUME_MOUNT)) << "its update handler says no";
    EXPECT_FALSE(buttons.IsButtonEnabled(ID_VOLUME_DISMOUNT)) << "nobody handles it";

    // All four buttons are clicked, but only the two enabled ones may leave a trace: one command
    // at the frame and one at the view.
    for (UINT command : {ID_FILE_NEW, ID_FILE_OPEN, ID_VOLUME_MOUNT, ID_VOLUME_DISMOUNT})
        click(frame.m_wndToolBar, command);
    EXPECT_EQ(CMainFrame::commands, std::vector<UINT>{ID_FILE_NEW});
    EXPECT_EQ(CVolumeView::commands, std::vector<UINT>{ID_FILE_OPEN});

    // The flag alone doesn't change the button; the next update asks the handler again and enables
    // it.
    CMainFrame::mount_enabled = true;
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    click(frame.m_wndToolBar, ID_VOLUME_MOUNT);
    // The earlier entry is still there, so the list also shows that the last click was recorded
    // once.
    EXPECT_EQ(CMainFrame::commands, (std::vector<UINT>{ID_FILE_NEW, ID_VOLUME_MOUNT}));
}

TEST_F(Commands, AMenuPopupGreysTheCommandsNobodyEnables)
{
    CMainFrame &frame = make_frame();
    HMENU volume = ::GetSubMenu(::GetMenu(frame.m_hWnd), 1);
    // What Windows sends before a popup opens: the popup, its position 1 in the menu bar, and
    // FALSE because it isn't the system menu. Mount is greyed by its update handler, Dismount for
    // want of any handler.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(volume), MAKELPARAM(1, FALSE));
    EXPECT_TRUE(::GetMenuState(volume, ID_VOLUME_MOUNT, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(::GetMenuState(volume, ID_VOLUME_DISMOUNT, MF_BYCOMMAND) & MF_GRAYED);
    CMainFrame::mount_enabled = true;
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(volume), MAKELPARAM(1, FALSE));
    EXPECT_FALSE(::GetMenuState(volume, ID_VOLUME_MOUNT, MF_BYCOMMAND) & MF_GRAYED);

    // The item was greyed by the passes above, and with this flag off an item without a handler is
    // not touched, so it stays grey.
    frame.m_bAutoMenuEnable = FALSE;
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(volume), MAKELPARAM(1, FALSE));
    EXPECT_TRUE(::GetMenuState(volume, ID_VOLUME_DISMOUNT, MF_BYCOMMAND) & MF_GRAYED)
        << "without automatic enabling the frame leaves an item as it was";
}

TEST_F(Commands, TheStatusBarShowsAHotMenuItemsPromptUntilTheMenuCloses)
{
    CMainFrame &frame = make_frame();
    HWND status = frame.m_wndStatusBar.m_hWnd;
    EXPECT_EQ(frame.GetMessageBar(), &frame.m_wndStatusBar);
    HMENU file = ::GetSubMenu(::GetMenu(frame.m_hWnd), 0);
    frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_NEW, MF_HILITE), reinterpret_cast<LPARAM>(file));
    // In simple mode one text covers the whole bar, so the prompt doesn't overwrite the panes.
    EXPECT_TRUE(::SendMessageA(status, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(simple_text(status), "Create a new volume");
    // For an item that opens a popup the low word is its position, here 1, not a command id, so no
    // string may be looked up for it.
    frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(1, MF_HILITE | MF_POPUP), reinterpret_cast<LPARAM>(::GetMenu(frame.m_hWnd)));
    EXPECT_EQ(simple_text(status), "") << "a popup has no prompt";

    // Flags of 0xFFFF with a null menu say that the menu has closed. No pump() follows, so the
    // panes must be back by the time SendMessage returns.
    frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_FALSE(::SendMessageA(status, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Ready");
}

TEST_F(Commands, PassingOverAButtonShowsItsPromptAndItsTipIsTheRestOfItsString)
{
    CMainFrame &frame = make_frame();
    CToolBar &bar = frame.m_wndToolBar;
    CRect open;
    bar.GetItemRect(bar.CommandToIndex(ID_FILE_OPEN), open);
    input(bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(open.CenterPoint().x, open.CenterPoint().y));
    pump();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Open a volume file");
    // Still within the bar, whose row is 26 high, but at x = 500, past the buttons. Leaving the
    // button brings the idle text back.
    input(bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    pump();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Ready");

    // A command's string holds the prompt, a line break and then the tip; the status bar shows the
    // first part and the tip the second.
    EXPECT_EQ(win32::ui::toolbar_tip_at(bar.m_hWnd, open.CenterPoint()), "Open");
    CRect fresh;
    bar.GetItemRect(bar.CommandToIndex(ID_FILE_NEW), fresh);
    EXPECT_EQ(win32::ui::toolbar_tip_at(bar.m_hWnd, fresh.CenterPoint()), "New volume");
}

TEST_F(Commands, SetMessageTextTakesATextOrACommandsPrompt)
{
    CMainFrame &frame = make_frame();
    frame.SetMessageText("Mounting...");
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Mounting...");
    // A number picks the overload that loads the command's string and shows the part before the
    // line break.
    frame.SetMessageText(ID_VOLUME_DISMOUNT);
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Dismount the selected volume");
}

} // namespace
} // namespace frame_test
