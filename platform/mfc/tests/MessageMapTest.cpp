/*
 * Sends messages to real windows and checks which message map entry takes each one, how its
 * arguments are unpacked and what SendMessage returns. The handlers write what they received into
 * heard, and the tests compare that text with tables of cases. A derived class adds a map of its
 * own on top to show the order of lookup. The later tests run CCmdUI::DoUpdate against a window
 * object that is never created, because only its map is needed there. WM_TASKBAR_CREATED is shared
 * state, so a test that depends on it sets it first.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_VOLUME_MOUNT = 1001;
constexpr UINT ID_DRIVE_FIRST = 1100;
constexpr UINT ID_DRIVE_LAST = 1125;
constexpr UINT IDC_PASSWORD = 2001;
constexpr UINT IDC_LIST = 2002;
constexpr UINT IDC_DRIVES = 2003;
// The code field of NMHDR is unsigned, so a negative notification number needs the cast to match.
constexpr UINT NM_TEST_CLICK = static_cast<UINT>(-2);
constexpr UINT WM_APP_MOUNTED = WM_APP + 7;

// A program keeps RegisterWindowMessageA's answer in a variable; the map reads the variable
// when a message comes, so a number given after the map was first used still counts.
UINT WM_TASKBAR_CREATED = 0;
// Lies between 0xC000 and 0xFFFF, where RegisterWindowMessage takes its numbers from, so it cannot
// meet a WM_APP message.
constexpr UINT registered_number = 0xC123;

std::string text_of(CPoint point)
{
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

class CHandlingWnd : public CWnd {
public:
    // Public so that the tests can read and clear it; handlers of derived classes write to it too.
    std::vector<std::string> heard;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // FromHandlePermanent finds only attached objects and makes no temporary one, so "yes"
        // proves that the handle was mapped to this object before WM_CREATE came.
        heard.push_back(std::string("create ") + cs->lpszName + " attached " +
                        (FromHandlePermanent(m_hWnd) == this ? "yes" : "no"));
        // The base's result has to go back to the system: -1 from WM_CREATE would end the creation
        // of the window.
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { heard.push_back("timer " + std::to_string(nIDEvent)); }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        heard.push_back("size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnMove(int x, int y) { heard.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        heard.push_back("lbuttondown " + std::to_string(nFlags) + " " + text_of(point));
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        // The two numbers come from the halves of lParam: MAKELPARAM(2, 0x1C) gives a repeat count
        // of 2 and flags of 28.
        heard.push_back("keydown " + std::to_string(nChar) + " " + std::to_string(nRepCnt) + " " +
                        std::to_string(nFlags));
    }
    afx_msg void OnContextMenu(CWnd *pWnd, CPoint pos)
    {
        // Comparing pointers shows that the handle in wParam was turned into this very object and
        // not into a temporary wrapper.
        heard.push_back(std::string("contextmenu ") + (pWnd == this ? "self " : "other ") + text_of(pos));
    }
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *, UINT nCtlColor)
    {
        // The device context is only written down as a number and never drawn on, so the cases may
        // pass a made-up handle: 0x1234 is heard as 4660.
        heard.push_back("ctlcolor " + std::to_string(nCtlColor) + " " +
                        std::to_string(reinterpret_cast<UINT_PTR>(pDC->m_hDC)));
        // No real brush, just a value to recognise when it comes back as the message's result.
        return reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x77));
    }
    afx_msg BOOL OnQueryEndSession()
    {
        heard.push_back("queryendsession");
        // The default procedure would answer TRUE, so FALSE shows that the handler's own answer is
        // returned.
        return FALSE;
    }
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
    {
        heard.push_back("devicechange " + std::to_string(nEventType) + " " + std::to_string(dwData));
        return TRUE;
    }
    afx_msg void OnActivate(UINT nState, CWnd *pWndOther, BOOL bMinimized)
    {
        heard.push_back("activate " + std::to_string(nState) + (pWndOther ? " other " : " none ") +
                        std::to_string(bMinimized));
    }
    // Answers through the structure and writes nothing to heard, so a test that sends this message
    // must not count an entry for it.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO *lpMMI) { lpMMI->ptMinTrackSize = {320, 240}; }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar)
    {
        heard.push_back("vscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos) +
                        (pScrollBar ? " bar" : " none"));
    }
    afx_msg void OnMount() { heard.push_back("mount"); }
    // One handler serves the whole range and is told the id: 1125 is heard as drive 25.
    afx_msg void OnDrive(UINT nID) { heard.push_back("drive " + std::to_string(nID - ID_DRIVE_FIRST)); }
    afx_msg void OnPasswordChange() { heard.push_back("password changed"); }
    afx_msg void OnListSelChange() { heard.push_back("list selection"); }
    afx_msg void OnDrivesClick(NMHDR *pNMHDR, LRESULT *pResult)
    {
        // The result of a notification travels through pResult; SendMessage then returns this 5.
        heard.push_back("drives click " + std::to_string(pNMHDR->idFrom));
        *pResult = 5;
    }
    afx_msg LRESULT OnMounted(WPARAM wParam, LPARAM lParam)
    {
        heard.push_back("mounted " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 99;
    }
    afx_msg LRESULT OnTaskbarCreated(WPARAM, LPARAM)
    {
        heard.push_back("taskbar created");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// ON_COMMAND entries match code 0, while the edit and list box entries match the control's id
// together with its notification code. EN_CHANGE from IDC_LIST therefore finds no entry, although
// both numbers occur in the map.
BEGIN_MESSAGE_MAP(CHandlingWnd, CWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CONTEXTMENU()
ON_WM_CTLCOLOR()
ON_WM_QUERYENDSESSION()
ON_WM_DEVICECHANGE()
ON_WM_ACTIVATE()
ON_WM_GETMINMAXINFO()
ON_WM_VSCROLL()
ON_COMMAND(ID_VOLUME_MOUNT, OnMount)
ON_COMMAND_RANGE(ID_DRIVE_FIRST, ID_DRIVE_LAST, OnDrive)
ON_EN_CHANGE(IDC_PASSWORD, OnPasswordChange)
ON_LBN_SELCHANGE(IDC_LIST, OnListSelChange)
ON_NOTIFY(NM_TEST_CLICK, IDC_DRIVES, OnDrivesClick)
ON_MESSAGE(WM_APP_MOUNTED, OnMounted)
ON_REGISTERED_MESSAGE(WM_TASKBAR_CREATED, OnTaskbarCreated)
END_MESSAGE_MAP()

// A derived class's entries come before its base's: its own timer handler wins, the rest is
// the base's.
class CDerivedWnd : public CHandlingWnd {
protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent) { heard.push_back("derived timer " + std::to_string(nIDEvent)); }
    DECLARE_MESSAGE_MAP()
};

// Naming CHandlingWnd as the base links the two maps; without that link the messages other than
// WM_TIMER would miss their handlers.
BEGIN_MESSAGE_MAP(CDerivedWnd, CHandlingWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class MessageMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateEx(0, nullptr, "Korvana", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr));
        // Creating the window already sends messages that the handlers write down, so the list is
        // emptied before a test starts counting.
        window.heard.clear();
    }
    void TearDown() override
    {
        window.DestroyWindow();
        // Drops the temporary CWnd objects made for handles during the test, so none is left over
        // for the next one.
        CWnd::DeleteTempMap();
    }

    CDerivedWnd window;
};

// One message to send, with the single line that heard should hold afterwards and the result
// SendMessage should return.
struct Case {
    const char *name;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    const char *heard;
    LRESULT answer;
};

// Packed values must be taken apart with their signs: MAKELPARAM(-5, 12) holds 0xFFFB in its low
// word and has to arrive as -5, not 65531. The colour messages share one handler and are told
// apart by their distance from WM_CTLCOLORMSGBOX, which is 6 for a static and 1 for an edit. A
// handled command answers 1, although its handler returns nothing.
const Case cases[] = {
    {"timer of the derived class", WM_TIMER, 3, 0, "derived timer 3", 0},
    {"size", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "size 2 640x480", 0},
    {"move with a negative place", WM_MOVE, 0, MAKELPARAM(-5, 12), "move -5,12", 0},
    {"left button", WM_LBUTTONDOWN, 1, MAKELPARAM(15, -3), "lbuttondown 1 15,-3", 0},
    {"key with repeat and flags", WM_KEYDOWN, VK_RETURN, MAKELPARAM(2, 0x1C), "keydown 13 2 28", 0},
    {"static's colour", WM_CTLCOLORSTATIC, 0x1234, 0, "ctlcolor 6 4660", 0x77},
    {"edit's colour", WM_CTLCOLOREDIT, 0x10, 0, "ctlcolor 1 16", 0x77},
    {"end of session refused", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, "queryendsession", FALSE},
    {"device arrival", WM_DEVICECHANGE, 0x8000, 0x4242, "devicechange 32768 16962", TRUE},
    {"activation", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "activate 2 none 1", 0},
    {"scroll without a bar", WM_VSCROLL, MAKEWPARAM(5, 40), 0, "vscroll 5 40 none", 0},
    {"menu command", WM_COMMAND, MAKEWPARAM(ID_VOLUME_MOUNT, 0), 0, "mount", 1},
    {"command in a range", WM_COMMAND, MAKEWPARAM(ID_DRIVE_FIRST + 25, 0), 0, "drive 25", 1},
    {"edit change", WM_COMMAND, MAKEWPARAM(IDC_PASSWORD, EN_CHANGE), 0, "password changed", 1},
    {"list selection", WM_COMMAND, MAKEWPARAM(IDC_LIST, LBN_SELCHANGE), 0, "list selection", 1},
    {"message by number", WM_APP_MOUNTED, 4, 8, "mounted 4 8", 99},
    {"registered message", registered_number, 0, 0, "taskbar created", 0},
};

TEST_F(MessageMap, EachEntryGetsItsMessageWithTheArgumentsItsHandlerNames)
{
    // Has to come before the loop, since the last case is found only while the variable holds this
    // number.
    WM_TASKBAR_CREATED = registered_number;
    for (const Case &one : cases) {
        window.heard.clear();
        LRESULT answer = window.SendMessage(one.message, one.wparam, one.lparam);
        // Exactly one entry also shows that the base's timer handler did not run after the derived
        // one, and it guards the access to heard[0].
        ASSERT_EQ(window.heard.size(), 1u) << one.name;
        EXPECT_EQ(window.heard[0], one.heard) << one.name;
        EXPECT_EQ(answer, one.answer) << one.name;
    }
}

TEST_F(MessageMap, MessagesNobodyHandlesGoToTheDefaultProcedure)
{
    // Each case misses an entry narrowly: 1126 is one past the inclusive range that ends at 1125,
    // and WM_APP + 8 is one past WM_APP_MOUNTED.
    const Case unhandled[] = {
        {"command of another id", WM_COMMAND, MAKEWPARAM(ID_DRIVE_LAST + 1, 0), 0, "", 0},
        {"edit change of another control", WM_COMMAND, MAKEWPARAM(IDC_LIST, EN_CHANGE), 0, "", 0},
        {"a message without an entry", WM_APP + 8, 1, 2, "", 0},
        {"a registered message before its registration", registered_number, 0, 0, "", 0},
    };
    // The test before may have left the number in the variable; at 0 the entry no longer matches
    // 0xC123.
    WM_TASKBAR_CREATED = 0;
    for (const Case &one : unhandled) {
        EXPECT_EQ(window.SendMessage(one.message, one.wparam, one.lparam), 0) << one.name;
        EXPECT_TRUE(window.heard.empty()) << one.name;
    }
    // The map has no entry for setting or getting a title, so the new text comes back only if the
    // default procedure got both messages.
    window.SetWindowText("Renamed");
    CString title;
    window.GetWindowText(title);
    EXPECT_STREQ(title, "Renamed");
}

TEST_F(MessageMap, ANotificationReachesItsEntryWithItsHeaderAndGivesItsAnswer)
{
    NMHDR header{nullptr, IDC_DRIVES, NM_TEST_CLICK};
    EXPECT_EQ(window.SendMessage(WM_NOTIFY, IDC_DRIVES, reinterpret_cast<LPARAM>(&header)), 5);
    ASSERT_EQ(window.heard.size(), 1u);
    EXPECT_EQ(window.heard[0], "drives click 2003");

    // The same code from another control: the entry asks for both code and id, so the answer is 0
    // and heard keeps its one line.
    NMHDR other{nullptr, IDC_LIST, NM_TEST_CLICK};
    EXPECT_EQ(window.SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(window.heard.size(), 1u);
}

TEST_F(MessageMap, HandlersGetObjectsForTheHandlesInTheirMessages)
{
    window.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.m_hWnd), MAKELPARAM(100, 200));
    MINMAXINFO limits{};
    window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // Two messages were sent, but the one about sizes leaves its mark in limits only.
    ASSERT_EQ(window.heard.size(), 1u);
    EXPECT_EQ(window.heard[0], "contextmenu self 100,200");
    EXPECT_EQ(limits.ptMinTrackSize.x, 320);
    EXPECT_EQ(limits.ptMinTrackSize.y, 240);
}

TEST(MessageMapCreation, TheObjectIsAttachedBeforeItsWindowsCreateMessage)
{
    // Uses its own object because the fixture clears heard after creation, and here the messages
    // of the creation itself are what counts.
    CHandlingWnd window;
    // A popup without border or caption has a client area as large as the window, hence the size
    // 200x100 heard below.
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Mounting", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_GE(window.heard.size(), 3u);
    EXPECT_EQ(window.heard[0], "create Mounting attached yes");
    EXPECT_EQ(window.heard[1], "size 0 200x100");
    // Kept aside because DestroyWindow sets m_hWnd to null, and the handle is needed afterwards to
    // show that the map forgot it.
    HWND handle = window.m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(handle), &window);
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

// Stands for a menu item: remembers what the route told it.
class CMenuItemUI : public CCmdUI {
public:
    // -1 means that nobody has set the state, which keeps it apart from FALSE and 0.
    int enabled = -1;
    int checked = -1;
    CString text;

    void Enable(BOOL bOn) override
    {
        enabled = bOn;
        // Tells DoUpdate that the state has been decided. Without it DoUpdate would go by the
        // command handler, and OnDismount's entry would enable the item while nothing is mounted.
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override { checked = nCheck; }
    void SetText(LPCTSTR lpszText) override { text = lpszText; }
};

constexpr UINT ID_VOLUME_DISMOUNT = 1002;
constexpr UINT ID_VIEW_TOOLBAR = 1003;
constexpr UINT ID_HELP_ABOUT = 1004;

class CUpdatingWnd : public CWnd {
public:
    BOOL mounted = FALSE;

protected:
    // Empty, because its entry in the map is all that matters: it makes the command count as
    // handled.
    afx_msg void OnDismount() {}
    afx_msg void OnUpdateDismount(CCmdUI *pCmdUI) { pCmdUI->Enable(mounted); }
    afx_msg void OnUpdateToolbar(CCmdUI *pCmdUI)
    {
        pCmdUI->SetCheck(1);
        pCmdUI->SetText("Toolbar\tCtrl+T");
    }
    afx_msg void OnAbout() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdatingWnd, CWnd)
ON_COMMAND(ID_VOLUME_DISMOUNT, OnDismount)
ON_UPDATE_COMMAND_UI(ID_VOLUME_DISMOUNT, OnUpdateDismount)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateToolbar)
ON_COMMAND(ID_HELP_ABOUT, OnAbout)
END_MESSAGE_MAP()

TEST(CommandUpdate, TheUpdateHandlerSetsTheItemsState)
{
    CUpdatingWnd window;
    CMenuItemUI dismount;
    dismount.m_nID = ID_VOLUME_DISMOUNT;
    // TRUE reports that an update handler was found, not that the item is enabled; the item is
    // disabled here.
    EXPECT_TRUE(dismount.DoUpdate(&window, TRUE));
    EXPECT_EQ(dismount.enabled, FALSE);
    window.mounted = TRUE;
    EXPECT_TRUE(dismount.DoUpdate(&window, TRUE));
    EXPECT_EQ(dismount.enabled, TRUE);

    CMenuItemUI toolbar;
    toolbar.m_nID = ID_VIEW_TOOLBAR;
    EXPECT_TRUE(toolbar.DoUpdate(&window, TRUE));
    EXPECT_EQ(toolbar.checked, 1);
    EXPECT_STREQ(toolbar.text, "Toolbar\tCtrl+T");
    // Its handler said nothing of enabling, and no command handler stands behind it.
    EXPECT_EQ(toolbar.enabled, FALSE);
}

TEST(CommandUpdate, WithoutAnUpdateHandlerAnItemIsEnabledWhenItsCommandIsHandled)
{
    CUpdatingWnd window;
    CMenuItemUI about;
    about.m_nID = ID_HELP_ABOUT;
    // FALSE because there is no update handler, yet the entry for OnAbout is enough to enable the
    // item.
    EXPECT_FALSE(about.DoUpdate(&window, TRUE));
    EXPECT_EQ(about.enabled, TRUE);
    CMenuItemUI unknown;
    unknown.m_nID = 4711;
    EXPECT_FALSE(unknown.DoUpdate(&window, TRUE));
    EXPECT_EQ(unknown.enabled, FALSE);
    CMenuItemUI untouched;
    untouched.m_nID = 4711;
    // With FALSE an item without handlers is not disabled, so Enable is never called and the -1
    // stays.
    untouched.DoUpdate(&window, FALSE);
    EXPECT_EQ(untouched.enabled, -1);
}

} // namespace
