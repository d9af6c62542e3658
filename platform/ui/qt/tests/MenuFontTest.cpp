// Menus follow the menu font of the program's non-client metrics, and the Japanese face a
// program asks for is an installed font that has the kana and kanji itself.
#include "BackedWindowFixture.h"

#include "ui/qt/Fonts.h"
#include "ui/qt/MenuPeers.h"

#include "win32/gdi32/FontFaces.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>

#include <cstring>

namespace ui_qt_test {
namespace {

// Checks which font a window's menu bar is drawn with. The fixture saves the non-client metrics
// before a test and writes them back afterwards, because they are shared state that outlives a
// single window. A test may first set another menu face; it then makes a window with a one-item
// bar, lets events run and reads the font of the resulting QMenuBar. The face has to be set before
// the bar is made.
class MenuFont : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        saved_.cbSize = sizeof saved_;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof saved_, &saved_, 0));
    }
    void TearDown() override
    {
        SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0);
        BackedWindowTest::TearDown();
    }

    void use_menu_face(const char *face)
    {
        // Starts from the saved metrics, so the menu face is the one thing that changes. The name
        // must fit lfFaceName, 31 characters and the terminator.
        NONCLIENTMETRICSA metrics = saved_;
        std::strcpy(metrics.lfMenuFont.lfFaceName, face);
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    }

    QMenuBar *bar_with(const char *text)
    {
        HWND window = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
        HMENU bar = CreateMenu();
        AppendMenuA(bar, MF_STRING, 300, text);
        EXPECT_TRUE(SetMenu(window, bar));
        pump();
        return ui::qt::menu_bar_of(window);
    }

    NONCLIENTMETRICSA saved_{};
};

TEST_F(MenuFont, AJapaneseMenuFaceDrawsTheBarInTheJapaneseFont)
{
    use_menu_face("MS UI Gothic");
    QMenuBar *bar = bar_with("暗号化(&K)");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(QFontInfo(bar->font()).family(), "IPAGothic");
    QFontMetrics metrics(bar->font());
    for (char32_t c : {U'暗', U'号', U'マ', U'ウ', U'ん'})
        EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
}

TEST_F(MenuFont, TheClassicMenuFaceKeepsTheBarInTheDialogFace)
{
    // No face is set here, so the bar follows the metrics as SetUp found them.
    QMenuBar *bar = bar_with("&File");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(QFontInfo(bar->font()).family(), QString::fromStdString(gdi::installed_face("MS Sans Serif")));
}

} // namespace
} // namespace ui_qt_test
