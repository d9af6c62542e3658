// What the animation and tool tip controls draw under Qt: a clip's frames painted one by one
// on the test clock, and a tip as a window of its own that shows its text.
#include "BackedWindowFixture.h"

#include "win32/Clock.h"

#include <commctrl.h>

#include <QImage>

namespace ui_qt_test {
namespace {

// Drives animation and tool tip controls with a clock that moves only when a test advances it, and
// checks the pixels they draw. Animations are painted into a Surface, a bitmap in memory whose
// pixels can be read one by one, by sending WM_PAINT with its device context. The tip is grabbed
// from its Qt peer instead. The fixture installs the clock before it makes the parent window, and
// wait moves time and messages on together, so what is shown at a given millisecond is repeatable.
constexpr int sweep_clip = 1; // 20 x 8: a red bar four pixels wide moving right on teal, 100 ms a frame
constexpr COLORREF teal = RGB(0, 128, 128);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF parent_brush = RGB(10, 200, 30);

// A 32-bit top-down bitmap selected into a memory context, to paint a control into.
class Surface {
public:
    Surface(int width, int height) : width_(width)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&bits_), nullptr, 0);
        // The context's first bitmap is kept because it has to be selected back before this one
        // can be deleted.
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Surface()
    {
        // The order matters: a bitmap cannot be deleted while it is selected into a device
        // context.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    HDC dc() const { return dc_; }
    COLORREF at(int x, int y) const
    {
        // Four bytes a pixel, stored as blue, green, red and one unused. In a surface 20 wide, the
        // pixel (5, 3) starts at byte 4 * (3 * 20 + 5) = 260. Coordinates must lie inside the
        // bitmap, as nothing here checks them.
        const BYTE *pixel = bits_ + 4 * (y * width_ + x);
        return RGB(pixel[2], pixel[1], pixel[0]);
    }

private:
    int width_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    BYTE *bits_ = nullptr;
};

class CommonControlPainting : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        win32::set_clock(&clock_);
        parent_ = top(WS_POPUP | WS_VISIBLE, {40, 40, 300, 200});
    }
    void TearDown() override
    {
        // The base class tears down while the test clock is still installed. The clock is a member
        // of this fixture, so it has to be taken out before the fixture is gone.
        BackedWindowTest::TearDown();
        win32::set_clock(nullptr);
    }

    void wait(DWORD milliseconds)
    {
        // Time goes in steps of 10 ms with the messages handled after each, so a timer fires close
        // to its due time instead of after one long jump. A wait that is no multiple of 10 is
        // rounded up.
        for (DWORD passed = 0; passed < milliseconds; passed += 10) {
            clock_.advance(10);
            pump();
        }
    }

    // The frame the control draws now, told by where the bar is: frame n has it in the
    // (n + 1)th of the clip's five columns of four pixels.
    static int frame_shown(HWND animation)
    {
        // One pixel in each column is sampled, at x = 1, 5, 9, 13 and 17 in row 3. Red at x = 5 is
        // column 1 and so frame 0. The result is -1 when no column is red and -3 when a sample is
        // neither red nor teal, so a wrong picture does not pass for a frame.
        Surface surface(20, 8);
        SendMessageA(animation, WM_PAINT, reinterpret_cast<WPARAM>(surface.dc()), 0);
        int found = -1;
        for (int column = 0; column < 5; ++column) {
            COLORREF colour = surface.at(column * 4 + 1, 3);
            if (colour == red)
                found = found < 0 ? column - 1 : -2;
            else if (colour != teal)
                return -3;
        }
        return found;
    }

    win32::TestClock clock_{5000};
    HWND parent_ = nullptr;
};

TEST_F(CommonControlPainting, AnimationPaintsEachFrameAtItsTimeAndGoesRoundTheRange)
{
    HWND animation = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent_, nullptr,
                                     nullptr, nullptr);
    ASSERT_TRUE(Animate_Open(animation, MAKEINTRESOURCEA(sweep_clip)));
    EXPECT_EQ(frame_shown(animation), 0);
    // Plays frames 1 to 3, with -1 for repeating without end.
    ASSERT_TRUE(Animate_Play(animation, 1, 3, -1));
    std::vector<int> frames{frame_shown(animation)};
    for (int step = 0; step < 5; ++step) {
        wait(100);
        frames.push_back(frame_shown(animation));
    }
    // The first entry is read before any time passes, then one more after each 100 ms. After frame
    // 3 comes frame 1, not 0, because the range starts at 1.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    Animate_Stop(animation);
    wait(300);
    EXPECT_EQ(frame_shown(animation), 3);
    // Seeking reaches frame 0 although it lies outside the range played before.
    Animate_Seek(animation, 0);
    EXPECT_EQ(frame_shown(animation), 0);
}

TEST_F(CommonControlPainting, TransparentAnimationShowsTheParentsBrushForTheClipsBackground)
{
    HBRUSH brush = CreateSolidBrush(parent_brush);
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The control asks its parent for a brush with this message; every other message gets no
        // answer from the lambda.
        if (message == WM_CTLCOLORSTATIC)
            return reinterpret_cast<LRESULT>(brush);
        return std::nullopt;
    };
    HWND animation = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, 0, 0, 50, 50,
                                     parent_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Animate_Open(animation, MAKEINTRESOURCEA(sweep_clip)));
    Surface surface(20, 8);
    SendMessageA(animation, WM_PAINT, reinterpret_cast<WPARAM>(surface.dc()), 0);
    // The clip is at frame 0, whose bar covers x = 4 to 7. So x = 5 is red, while x = 1 and x = 13
    // lie on the clip's teal background, which the parent's brush must replace.
    EXPECT_EQ(surface.at(5, 3), red);
    EXPECT_EQ(surface.at(1, 3), parent_brush);
    EXPECT_EQ(surface.at(13, 3), parent_brush);
    // The lambda hands out the brush, so both the control that asks for it and the lambda go
    // before the brush is deleted.
    DestroyWindow(animation);
    reaction() = nullptr;
    DeleteObject(brush);
}

TEST_F(CommonControlPainting, TipIsAWindowOfItsOwnThatShowsItsText)
{
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, parent_, nullptr, nullptr,
                               nullptr);
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    // Window and id together name the tool. Its rectangle is in the parent's client coordinates,
    // and the relayed mouse position (20, 20) falls inside it.
    info.hwnd = parent_;
    info.uId = 1;
    info.rect = {0, 0, 100, 100};
    info.lpszText = const_cast<LPSTR>("Dismount all volumes");
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
    MSG moved{};
    moved.hwnd = parent_;
    moved.message = WM_MOUSEMOVE;
    moved.lParam = MAKELPARAM(20, 20);
    // The tool was added without TTF_SUBCLASS, so the tip learns of mouse moves only when they are
    // relayed to it.
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&moved));
    // The tip must still be hidden 490 ms after the move and be shown at 500 ms, which pins its
    // delay to one 10 ms step of the clock.
    wait(490);
    EXPECT_FALSE(peer(tip).isVisible());
    wait(10);
    ASSERT_TRUE(peer(tip).isVisible());
    EXPECT_TRUE(peer(tip).windowFlags().testFlag(Qt::ToolTip));
    QImage shown = peer(tip).grab().toImage().convertToFormat(QImage::Format_RGB32);
    COLORREF back = GetSysColor(COLOR_INFOBK);
    QRgb background = qRgb(GetRValue(back), GetGValue(back), GetBValue(back));
    int background_pixels = 0, text_pixels = 0;
    // Each pixel that is not exactly the tip's background colour counts as text, blended letter
    // edges and any border included.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            (shown.pixel(x, y) == background ? background_pixels : text_pixels)++;
    EXPECT_GT(background_pixels, text_pixels);
    EXPECT_GT(text_pixels, 20); // the words are drawn
    SendMessageA(tip, TTM_POP, 0, 0);
    pump();
    EXPECT_FALSE(peer(tip).isVisible());
    DestroyWindow(tip);
}

} // namespace
} // namespace ui_qt_test
