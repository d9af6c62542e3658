// How the peers draw a control's text: in the font WM_SETFONT gave the control (the system's
// when none), and a static's in the colours its parent's WM_CTLCOLORSTATIC answer set.
#include "BackedWindowFixture.h"

#include "win32/gdi32/FontFaces.h"

#include <QApplication>
#include <QImage>

namespace ui_qt_test {
namespace {

// Gives controls fonts and colours by the Win32 messages and counts pixels of chosen colours in
// what their peers draw. labelled makes a control, picture_of takes its image as it lies on the
// parent, and pixels_of counts the pixels that a predicate accepts. Colours come from the parent:
// the tests put a lambda into reaction(), which answers the WM_CTLCOLOR messages while a picture
// is taken. Such a lambda refers to locals of the test, so it is removed before they go.
constexpr QRgb red = qRgb(255, 0, 0);
constexpr QRgb yellow = qRgb(255, 255, 0);
constexpr QRgb blue = qRgb(0, 0, 255);
constexpr QRgb white = qRgb(255, 255, 255);

class ControlTextLook : public BackedWindowTest {
protected:
    void TearDown() override
    {
        // Controls use the font handle they are given without owning it, so fonts and brushes are
        // deleted only after the base class has torn down.
        BackedWindowTest::TearDown();
        for (HGDIOBJ object : made_objects_)
            DeleteObject(object);
    }

    HWND labelled(HWND parent, LPCSTR class_of, LPCSTR text = "Mount Volume")
    {
        HWND made = CreateWindowExA(0, class_of, text, WS_CHILD | WS_VISIBLE, 10, 10, 160, 24, parent, nullptr,
                                    nullptr, nullptr);
        EXPECT_NE(made, nullptr);
        pump();
        return made;
    }

    // The dialogs' title face: bold Tahoma, 13 pixels.
    HFONT title_font()
    {
        LOGFONTA face{};
        // A positive height asks for the height of the whole character cell; a negative one would
        // mean the letters without their internal leading.
        face.lfHeight = 13;
        face.lfWeight = FW_BOLD;
        std::strcpy(face.lfFaceName, "Tahoma");
        return kept(CreateFontIndirectA(&face));
    }

    // Records the object for deletion in TearDown and returns the same handle, so it can be
    // wrapped round the call that creates it. Stock objects are not passed through it.
    template <class Object> Object kept(Object object)
    {
        made_objects_.push_back(object);
        return object;
    }

    // The control as it shows on its parent: a label is see-through.
    static QImage picture_of(HWND control)
    {
        // Changes still waiting in the queue are drawn first. The parent is then grabbed at the
        // control's own rectangle, so whatever shows through the control is in the picture.
        // Format_RGB32 makes every pixel opaque, as the constants above are.
        pump();
        QWidget &shown = peer(control);
        return peer(GetParent(control)).grab(shown.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    static int pixels_of(const QImage &image, const std::function<bool(QRgb)> &wanted)
    {
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found += wanted(image.pixel(x, y)) ? 1 : 0;
        return found;
    }

    // Black ink, as the system's text colour draws it; red and blue are no ink here.
    static bool dark(QRgb pixel) { return qRed(pixel) < 96 && qGreen(pixel) < 96 && qBlue(pixel) < 96; }

private:
    std::vector<HGDIOBJ> made_objects_;
};

TEST_F(ControlTextLook, PeersTakeTheControlsOwnFontAndTheSystemsAgainWithoutOne)
{
    HWND parent = top();
    // One control of each class, since each has a widget of its own kind that must take the font.
    for (LPCSTR class_of : {"Static", "Button", "Edit", "ListBox", "ComboBox"}) {
        SCOPED_TRACE(class_of);
        HWND made = labelled(parent, class_of);
        SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(title_font()), TRUE);
        pump();
        QFont shown = peer(made).font();
        EXPECT_TRUE(shown.bold());
        // The expected family is the face that installed_face names for Tahoma, which need not be
        // Tahoma itself.
        EXPECT_EQ(shown.family().toStdString(), gdi::installed_face("Tahoma"));
        // A null font means the system's, which for a peer is the application's font.
        SendMessageA(made, WM_SETFONT, 0, TRUE);
        pump();
        EXPECT_EQ(peer(made).font(), QApplication::font());
    }
}

// What the program's dialogs do to their title: the same text drawn bold has more ink.
TEST_F(ControlTextLook, ABoldTitleIsDrawnWithMoreInkThanThePlainOne)
{
    HWND parent = top();
    HWND plain = labelled(parent, "Static");
    HWND bold = labelled(parent, "Static");
    // Moves the second label below the first, which ends at y = 34, so neither picture contains
    // the other's text. The zero size is ignored because of SWP_NOSIZE.
    SetWindowPos(bold, nullptr, 10, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageA(bold, WM_SETFONT, reinterpret_cast<WPARAM>(title_font()), TRUE);
    int plain_ink = pixels_of(picture_of(plain), dark);
    int bold_ink = pixels_of(picture_of(bold), dark);
    EXPECT_GT(plain_ink, 0);
    // Bold must give over a fifth more ink: 100 dark pixels in the plain title call for at least
    // 121 in the bold one.
    EXPECT_GT(bold_ink, plain_ink + plain_ink / 5);
}

TEST_F(ControlTextLook, AStaticsTextTakesTheColoursItsParentAnswersWith)
{
    HWND parent = top();
    struct Case {
        const char *name;
        int background_mode;
        bool solid_brush;
        QRgb corner; // where no letter is
    };
    // The two cases differ in both settings. With a hollow brush and transparent text, the
    // parent's white shows everywhere between the letters. With a solid brush and opaque text, the
    // control is blue and the letters stand on yellow.
    for (const Case &c : {Case{"transparent on a hollow brush", TRANSPARENT, false, white},
                          Case{"opaque on a solid brush", OPAQUE, true, blue}}) {
        SCOPED_TRACE(c.name);
        // Only the brush created here is recorded for deletion; the hollow one is a stock object.
        HBRUSH brush = c.solid_brush ? kept(CreateSolidBrush(RGB(0, 0, 255)))
                                     : static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
        HWND warning = labelled(parent, "Static", "The volume is not empty");
        reaction() = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            // lParam names the control that asks, so other statics of the parent get no answer.
            if (message != WM_CTLCOLORSTATIC || reinterpret_cast<HWND>(lParam) != warning)
                return std::nullopt;
            auto dc = reinterpret_cast<HDC>(wParam);
            // The answer has two parts: the colours and mode set on the device context are for the
            // text, and the returned brush is for the area behind it.
            SetTextColor(dc, RGB(255, 0, 0));
            SetBkMode(dc, c.background_mode);
            SetBkColor(dc, RGB(255, 255, 0));
            return reinterpret_cast<LRESULT>(brush);
        };
        QImage shown = picture_of(warning);
        // The lambda refers to this round's window, brush and case, so it must not stay installed
        // beyond them.
        reaction() = nullptr;
        // Only pure red counts here; pixels blended at the edges of the letters are left out.
        EXPECT_GT(pixels_of(shown, [](QRgb p) { return p == red; }), 20) << "the letters are red";
        EXPECT_EQ(pixels_of(shown, dark), 0) << "and none is black";
        // The bottom right corner lies clear of the text, so it shows the brush, or the parent
        // through a hollow one.
        EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1), c.corner);
        int behind_letters = pixels_of(shown, [](QRgb p) { return p == yellow; });
        if (c.background_mode == OPAQUE)
            EXPECT_GT(behind_letters, 20) << "the letters stand on the DC's background colour";
        else
            EXPECT_EQ(behind_letters, 0);
        DestroyWindow(warning);
    }
}

TEST_F(ControlTextLook, AStaticWhoseParentAnswersNothingKeepsTheSystemsColours)
{
    HWND parent = top();
    HWND label = labelled(parent, "Static");
    QImage shown = picture_of(label);
    // The same count of 20 as for the red letters, but of dark pixels, since without an answer the
    // text is black.
    EXPECT_GT(pixels_of(shown, dark), 20);
    EXPECT_EQ(pixels_of(shown, [](QRgb p) { return p == red; }), 0);
}

// The Mount and Unmount Volume dialogs answer WM_CTLCOLORBTN with blue text for their buttons.
TEST_F(ControlTextLook, APushButtonsLabelTakesTheTextColourItsParentAnswersWith)
{
    HWND parent = top();
    HWND button = labelled(parent, "Button", "Unmount");
    SetWindowLongPtrA(button, GWL_STYLE, GetWindowLongPtrA(button, GWL_STYLE) | BS_PUSHBUTTON);
    reaction() = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        // Buttons ask with a message of their own, WM_CTLCOLORBTN, so an answer meant for statics
        // would not reach them.
        if (message != WM_CTLCOLORBTN || reinterpret_cast<HWND>(lParam) != button)
            return std::nullopt;
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    };
    // Takes shades near red as well as pure red, since letter edges are blended with the button's
    // face: (200, 60, 60) counts, (200, 100, 100) does not.
    auto red_ink = [](QRgb p) { return qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90; };
    QImage shown = picture_of(button);
    EXPECT_GT(pixels_of(shown, red_ink), 20) << "the label is red";
    EXPECT_EQ(pixels_of(shown, dark), 0) << "and none of it black";

    // The parent still answers with red while this second picture is taken, so the missing red
    // comes from the disabled state and not from a missing answer.
    EnableWindow(button, FALSE);
    QImage disabled = picture_of(button);
    reaction() = nullptr;
    EXPECT_EQ(pixels_of(disabled, red_ink), 0) << "a disabled button's label stays grey";
}

TEST_F(ControlTextLook, APushButtonWhoseParentAnswersNothingKeepsTheSystemsTextColour)
{
    HWND button = labelled(top(), "Button", "Unmount");
    QImage shown = picture_of(button);
    // Both halves are needed: dark pixels show that a label was drawn at all, and the absence of
    // red that its colour is the system's.
    EXPECT_GT(pixels_of(shown, dark), 20);
    EXPECT_EQ(pixels_of(shown, [](QRgb p) { return qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90; }), 0);
}

} // namespace
} // namespace ui_qt_test
