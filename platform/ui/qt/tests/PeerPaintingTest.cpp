// A window's WM_PAINT drawn onto its peer, seen in the PNG of the window.
#include "BackedWindowFixture.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <filesystem>

namespace ui_qt_test {
namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

class PeerPainting : public BackedWindowTest {
protected:
    QImage grabbed(HWND window)
    {
        std::filesystem::path png = std::filesystem::temp_directory_path() /
                                    ("ui_qt_grab_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(ui::qt::save_window_png(window, png.string()));
        QImage image(QString::fromStdString(png.string()));
        std::filesystem::remove(png);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // What the window system shows, not a new paint: grabbing the widget would paint it again.
    QImage on_screen(HWND window)
    {
        QWidget &shown = peer(window);
        return shown.screen()->grabWindow(shown.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QRgb rgb_of(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

    static int count_of(const QImage &image, QRect area, QRgb colour)
    {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.pixel(x, y) == colour;
        return found;
    }
};

// The left half red and "Hello" in black over it; the class brush erases the rest white.
std::optional<LRESULT> paint_red_half_with_text(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message != WM_PAINT)
        return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    RECT half{0, 0, client.right / 2, client.bottom};
    HBRUSH brush = CreateSolidBrush(red);
    FillRect(dc, &half, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT text{4, 4, client.right / 2, 40};
    DrawTextA(dc, "Hello", -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EndPaint(window, &ps);
    return 0;
}

TEST_F(PeerPainting, WmPaintDrawsOnThePeerOverTheClassBrush)
{
    reaction() = paint_red_half_with_text;
    HWND window = top(WS_POPUP | WS_VISIBLE, {50, 50, 250, 150});
    pump();
    QImage image = grabbed(window);
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(image.pixel(150, 50), qRgb(255, 255, 255)) << "erased by the class brush";
    EXPECT_EQ(image.pixel(90, 90), rgb_of(red));
    int black = count_of(image, {4, 4, 90, 30}, qRgb(0, 0, 0));
    EXPECT_GT(black, 20) << "the text is drawn";
    EXPECT_EQ(count_of(image, {4, 40, 90, 50}, qRgb(0, 0, 0)), 0) << "only where the text lies";
}

// A child fills its client area blue, a top-level window red.
std::optional<LRESULT> paint_children_blue_over_red(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message != WM_PAINT)
        return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(GetParent(window) && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? blue : red);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &ps);
    return 0;
}

// A child paints itself blue inside its parent's red, at its place in the parent's client area.
TEST_F(PeerPainting, ChildPaintsAtItsPlaceInsideItsParent)
{
    reaction() = paint_children_blue_over_red;
    HWND parent = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    child(parent, WS_CHILD | WS_VISIBLE, {20, 30, 60, 50});
    pump();
    QImage image = grabbed(parent);
    EXPECT_EQ(image.pixel(10, 10), rgb_of(red));
    EXPECT_EQ(image.pixel(20, 30), rgb_of(blue));
    EXPECT_EQ(image.pixel(59, 49), rgb_of(blue));
    EXPECT_EQ(image.pixel(60, 50), rgb_of(red));
}

// A bordered child's client area starts inside its border: the border is not the client's.
TEST_F(PeerPainting, BorderedChildPaintsItsClientInsideTheBorder)
{
    reaction() = [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT || !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT corner{0, 0, 1, 1};
        HBRUSH brush = CreateSolidBrush(blue);
        FillRect(dc, &corner, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    };
    HWND parent = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    HWND bordered = child(parent, WS_CHILD | WS_VISIBLE | WS_BORDER, {20, 30, 60, 50});
    pump();
    POINT corner{0, 0};
    MapWindowPoints(bordered, parent, &corner, 1);
    EXPECT_GT(corner.x, 20);
    QImage image = grabbed(parent);
    EXPECT_EQ(image.pixel(corner.x, corner.y), rgb_of(blue));
    EXPECT_EQ(image.pixel(20, 30), rgb_of(GetSysColor(COLOR_WINDOWFRAME))) << "the border's line";
    EXPECT_NE(image.pixel(corner.x - 1, corner.y - 1), rgb_of(blue));
}

// InvalidateRect and UpdateWindow paint outside Qt's paint events; what they draw is shown.
TEST_F(PeerPainting, UpdateWindowShowsWhatThePaintDrewAtOnce)
{
    COLORREF colour = red;
    reaction() = [&colour](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    };
    HWND window = top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    pump();
    colour = blue;
    RECT corner{0, 0, 50, 50};
    InvalidateRect(window, &corner, TRUE);
    int paints_before = static_cast<int>(heard_of(window, {WM_PAINT}).size());
    UpdateWindow(window);
    EXPECT_EQ(static_cast<int>(heard_of(window, {WM_PAINT}).size()), paints_before + 1);
    QImage image = on_screen(window);
    EXPECT_EQ(image.pixel(10, 10), rgb_of(blue));
    EXPECT_EQ(image.pixel(49, 49), rgb_of(blue));
    EXPECT_EQ(image.pixel(75, 75), rgb_of(red));
}

// A paint before the window system has the window on the screen (a WM_PAINT the program sends
// itself; UpdateWindow puts the window on the screen first) draws nowhere; Qt's first paint asks
// the window again, so what it draws then is what shows.
TEST_F(PeerPainting, PaintBeforeTheWindowIsOnTheScreenIsPaintedAgainWhenItIs)
{
    reaction() = paint_red_half_with_text;
    HWND window = top(WS_POPUP, {0, 0, 200, 100});
    ShowWindow(window, SW_SHOW);
    SendMessageA(window, WM_PAINT, 0, 0);
    auto paints_before_qt = heard_of(window, {WM_PAINT}).size();
    EXPECT_EQ(paints_before_qt, 1u) << "the program's paint runs at once";
    pump();
    EXPECT_GT(heard_of(window, {WM_PAINT}).size(), paints_before_qt) << "and again for the window system";
    QImage image = on_screen(window);
    EXPECT_EQ(image.pixel(90, 90), rgb_of(red));
    EXPECT_EQ(image.pixel(150, 50), qRgb(255, 255, 255));
}

// A window new on the screen, UpdateWindow'ed, and then the thread blocks as a splash's does
// before its Sleep: Qt gets no chance to run, yet the window's picture is on the screen. The
// window system's first paint covers the whole top-level window, whichever of its windows was
// updated.
TEST_F(PeerPainting, UpdateWindowLeavesANewWindowPaintedOnTheScreenWithoutTheLoop)
{
    reaction() = paint_children_blue_over_red;
    for (bool update_the_child : {false, true}) {
        SCOPED_TRACE(update_the_child ? "UpdateWindow on the child" : "UpdateWindow on the top-level window");
        HWND parent = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
        HWND inner = child(parent, WS_CHILD | WS_VISIBLE, {20, 30, 60, 50});
        UpdateWindow(update_the_child ? inner : parent);
        QImage image = on_screen(parent);
        ASSERT_EQ(image.size(), QSize(200, 100));
        EXPECT_EQ(image.pixel(10, 10), rgb_of(red));
        EXPECT_EQ(image.pixel(199, 99), rgb_of(red));
        EXPECT_EQ(image.pixel(20, 30), rgb_of(blue));
        EXPECT_EQ(image.pixel(59, 49), rgb_of(blue));
        DestroyWindow(parent);
        pump();
    }
}

// A note shown on a window already on the screen, then UpdateWindow'ed before the thread blocks
// (a format under a note that says so): the note's text is on the screen, though the control is
// one Qt paints itself.
TEST_F(PeerPainting, UpdateWindowLeavesANoteShownOnAWindowOnTheScreenWithoutTheLoop)
{
    HWND window = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    HWND note = CreateWindowExA(0, "STATIC", "Being formatted", WS_CHILD | SS_LEFT, 10, 10, 180, 30, window, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(note, nullptr);
    pump();
    QRect area{10, 10, 180, 30};
    ASSERT_EQ(count_of(on_screen(window), area, qRgb(0, 0, 0)), 0) << "hidden at first";
    ShowWindow(note, SW_SHOW);
    UpdateWindow(note);
    EXPECT_GT(count_of(on_screen(window), area, qRgb(0, 0, 0)), 20) << "the text is on the screen";
}

// Putting the window on the screen is no message loop: what the program posted and its timers
// wait for its own GetMessageA.
TEST_F(PeerPainting, UpdateWindowDispatchesNothingOfTheQueueWhileTheWindowComesOnTheScreen)
{
    reaction() = paint_red_half_with_text;
    HWND window = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    constexpr UINT posted = WM_USER + 7;
    PostMessageA(window, posted, 0, 0);
    SetTimer(window, 1, 1, nullptr);
    Sleep(5);
    UpdateWindow(window);
    EXPECT_FALSE(heard_of(window, {WM_PAINT}).empty()) << "the window was painted";
    EXPECT_TRUE(heard_of(window, {posted, WM_TIMER}).empty());
    KillTimer(window, 1);
    pump();
    EXPECT_EQ(heard_of(window, {posted}).size(), 1u) << "the loop dispatches it";
}

} // namespace
} // namespace ui_qt_test
