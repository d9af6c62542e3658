// The control bars on their own: a toolbar from its resource and its buttons' styles, a status
// bar's indicator panes, and the docking bar's child dialog and the drag of its edge.
#include "FrameFixture.h"

namespace frame_test {
namespace {

using Bars = FrameTest;

// The resource's order fixes both indexes and pictures. A separator takes an index but no picture,
// so the button at index 3 uses picture 2.
TEST_F(Bars, LoadToolBarMakesTheResourcesButtonsWithPicturesInTurn)
{
    CMainFrame &frame = make_frame();
    CToolBar &bar = frame.m_wndToolBar;
    CToolBarCtrl &control = bar.GetToolBarCtrl();
    EXPECT_EQ(control.GetButtonCount(), 5);
    struct Expected {
        int index;
        UINT id;
        UINT style;
        int image;
    };
    for (auto [index, id, style, image] : {Expected{0, ID_FILE_NEW, TBBS_BUTTON, 0}, Expected{1, ID_FILE_OPEN, TBBS_BUTTON, 1},
                                           Expected{2, ID_SEPARATOR, TBBS_SEPARATOR, 0},
                                           Expected{3, ID_VOLUME_MOUNT, TBBS_BUTTON, 2},
                                           Expected{4, ID_VOLUME_DISMOUNT, TBBS_BUTTON, 3}}) {
        // Starting at 99, a value no row expects, shows up an output that GetButtonInfo leaves
        // unset.
        UINT got_id = 99, got_style = 99;
        int got_image = 99;
        bar.GetButtonInfo(index, got_id, got_style, got_image);
        EXPECT_EQ(got_id, id) << index;
        EXPECT_EQ(got_style, style) << index;
        EXPECT_EQ(got_image, image) << index;
    }
    EXPECT_EQ(bar.CommandToIndex(ID_VOLUME_MOUNT), 3);
    EXPECT_EQ(bar.GetItemID(4), static_cast<UINT>(ID_VOLUME_DISMOUNT));
    // The size is the 16 by 15 picture with 7 added each way: 23 by 22, packed with the width in
    // the low word.
    EXPECT_EQ(control.SendMessage(TB_GETBUTTONSIZE), MAKELONG(16 + 7, 15 + 7));
    EXPECT_TRUE(control.GetStyle() & TBSTYLE_TOOLTIPS) << "CBRS_TOOLTIPS asks the control for tips";
    EXPECT_FALSE(bar.LoadToolBar(IDD_VOLUMES)) << "no such toolbar";
}

// The bar's style speaks of disabled where the control's state speaks of enabled, so that one bit
// is inverted on the way in and again on the way out. The test reads both sides to catch an
// inversion missing from either.
TEST_F(Bars, AButtonsStyleCarriesItsStateWithDisabledTurnedRound)
{
    CMainFrame &frame = make_frame();
    CToolBar &bar = frame.m_wndToolBar;
    bar.SetButtonStyle(0, TBBS_CHECKBOX | TBBS_CHECKED | TBBS_DISABLED);
    EXPECT_EQ(bar.GetButtonStyle(0), static_cast<UINT>(TBBS_CHECKBOX | TBBS_CHECKED | TBBS_DISABLED));
    CToolBarCtrl &control = bar.GetToolBarCtrl();
    EXPECT_FALSE(control.IsButtonEnabled(ID_FILE_NEW));
    EXPECT_TRUE(control.IsButtonChecked(ID_FILE_NEW));
    UINT id = 0, style = 0;
    int image = -1;
    bar.GetButtonInfo(0, id, style, image);
    EXPECT_EQ(id, static_cast<UINT>(ID_FILE_NEW)) << "the command and picture stay";
    EXPECT_EQ(image, 0);
    // A plain button style has no disabled bit, which must turn the control's enabled state on
    // again.
    bar.SetButtonStyle(0, TBBS_BUTTON);
    EXPECT_TRUE(control.IsButtonEnabled(ID_FILE_NEW));
}

// Pane 0 is the stretching message pane, found by ID_SEPARATOR, and pane 1 is the Caps Lock
// indicator. The bar keeps a pane's text apart from what its control displays, so the two are read
// separately.
TEST_F(Bars, IndicatorPanesAreAsWideAsTheirTextAndShowItWhileEnabled)
{
    CMainFrame &frame = make_frame();
    CStatusBar &bar = frame.m_wndStatusBar;
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_CAPS), 1);
    EXPECT_EQ(bar.CommandToIndex(ID_SEPARATOR), 0);
    EXPECT_EQ(bar.GetItemID(1), static_cast<UINT>(ID_INDICATOR_CAPS));
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_GT(width, 0);
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, static_cast<UINT>(SBPS_NOBORDERS | SBPS_STRETCH));

    CRect message, caps, whole;
    bar.GetItemRect(0, message);
    bar.GetItemRect(1, caps);
    bar.GetClientRect(whole);
    EXPECT_EQ(message.left, 0);
    EXPECT_GT(message.Width(), caps.Width()) << "the message pane stretches";
    EXPECT_LE(caps.right, whole.right);

    // Caps Lock's light is off: the indicator is disabled and shows nothing, though its text is
    // kept; pressing the key lights it.
    auto press_caps_lock = [&] {
        input(frame.m_hWnd, WM_KEYDOWN, VK_CAPITAL, 0);
        input(frame.m_hWnd, WM_KEYUP, VK_CAPITAL, 0);
        // The queued key messages have to be handled before the key's toggle state is read or the
        // indicator updated.
        pump();
    };
    // The low bit of GetKeyState is the toggle. The light may be on already, and the checks below
    // need it off to start with.
    if (::GetKeyState(VK_CAPITAL) & 1)
        press_caps_lock();
    // The indicator changes when the frame runs its idle update, so the message is sent by hand
    // after each change of the key.
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(bar.GetPaneStyle(1) & SBPS_DISABLED);
    EXPECT_EQ(bar.GetStatusBarCtrl().GetText(1), "");
    EXPECT_EQ(bar.GetPaneText(1), "CAP");
    press_caps_lock();
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(bar.GetPaneStyle(1) & SBPS_DISABLED);
    EXPECT_EQ(bar.GetStatusBarCtrl().GetText(1), "CAP");
    // Puts the light out again, so that the toggle does not carry over into what runs next.
    press_caps_lock();

    EXPECT_TRUE(bar.SetPaneText(0, "Mounted"));
    EXPECT_EQ(bar.GetPaneText(0), "Mounted");
    EXPECT_FALSE(bar.SetPaneText(5, "nowhere"));
    bar.SetPaneInfo(1, ID_INDICATOR_CAPS, SBPS_POPOUT, 80);
    bar.GetItemRect(1, caps);
    // 80 + 8 - 2 = 86.
    EXPECT_EQ(caps.Width(), 80 + 8 - 2) << "the width asked for and the pane's padding, less the border before it";
}

TEST_F(Bars, TheDockingBarHostsItsDialogBelowItsTitle)
{
    CMainFrame &frame = make_frame();
    CCoolBar &bar = frame.m_wndVolumes;
    EXPECT_EQ(bar.GetTitle(), "Volumes");
    CDialog *dialog = bar.GetChildDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(::GetParent(dialog->m_hWnd), bar.m_hWnd);
    EXPECT_NE(dialog->GetDlgItem(IDC_VOLUME_LIST), nullptr);
    // The dialog fills what the title and the drag edge leave: its top meets the caption's bottom,
    // its right side meets the edge, and it reaches down to the bottom of the bar.
    CRect placed = place_of(dialog->m_hWnd);
    EXPECT_EQ(placed.top, bar.GetCaptionRect().bottom);
    EXPECT_EQ(placed.right, bar.GetEdgeRect().left);
    EXPECT_EQ(placed.bottom, client_of(bar.m_hWnd).bottom);

    CCoolBar right_bar;
    EXPECT_FALSE(right_bar.Create("Right", &frame, CSize(100, 100), cool_bar_id + 1, WS_CHILD | CBRS_RIGHT))
        << "only the left and top sides";
}

// Plays a whole drag of the docking bar's edge through the input queue. The tests differ in the
// distance and in the message that ends the drag, and then compare the bar's extent with
// cool_bar_width.
class Dragging : public FrameTest {
protected:
    // Presses on the bar's edge, moves half of dx over the view and the rest over the bar, and
    // ends with `last`. Every input is queued before the bar's loop takes the first, so each
    // point is given to a window that has not moved by then: the view before the bar grows, the
    // bar, whose left edge stays where it is.
    void drag(CMainFrame &frame, int dx, UINT last, WPARAM key = 0)
    {
        CCoolBar &bar = frame.m_wndVolumes;
        CPoint start = bar.GetEdgeRect().CenterPoint();
        HWND view = frame.GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd;
        // The point is worked out in the bar's coordinates, then mapped to the view's, because
        // that move is addressed to the view.
        POINT halfway{start.x + dx / 2, start.y};
        ::MapWindowPoints(bar.m_hWnd, view, &halfway, 1);
        // Both ends of the drag are in the bar's coordinates. A far leftward drag makes x
        // negative, which survives the packing as a signed 16-bit value.
        LPARAM end = MAKELPARAM(start.x + dx, start.y);
        input(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
        input(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(halfway.x, halfway.y));
        input(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, end);
        // A key message carries the key in wParam and no point, while a mouse message carries the
        // end point.
        if (last == WM_KEYDOWN)
            input(bar.m_hWnd, WM_KEYDOWN, key, 0);
        else
            input(bar.m_hWnd, last, 0, end);
        pump();
    }
};

TEST_F(Dragging, DraggingTheEdgeResizesTheBarAndTheViewFollows)
{
    CMainFrame &frame = make_frame();
    drag(frame, 60, WM_LBUTTONUP);
    EXPECT_EQ(frame.m_wndVolumes.GetExtent(), cool_bar_width + 60);
    CRect bar = place_of(frame.m_wndVolumes.m_hWnd);
    EXPECT_EQ(bar.Width(), cool_bar_width + 60);
    // The view must start exactly where the widened bar ends, with neither gap nor overlap.
    EXPECT_EQ(place_of(frame.GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd).left, bar.right);

    // It keeps that size as the frame changes.
    frame.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(place_of(frame.m_wndVolumes.m_hWnd).Width(), cool_bar_width + 60);
}

// Both endings come after the moves, so the bar has had the chance to grow by 40 and must return
// to its starting width. The second drag begins from that restored width.
TEST_F(Dragging, EscapeOrACancelPutsTheOldSizeBack)
{
    CMainFrame &frame = make_frame();
    drag(frame, 40, WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(frame.m_wndVolumes.GetExtent(), cool_bar_width);
    drag(frame, 40, WM_RBUTTONDOWN);
    EXPECT_EQ(frame.m_wndVolumes.GetExtent(), cool_bar_width);
}

// Both distances go far beyond the frame, so the limits decide the result. The lower one leaves
// some width above zero, and the upper one leaves room to the right of the bar. The second drag
// starts from the smallest width.
TEST_F(Dragging, TheBarNeitherVanishesNorTakesTheWholeFrame)
{
    CMainFrame &frame = make_frame();
    drag(frame, -1000, WM_LBUTTONUP);
    int smallest = frame.m_wndVolumes.GetExtent();
    EXPECT_GT(smallest, 0);
    EXPECT_LT(smallest, cool_bar_width);
    drag(frame, 5000, WM_LBUTTONUP);
    EXPECT_LT(place_of(frame.m_wndVolumes.m_hWnd).right, client_of(frame.m_hWnd).right);
}

} // namespace
} // namespace frame_test
