// Peers made, mirrored and destroyed as the model's windows are.
#include "BackedWindowFixture.h"

#include <QTest>
#include <QWindow>

#include <thread>

namespace ui_qt_test {
namespace {

// Follows peers from creation to destruction while the tests call ordinary window functions. After
// a call the test looks at the QWidget for the same change: geometry, visibility, title, parent
// or, through a QPointer, whether it still exists. Most changes are expected at once, without a
// pump; freeing a peer from inside its own message is expected only after one. The last test
// covers the rule that windows belong to Qt's thread.
class PeerLife : public BackedWindowTest {};

TEST_F(PeerLife, PeerMirrorsPlaceVisibilityEnablingAndTitle)
{
    // The rectangle gives edges, so 10, 20, 110, 70 is 100 wide and 50 high; MoveWindow below
    // takes width and height.
    HWND window = top(WS_POPUP, {10, 20, 110, 70});
    QWidget &widget = peer(window);
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(widget.geometry(), QRect(10, 20, 100, 50));
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(widget.isVisible());
    MoveWindow(window, 30, 40, 60, 70, TRUE);
    EXPECT_EQ(widget.geometry(), QRect(30, 40, 60, 70));
    EnableWindow(window, FALSE);
    EXPECT_FALSE(widget.isEnabled());
    SetWindowTextA(window, "Renamed");
    EXPECT_EQ(widget.windowTitle(), QString("Renamed"));
    ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(widget.isVisible());
}

TEST_F(PeerLife, ChildIsAQtChildAndAnOwnedWindowNamesItsOwner)
{
    HWND owner = top();
    HWND inner = child(owner);
    HWND owned = make(class_name, WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr);
    SetWindowLongPtrA(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    HWND owned_at_birth = CreateWindowExA(0, class_name, "owned", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, owner, nullptr,
                                          nullptr, nullptr);
    EXPECT_EQ(peer(inner).parentWidget(), &peer(owner));
    // An owned window is still top-level, so its peer has no parent widget. Ownership shows in the
    // transient parent of its QWindow, which exists only once the widget has a native window.
    EXPECT_EQ(peer(owned_at_birth).parentWidget(), nullptr);
    ASSERT_NE(peer(owned_at_birth).windowHandle(), nullptr);
    EXPECT_EQ(peer(owned_at_birth).windowHandle()->transientParent(), peer(owner).windowHandle());
    DestroyWindow(owned_at_birth);
}

TEST_F(PeerLife, DestroyingAWindowInsideItsOwnButtonUpFreesItsPeerLater)
{
    // Destroys the window while Qt is still delivering the mouse event to its widget. Deleting the
    // widget at that point would leave Qt working on freed memory, so it has to wait until the
    // event is over.
    reaction() = [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_LBUTTONUP)
            DestroyWindow(window);
        return std::nullopt;
    };
    HWND parent = top();
    HWND inner = child(parent);
    // A QPointer turns null when its widget is deleted, which lets the test ask about a peer that
    // is gone.
    QPointer<QWidget> inner_peer = &peer(inner);
    QPointer<QWidget> parent_peer = &peer(parent);
    // The child goes first, because destroying the parent would take the child with it.
    QTest::mouseClick(inner_peer, Qt::LeftButton, {}, {4, 4});
    pump();
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_TRUE(inner_peer.isNull());
    QTest::mouseClick(parent_peer, Qt::LeftButton, {}, {4, 4});
    pump();
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_TRUE(parent_peer.isNull());
}

TEST_F(PeerLife, SetParentMovesThePeerUnderItsNewParent)
{
    HWND first = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND second = top(WS_POPUP | WS_VISIBLE, {300, 0, 500, 200});
    HWND moving = child(first, WS_CHILD | WS_VISIBLE, {5, 5, 25, 25});
    SetParent(moving, second);
    EXPECT_EQ(peer(moving).parentWidget(), &peer(second));
    EXPECT_TRUE(peer(moving).isVisible());
    // The position is relative to the parent, so 5, 5 stays the same although the new parent is
    // elsewhere on the screen.
    EXPECT_EQ(peer(moving).geometry(), QRect(5, 5, 20, 20));
}

// The peer of a window made on another thread would live on a thread Qt does not run on.
class PeerThreadDeathTest : public BackedWindowTest {};

void make_window_on_a_worker()
{
    std::thread([] { CreateWindowExA(0, BackedWindowTest::class_name, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr); })
        .join();
}

TEST_F(PeerThreadDeathTest, WindowOfAnotherThreadIsRefusedWithAClearError)
{
    // This style runs the test program afresh for the dying process instead of carrying on after a
    // plain fork, which is unreliable when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(make_window_on_a_worker(), "only on the thread that runs Qt");
}

} // namespace
} // namespace ui_qt_test
