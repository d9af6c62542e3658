// Reflection: what a parent gets for a control goes to the control's own entries first, and the
// parent's map sees it only when the control left it alone.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDC_DRIVES = 3001;
// The codes are negative numbers cast to UINT, and the parent's handler casts them back to int
// before logging, so NM_TEST_PICK reads "-21" in the log.
constexpr UINT NM_TEST_PICK = static_cast<UINT>(-21);
constexpr UINT NM_TEST_PASS = static_cast<UINT>(-22);
constexpr UINT NM_TEST_PARENT_ONLY = static_cast<UINT>(-23);
constexpr UINT CN_TEST_PASS = 7;
// Made from plain numbers, not by GDI. The tests only compare them, so two different non-null
// values are enough to tell whose answer came back.
const auto control_brush = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x5A));
const auto parent_brush = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x6B));

// Each handler appends a line as it runs. The tests compare the whole vector, so they check the
// order of the calls and also that nobody else was called.
std::vector<std::string> heard;

// A control that answers some of its own notifications and commands; NM_TEST_PASS and
// CN_TEST_PASS it hears and passes on; its colour only for a static.
class CReflectingCtrl : public CWnd {
protected:
    // A void handler has no way to decline: running it settles the notification, and the 11 it
    // writes is what the sender gets.
    afx_msg void OnPick(NMHDR *, LRESULT *pResult)
    {
        heard.push_back("control pick");
        *pResult = 11;
    }
    // The 12 does not survive. FALSE sends the notification on, and the parent writes 21 over it
    // in the same result.
    afx_msg BOOL OnPass(NMHDR *, LRESULT *pResult)
    {
        heard.push_back("control pass");
        *pResult = 12;
        return FALSE;
    }
    afx_msg void OnClicked() { heard.push_back("control clicked"); }
    afx_msg BOOL OnPassCommand()
    {
        heard.push_back("control command");
        return FALSE;
    }
    // A null brush means the control has no answer, so the question goes on to whoever asked or to
    // the default. The type code is logged even then, which shows the control was asked.
    afx_msg HBRUSH CtlColor(CDC *, UINT nCtlColor)
    {
        heard.push_back("control colour " + std::to_string(nCtlColor));
        return nCtlColor == CTLCOLOR_STATIC ? control_brush : nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

// The plain entries always count as handled, while the _EX ones let the handler's BOOL decide.
// Swapping one kind for the other changes what the parent hears.
BEGIN_MESSAGE_MAP(CReflectingCtrl, CWnd)
ON_NOTIFY_REFLECT(NM_TEST_PICK, OnPick)
ON_NOTIFY_REFLECT_EX(NM_TEST_PASS, OnPass)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
ON_CONTROL_REFLECT_EX(CN_TEST_PASS, OnPassCommand)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// Parents, a plain window and a frame, with handlers for every one of them.
#define PARENT_HANDLERS                                                                                              \
protected:                                                                                                           \
    afx_msg void OnDrivesNotify(NMHDR *pNMHDR, LRESULT *pResult)                                                     \
    {                                                                                                                \
        heard.push_back("parent notify " + std::to_string(static_cast<int>(pNMHDR->code)));                          \
        *pResult = 21;                                                                                               \
    }                                                                                                                \
    afx_msg void OnDrivesCommand() { heard.push_back("parent command"); }                                            \
    DECLARE_MESSAGE_MAP()

class CParentWnd : public CWnd {
    PARENT_HANDLERS
};

// The test keeps the frame as a member, so it does not delete itself when its window goes.
class CParentFrame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
    PARENT_HANDLERS
};

// The parent also has entries for the codes the control keeps, NM_TEST_PICK and BN_CLICKED.
// Without them, a log with no parent line would prove nothing about reflection.
#define PARENT_ENTRIES                                                                                               \
    ON_NOTIFY(NM_TEST_PICK, IDC_DRIVES, OnDrivesNotify)                                                              \
    ON_NOTIFY(NM_TEST_PASS, IDC_DRIVES, OnDrivesNotify)                                                              \
    ON_NOTIFY(NM_TEST_PARENT_ONLY, IDC_DRIVES, OnDrivesNotify)                                                       \
    ON_BN_CLICKED(IDC_DRIVES, OnDrivesCommand)                                                                       \
    ON_CONTROL(CN_TEST_PASS, IDC_DRIVES, OnDrivesCommand)                                                            \
    ON_CONTROL(BN_DOUBLECLICKED, IDC_DRIVES, OnDrivesCommand)

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
PARENT_ENTRIES
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CParentFrame, CFrameWnd)
PARENT_ENTRIES
END_MESSAGE_MAP()

// A parent whose colour handler calls the base, which asks the control first.
class CColouringParent : public CWnd {
protected:
    // The line is logged before the base call, so the parent comes ahead of the control in the
    // log. For a static the base brings back control_brush; for an edit the control gives null and
    // parent_brush is returned.
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
    {
        heard.push_back("parent colour");
        HBRUSH brush = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        return brush ? brush : parent_brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouringParent, CWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

template <typename Parent> class Reflection : public ::testing::Test {
protected:
    void SetUp() override
    {
        heard.clear();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Drives", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        // Creating the button through the CWnd object ties its handle to that object, which is how
        // reflection finds the control's map. The id is the one the parent's entries match.
        ASSERT_TRUE(control.Create("Button", "Drive", WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 30), &parent, IDC_DRIVES));
    }
    void TearDown() override
    {
        // Destroying the parent takes the child window with it, while both C++ objects are still
        // alive to receive their last messages.
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }

    // SendMessage returns only after the handlers have run, so a header on the stack lives long
    // enough. The return value is what the last handler wrote to its result.
    LRESULT notify(UINT code)
    {
        NMHDR header{control.GetSafeHwnd(), IDC_DRIVES, code};
        return parent.SendMessage(WM_NOTIFY, IDC_DRIVES, reinterpret_cast<LPARAM>(&header));
    }
    // The code goes in the high word and the id in the low one: code 7 with id 3001 gives 0x70BB9.
    // BN_CLICKED is 0, so there the non-null lParam is what marks the command as a control's.
    void command(UINT code)
    {
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DRIVES, code), reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
    }

    Parent parent;
    CReflectingCtrl control;
};

// One row: the code to send, the exact log it must leave and the result the sender must get.
struct NotifyCase {
    const char *name;
    UINT code;
    std::vector<std::string> heard;
    LRESULT answer;
};

const NotifyCase notify_cases[] = {
    {"the control's entry keeps it from the parent", NM_TEST_PICK, {"control pick"}, 11},
    {"an _EX entry's FALSE lets the parent answer after it", NM_TEST_PASS, {"control pass", "parent notify -22"}, 21},
    {"a code the control has no entry for is the parent's", NM_TEST_PARENT_ONLY, {"parent notify -23"}, 21},
};

struct CommandCase {
    const char *name;
    UINT code;
    std::vector<std::string> heard;
};

const CommandCase command_cases[] = {
    {"the control's entry keeps it from the parent", BN_CLICKED, {"control clicked"}},
    {"an _EX entry's FALSE lets the parent have it after it", CN_TEST_PASS, {"control command", "parent command"}},
    {"a code the control has no entry for is the parent's", BN_DOUBLECLICKED, {"parent command"}},
};

using Parents = ::testing::Types<CParentWnd, CParentFrame>;
TYPED_TEST_SUITE(Reflection, Parents);

TYPED_TEST(Reflection, NotificationsGoToTheControlBeforeTheParent)
{
    for (const NotifyCase &c : notify_cases) {
        // SetUp clears the log once per test, not per row, so without this the lines of earlier
        // rows would pile up.
        heard.clear();
        EXPECT_EQ(this->notify(c.code), c.answer) << c.name;
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

TYPED_TEST(Reflection, ControlCommandsGoToTheControlBeforeTheParent)
{
    for (const CommandCase &c : command_cases) {
        heard.clear();
        this->command(c.code);
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

// A notification from the parent itself (a window notifying its own map) is not reflected.
TYPED_TEST(Reflection, ANotificationFromTheParentItselfIsItsOwn)
{
    // The sender is the parent's own window, although the id is still the control's. If the id
    // alone decided, the control would answer 11 instead of the parent's 21.
    NMHDR header{this->parent.GetSafeHwnd(), IDC_DRIVES, NM_TEST_PICK};
    EXPECT_EQ(this->parent.SendMessage(WM_NOTIFY, IDC_DRIVES, reinterpret_cast<LPARAM>(&header)), 21);
    EXPECT_EQ(heard, std::vector<std::string>{"parent notify -21"});
}

// A control without an object of the framework is no one to reflect to.
TYPED_TEST(Reflection, AControlWithoutAnObjectLeavesItToTheParent)
{
    // Created through the API directly, so no CWnd is attached to the handle. It shares its id
    // with the fixture's control, which must stay silent: the sender's handle counts, not the id.
    // For a child window the menu argument carries the id.
    HWND plain = ::CreateWindowExA(0, "Button", "Plain", WS_CHILD, 0, 40, 80, 20, this->parent.GetSafeHwnd(),
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DRIVES)), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    NMHDR header{plain, IDC_DRIVES, NM_TEST_PICK};
    EXPECT_EQ(this->parent.SendMessage(WM_NOTIFY, IDC_DRIVES, reinterpret_cast<LPARAM>(&header)), 21);
    EXPECT_EQ(heard, std::vector<std::string>{"parent notify -21"});
}

using ColourReflection = Reflection<CWnd>;
using ColourByParent = Reflection<CColouringParent>;

// 0x44 fills the place of the device context; the handlers here never draw with it. The type code
// a handler sees is the message's distance from WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC is 0x138 -
// 0x132 = 6, a button 3 and an edit 1.
LRESULT ask_colour(CWnd &parent, CWnd &control, UINT message)
{
    return parent.SendMessage(message, 0x44, reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
}

TEST_F(ColourReflection, AParentWithoutAColourHandlerTakesTheControlsBrush)
{
    EXPECT_EQ(ask_colour(parent, control, WM_CTLCOLORSTATIC), reinterpret_cast<LRESULT>(control_brush));
    EXPECT_EQ(heard, std::vector<std::string>{"control colour 6"});
}

TEST_F(ColourReflection, AControlThatGivesNoBrushLeavesTheColourToTheDefault)
{
    // The expected brush is taken from DefWindowProcA itself, so no particular default is fixed
    // here. That direct call bypasses the message maps and adds nothing to the log.
    EXPECT_EQ(ask_colour(parent, control, WM_CTLCOLORBTN),
              ::DefWindowProcA(parent.GetSafeHwnd(), WM_CTLCOLORBTN, 0x44,
                               reinterpret_cast<LPARAM>(control.GetSafeHwnd())));
    EXPECT_EQ(heard, std::vector<std::string>{"control colour 3"});
}

TEST_F(ColourByParent, AParentsHandlerGoesFirstAndItsBaseAsksTheControl)
{
    EXPECT_EQ(ask_colour(parent, control, WM_CTLCOLORSTATIC), reinterpret_cast<LRESULT>(control_brush));
    EXPECT_EQ(ask_colour(parent, control, WM_CTLCOLOREDIT), reinterpret_cast<LRESULT>(parent_brush));
    EXPECT_EQ(heard, (std::vector<std::string>{"parent colour", "control colour 6", "parent colour",
                                               "control colour 1"}));
}

} // namespace
