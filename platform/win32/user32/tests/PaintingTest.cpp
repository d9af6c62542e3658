// Update regions, WM_PAINT and the device context the backing gives for painting.
#include "ModelFixture.h"
#include "TestBacking.h"

#include <thread>

namespace user32_test {
namespace {

// Invalidates windows and follows the update region until WM_PAINT clears it. Tests look at the
// pending state through GetUpdateRect, GetQueueStatus or PeekMessageA, then let pump or
// UpdateWindow deliver the paint and compare the message log. The last test puts a TestBacking
// underneath and checks the calls it receives and the device context it hands out.
class Painting : public ModelTest {};

TEST_F(Painting, InvalidatedShownWindowGetsOneWmPaintThatBeginPaintSatisfies)
{
    HWND window = top("", WS_POPUP | WS_VISIBLE);
    // Creation and the first showing cause messages of their own; they are handled and cleared so
    // the log holds only what follows.
    pump();
    message_log().clear();
    RECT first{10, 10, 20, 20};
    RECT second{30, 5, 40, 15};
    // The update rectangle is the bounding box of both: left min(10, 30) = 10, top min(10, 5) = 5,
    // right max(20, 40) = 40, bottom max(20, 15) = 20.
    InvalidateRect(window, &first, FALSE);
    InvalidateRect(window, &second, FALSE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 20);
    // The high word of the status tells what is in the queue now, the low word what is new since
    // the last call; the shift picks the high one.
    EXPECT_NE(GetQueueStatus(QS_PAINT) & (QS_PAINT << 16), 0u);

    pump();
    // Two invalidations merge into one WM_PAINT, and as neither asked for erasing there is no
    // WM_ERASEBKGND.
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_PAINT}));
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(GetQueueStatus(QS_PAINT), 0u);
}

TEST_F(Painting, HiddenWindowKeepsItsUpdateRegionUntilShown)
{
    HWND window = top("", WS_POPUP);
    InvalidateRect(window, nullptr, TRUE);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ShowWindow(window, SW_SHOWNA);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    // A WM_PAINT stays until the window is validated, removed or not.
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded)
{
    HWND window = top("", WS_POPUP | WS_VISIBLE);
    pump();
    message_log().clear();
    UpdateWindow(window);
    EXPECT_TRUE(messages_of(window).empty());
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    // The erase flag of TRUE makes the default handler's BeginPaint send WM_ERASEBKGND from within
    // WM_PAINT.
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Painting, ParentsPaintBeforeTheirChildren)
{
    HWND parent = top("", WS_POPUP | WS_VISIBLE);
    HWND item = child(parent, 1, WS_CHILD | WS_VISIBLE);
    pump();
    message_log().clear();
    // The child is invalidated first, so the expected order can't come from the order of the
    // calls.
    InvalidateRect(item, nullptr, FALSE);
    InvalidateRect(parent, nullptr, FALSE);
    pump();
    EXPECT_EQ(sequence({WM_PAINT}), (Order{{parent, WM_PAINT}, {item, WM_PAINT}}));
}

// The backing is told what to repaint and gives the DC that the window paints into.
TEST_F(Painting, BackingSuppliesThePaintDeviceContext)
{
    TestBacking backing;
    win32::ui::set_backing(&backing);
    HDC painted_with = nullptr;
    RECT painted{};
    std::thread ui([&] {
        HWND window = CreateWindowExA(0, recorder_class, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                                      nullptr, nullptr);
        pump();
        // Installed after the first pump, so the initial paint takes the default path and painted
        // keeps only the corner's rectangle.
        reaction() = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            painted_with = BeginPaint(hwnd, &ps);
            painted = ps.rcPaint;
            EndPaint(hwnd, &ps);
            return 0;
        };
        RECT corner{0, 0, 8, 8};
        InvalidateRect(window, &corner, FALSE);
        pump();
        // The first seven entries come from creating the window and its first paint, the last
        // three from the invalidated corner.
        EXPECT_EQ(backing.told_of(window), (std::vector<std::string>{"created", "z-ordered", "shown", "repaint", "focused",
                                                                     "begin paint", "end paint", "repaint",
                                                                     "begin paint", "end paint"}));
        DestroyWindow(window);
        EXPECT_EQ(backing.told_of(window).back(), "destroyed");
    });
    ui.join();
    // The backing is a local of this test and must be detached before it goes out of scope.
    win32::ui::set_backing(nullptr);
    EXPECT_EQ(painted_with, backing.paint_dc);
    // Only the 8 by 8 corner is to be painted, not the 100 by 80 window.
    EXPECT_EQ(painted.right, 8);
    EXPECT_EQ(painted.bottom, 8);
}

} // namespace
} // namespace user32_test
