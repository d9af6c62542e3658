// Where windows are and how they lie over each other.
#include "ModelFixture.h"

namespace user32_test {
namespace {

// Places, stacks, shows and reparents windows, then reads the result back through rectangles, the
// sibling order and the recorded messages. The expected numbers rest on the fixture's defaults: a
// top-level window at 10, 20 sized 300 by 200, and a child at 5, 6 in its parent's client area.
// Tests that look at messages clear the log before the call in question, and the reaction hook
// lets one of them change a request on its way through.
class Geometry : public ModelTest {};

TEST_F(Geometry, ClientAreaLiesInsideTheFrameTheStyleDraws)
{
    // Read from the system and not written as numbers, so the sums below hold for whatever frame
    // and caption sizes are reported.
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    HWND window = top("framed", WS_OVERLAPPEDWINDOW);
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    // A client rectangle starts at 0, 0, so its right and bottom are its size. The frame counts on
    // both sides, the caption once.
    EXPECT_EQ(client.right, 300 - 2 * frame);
    EXPECT_EQ(client.bottom, 200 - 2 * frame - caption);

    HWND item = child(window, 1, WS_CHILD | WS_BORDER);
    POINT origin{0, 0};
    ClientToScreen(item, &origin);
    // The window's position, its frame, the child's own offset of 5 and the child's one-pixel
    // border, because the client origin lies inside that border.
    EXPECT_EQ(origin.x, 10 + frame + 5 + 1);
    EXPECT_EQ(origin.y, 20 + frame + caption + 6 + 1);
    POINT back = origin;
    ScreenToClient(item, &back);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    POINT in_parent{0, 0};
    // The return value packs the shift that was applied, x in the low word and y in the high word:
    // 5 + 1 and 6 + 1.
    EXPECT_EQ(MapWindowPoints(item, window, &in_parent, 1), MAKELONG(6, 7));
    EXPECT_EQ(in_parent.x, 6);
    EXPECT_EQ(in_parent.y, 7);

    // Children move with their parent.
    MoveWindow(window, 100, 100, 300, 200, TRUE);
    RECT item_rect{};
    GetWindowRect(item, &item_rect);
    // No border pixel is added this time, since the window rectangle includes the border.
    EXPECT_EQ(item_rect.left, 100 + frame + 5);
}

TEST_F(Geometry, SetWindowPosSendsChangingThenChangedAndMoveAndSizeOnlyForWhatChanged)
{
    HWND window = top("", WS_POPUP);
    WINDOWPOS changed{};
    // Rewrites the width to 123 in requests that may change the size, and copies the final
    // structure, because the pointer is good just while the message is handled.
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
        if (message == WM_WINDOWPOSCHANGING) {
            auto *position = reinterpret_cast<WINDOWPOS *>(lparam);
            // A window may amend what it is asked for.
            if (!(position->flags & SWP_NOSIZE))
                position->cx = 123;
        }
        if (message == WM_WINDOWPOSCHANGED)
            changed = *reinterpret_cast<WINDOWPOS *>(lparam);
        return std::nullopt;
    };
    message_log().clear();
    SetWindowPos(window, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    // A popup without a frame has its client origin at its corner, so the reported position equals
    // the one asked for.
    EXPECT_EQ(message_log().all().back().lparam, MAKELPARAM(40, 50));

    message_log().clear();
    SetWindowPos(window, nullptr, 0, 0, 10, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}));
    // Width 10 was asked for and the hook made it 123; the height of 60 passed through untouched.
    EXPECT_EQ(message_log().all().back().lparam, MAKELPARAM(123, 60));
    EXPECT_TRUE(changed.flags & SWP_NOMOVE);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 123);

    message_log().clear();
    // These are the position and size the window already has after the two calls above, so nothing
    // follows the first message.
    SetWindowPos(window, nullptr, 40, 50, 123, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_WINDOWPOSCHANGING})) << "nothing changed";
}

// Walks the desktop's children from the top down and keeps the given windows, so other top-level
// windows cannot disturb the comparison.
std::vector<HWND> top_levels_in_order(std::initializer_list<HWND> among)
{
    std::vector<HWND> order;
    for (HWND at = GetWindow(GetDesktopWindow(), GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT))
        if (std::find(among.begin(), among.end(), at) != among.end())
            order.push_back(at);
    return order;
}

// Topmost windows stay above all others; within each band the last placed on top is first.
TEST_F(Geometry, ZOrderKeepsTopmostWindowsAboveTheRest)
{
    HWND a = top("a", WS_POPUP);
    HWND b = top("b", WS_POPUP);
    HWND c = top("c", WS_POPUP);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{c, b, a}));

    // The flags make the call ignore the zero position and size and leave the order as the one
    // thing it changes.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongPtrA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{a, c, b}));

    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{a, b, c})) << "HWND_TOP stops below the topmost";

    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{a, c, b})) << "below a topmost window: top of the rest";

    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{a, b, c}));

    // Leaving the topmost band puts the window at the top of the ordinary one, so the order stays
    // the same and just the style shows the change.
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLongPtrA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{a, b, c}));
    // Now that it is an ordinary window it can go behind another one, which the topmost band would
    // have prevented.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(top_levels_in_order({a, b, c}), (std::vector<HWND>{b, a, c}));
}

TEST_F(Geometry, ShowWindowSendsShowWindowOnlyWhenVisibilityChanges)
{
    HWND window = top("", WS_POPUP);
    message_log().clear();
    // The return value is the earlier visibility and not success, so the first showing gives
    // false.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    message_log().clear();
    EXPECT_TRUE(ShowWindow(window, SW_SHOWNA));
    EXPECT_EQ(sequence({WM_SHOWWINDOW}), Order{});
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ShowWindow(window, SW_HIDE));
    // The log still covers the second showing and both hides, and the first hide is the one call
    // among them that changed anything.
    EXPECT_EQ(sequence({WM_SHOWWINDOW}), (Order{{window, WM_SHOWWINDOW}}));

    // A visible child of a hidden parent is not visible.
    HWND item = child(window, 1, WS_CHILD | WS_VISIBLE);
    // The style bit is the child's own, while IsWindowVisible also asks the windows above it.
    EXPECT_TRUE(GetWindowLongPtrA(item, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(item));
}

TEST_F(Geometry, MaximizeAndMinimizeRememberWhereToRestore)
{
    HWND window = top("", WS_OVERLAPPEDWINDOW);
    RECT before{};
    GetWindowRect(window, &before);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
    auto log = message_log().all();
    // Searched from the end, because the log was not cleared and may hold earlier size messages.
    auto size = std::find_if(log.rbegin(), log.rend(), [](const Seen &s) { return s.message == WM_SIZE; });
    ASSERT_NE(size, log.rend());
    EXPECT_EQ(size->wparam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_FALSE(IsZoomed(window));
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, before.left);
    EXPECT_EQ(rect.right, before.right);
}

TEST_F(Geometry, WindowFromPointFindsTheDeepestVisibleEnabledWindow)
{
    HWND back = top("back", WS_POPUP | WS_VISIBLE);
    // Covers 100 to 150 both ways, inside the back window's 10 to 310 by 20 to 220, so at 120, 120
    // the stacking order decides.
    HWND front = CreateWindowExA(0, recorder_class, "front", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND item = child(back, 1, WS_CHILD | WS_VISIBLE);
    // In screen coordinates this child spans 210 to 240 by 40 to 70, so the point 215, 45 below
    // falls inside it.
    HWND disabled = CreateWindowExA(0, recorder_class, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 200, 20, 30, 30, back,
                                    nullptr, nullptr, nullptr);
    EXPECT_EQ(WindowFromPoint({120, 120}), front);
    EXPECT_EQ(WindowFromPoint({16, 27}), item);
    EXPECT_EQ(WindowFromPoint({215, 45}), back) << "a disabled child's point is its parent's";
    EXPECT_EQ(WindowFromPoint({250, 180}), back);
    // The point is on the 1024 by 768 screen but over neither window, and the answer is null, not
    // the desktop window.
    EXPECT_EQ(WindowFromPoint({1000, 700}), nullptr);
    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({120, 120}), back);
    (void)disabled;
    DestroyWindow(front);
}

TEST_F(Geometry, SetParentMovesAWindowUnderItsNewParent)
{
    HWND first = top("first", WS_POPUP);
    HWND second = top("second", WS_POPUP);
    HWND item = child(first, 4);
    // SetParent returns the former parent.
    EXPECT_EQ(SetParent(item, second), first);
    EXPECT_EQ(GetParent(item), second);
    EXPECT_EQ(GetWindow(first, GW_CHILD), nullptr);
    EXPECT_TRUE(IsChild(second, item));
    EXPECT_FALSE(IsChild(first, item));
    EXPECT_EQ(GetAncestor(item, GA_ROOT), second);
    // A top-level window has the desktop as its parent in the tree.
    EXPECT_EQ(GetAncestor(second, GA_PARENT), GetDesktopWindow());
}

TEST_F(Geometry, SystemMetricsDescribeOneScreen)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    // An index that names no metric gives 0.
    EXPECT_EQ(GetSystemMetrics(-5), 0);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(desktop.right, 1024);
    EXPECT_EQ(desktop.bottom, 768);
}

} // namespace
} // namespace user32_test
