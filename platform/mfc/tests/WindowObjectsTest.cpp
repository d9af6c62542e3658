/*
 * Checks how CWnd objects are tied to window handles, using windows of a plain class whose own
 * procedure answers application messages with 7 and notes them in a shared list. The fixture makes
 * a parent and a child control with raw Win32 calls, so a test begins with handles that no
 * framework object owns. The tests then look the handles up, attach, subclass or create over them,
 * and read the return values to see who answered. An attached parent has to be detached before its
 * local object goes, because the fixture destroys that window itself.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char *plain_class = "KorvanaMfcTestPlain";
constexpr UINT WM_APP_PING = WM_APP + 1;
constexpr UINT WM_APP_ASK = WM_APP + 2;

// What the window's own procedure saw, for windows made without the framework.
std::vector<UINT> &own_procedure_heard()
{
    static std::vector<UINT> heard;
    return heard;
}

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The rest has to reach DefWindowProcA: a zero answer to WM_NCCREATE, for one, would make
    // CreateWindowExA fail.
    if (message >= WM_APP) {
        own_procedure_heard().push_back(message);
        return 7;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

class WindowObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static initializer runs once per process, so later tests reuse the atom; registering
        // the same name again would fail and give 0.
        static ATOM registered = [] {
            WNDCLASSA plain{};
            plain.lpfnWndProc = plain_procedure;
            plain.lpszClassName = plain_class;
            return RegisterClassA(&plain);
        }();
        ASSERT_NE(registered, 0);
        own_procedure_heard().clear();
        parent = CreateWindowExA(0, plain_class, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        // For a child window the menu argument carries the control id, by which GetDlgItem and
        // SubclassDlgItem find it later.
        control = CreateWindowExA(0, plain_class, "Control", WS_CHILD, 5, 5, 50, 20, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), nullptr, nullptr);
        ASSERT_TRUE(parent && control);
    }
    void TearDown() override
    {
        // Destroying the parent takes the control with it, so the control needs no call of its
        // own.
        DestroyWindow(parent);
        CWnd::DeleteTempMap();
    }

    static constexpr int control_id = 1005;
    HWND parent = nullptr;
    HWND control = nullptr;
};

TEST_F(WindowObjects, AForeignHandleGetsOneTemporaryObjectUntilIdleTime)
{
    CWnd *first = CWnd::FromHandle(parent);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_hWnd, parent);
    EXPECT_EQ(CWnd::FromHandle(parent), first);
    EXPECT_EQ(CWnd::FromHandlePermanent(parent), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    CString title;
    first->GetWindowText(title);
    EXPECT_STREQ(title, "Parent");
    EXPECT_EQ(first->GetDlgItem(control_id)->m_hWnd, control);
    // GetParent looks its result up in the same handle map, hence the identical pointer and not
    // merely an equal handle.
    EXPECT_EQ(CWnd::FromHandle(control)->GetParent(), first);
    // This deletes the object behind first, so from here on only the raw handle is used.
    CWnd::DeleteTempMap();
    EXPECT_EQ(CWnd::FromHandlePermanent(parent), nullptr);
    EXPECT_EQ(CWnd::FromHandle(parent)->m_hWnd, parent);
}

TEST_F(WindowObjects, AnAttachedObjectIsTheHandlesUntilDetached)
{
    CWnd object;
    ASSERT_TRUE(object.Attach(parent));
    // An object that already holds a handle refuses a second one and keeps the first.
    EXPECT_FALSE(object.Attach(control));
    EXPECT_EQ(CWnd::FromHandlePermanent(parent), &object);
    EXPECT_EQ(CWnd::FromHandle(parent), &object);
    EXPECT_EQ(object.Detach(), parent);
    EXPECT_EQ(object.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(parent), nullptr);
    // Attaching takes no messages: the window's own procedure still answers.
    EXPECT_EQ(SendMessageA(parent, WM_APP_PING, 0, 0), 7);
}

class CPingCounter : public CWnd {
public:
    int pings = 0;
    bool presubclassed = false;

protected:
    // Notes whether the handle was already in place when the hook ran.
    void PreSubclassWindow() override { presubclassed = m_hWnd != nullptr; }
    afx_msg LRESULT OnPing(WPARAM, LPARAM)
    {
        ++pings;
        // Default passes the current message on with its own parameters; the plain procedure
        // returns 7, so the sender gets 40 + 7 = 47.
        return 40 + Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPingCounter, CWnd)
ON_MESSAGE(WM_APP_PING, OnPing)
END_MESSAGE_MAP()

TEST_F(WindowObjects, ASubclassedControlsMessagesReachItsObjectFirst)
{
    CWnd parent_object;
    ASSERT_TRUE(parent_object.Attach(parent));
    CPingCounter counter;
    ASSERT_TRUE(counter.SubclassDlgItem(control_id, &parent_object));
    EXPECT_TRUE(counter.presubclassed);
    EXPECT_EQ(CWnd::FromHandlePermanent(control), &counter);

    // The handler sees the message first and Default hands it on to the control's own procedure.
    EXPECT_EQ(SendMessageA(control, WM_APP_PING, 0, 0), 47);
    EXPECT_EQ(counter.pings, 1);
    EXPECT_EQ(own_procedure_heard(), std::vector<UINT>({WM_APP_PING}));
    // What the map does not name goes straight to the control's procedure.
    EXPECT_EQ(SendMessageA(control, WM_APP_ASK, 0, 0), 7);
    EXPECT_EQ(own_procedure_heard().size(), 2u);

    // Unsubclassing puts the earlier procedure back and detaches the object, so the next ping
    // returns a bare 7 and the count stays at 1.
    EXPECT_EQ(counter.UnsubclassWindow(), control);
    EXPECT_EQ(SendMessageA(control, WM_APP_PING, 0, 0), 7);
    EXPECT_EQ(counter.pings, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(control), nullptr);
    parent_object.Detach();
}

TEST_F(WindowObjects, AControlMadeByCreateOfAForeignClassIsSubclassed)
{
    CPingCounter counter;
    CWnd parent_object;
    ASSERT_TRUE(parent_object.Attach(parent));
    // WS_CHILD is left to Create to add; the id and parent checks below depend on it.
    ASSERT_TRUE(counter.Create(plain_class, "Made", WS_VISIBLE, CRect(1, 2, 31, 22), &parent_object, 1006));
    EXPECT_EQ(::GetDlgCtrlID(counter.m_hWnd), 1006);
    EXPECT_EQ(::GetParent(counter.m_hWnd), parent);
    EXPECT_EQ(counter.SendMessage(WM_APP_PING), 47);
    EXPECT_EQ(counter.pings, 1);
    // Copied now, because the member is null once the window is gone.
    HWND made = counter.m_hWnd;
    parent_object.Detach();
    DestroyWindow(parent);
    // Cleared so that TearDown does not pass on a handle that is already destroyed.
    parent = nullptr;
    // The window went with its parent; its object let go of it.
    EXPECT_EQ(counter.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(made), nullptr);
}

class CSelfDeleting : public CWnd {
public:
    explicit CSelfDeleting(bool &deleted) : deleted_(deleted) {}
    ~CSelfDeleting() override { deleted_ = true; }

protected:
    // Deleting itself here means the object must come from new and must not be touched after its
    // window is destroyed.
    void PostNcDestroy() override { delete this; }

private:
    // The flag lives outside the object, so it can still be read after the deletion.
    bool &deleted_;
};

TEST_F(WindowObjects, PostNcDestroyIsTheObjectsLastCall)
{
    bool deleted = false;
    auto *window = new CSelfDeleting(deleted);
    ASSERT_TRUE(window->CreateEx(0, nullptr, "Goes", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND handle = window->m_hWnd;
    EXPECT_FALSE(deleted);
    DestroyWindow(handle);
    EXPECT_TRUE(deleted);
}

TEST_F(WindowObjects, CenterWindowPlacesAChildInTheMiddleOfItsParent)
{
    CWnd child;
    ASSERT_TRUE(child.Attach(control));
    child.CenterWindow();
    CRect parent_client, placed;
    ::GetClientRect(parent, parent_client);
    child.GetWindowRect(placed);
    // GetWindowRect gives screen coordinates; they are turned into the parent's client coordinates
    // before the centres are compared.
    CWnd::FromHandle(parent)->ScreenToClient(placed);
    EXPECT_EQ(placed.Size(), CSize(50, 20));
    // Halving whole pixels can round either way, so a difference of one is accepted.
    EXPECT_LE(std::abs(placed.CenterPoint().x - parent_client.CenterPoint().x), 1);
    EXPECT_LE(std::abs(placed.CenterPoint().y - parent_client.CenterPoint().y), 1);
    child.Detach();
}

} // namespace
