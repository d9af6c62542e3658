#include "DibFixture.h"
#include "ImageMagick.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Fills, shapes, text and a gradient, saved as a PNG and judged by ImageMagick against the
// picture kept beside this test; a few pixels may differ where a font version hints a glyph
// otherwise.
void draw_test_picture(HDC dc)
{
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge{2, 2, 62, 46};
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    TRIVERTEX ends[2] = {{4, 4, 0x0a00, 0x2400, 0x6a00, 0}, {60, 12, 0xa600, 0xca00, 0xf000, 0}};
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, ends, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, red);
    Ellipse(dc, 6, 16, 22, 32);
    Rectangle(dc, 26, 16, 40, 30);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT text{4, 32, 60, 46};
    DrawTextA(dc, "&Korv", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old_font);
    SelectObject(dc, old_brush);
    DeleteObject(font);
    DeleteObject(red);
}


using Png = DibTest;

TEST_F(Png, DrawnPictureMatchesTheKeptOne)
{
    draw_test_picture(dc_);
    std::string actual = (std::filesystem::temp_directory_path() / "korvana-gdi-test-picture.png").string();
    ASSERT_TRUE(ui::qt::save_png(dc_, actual));
    long differing = differing_pixels(actual, KORVANA_GDI_EXPECTED_PICTURE);
    EXPECT_GE(differing, 0) << "ImageMagick could not compare " << actual;
    EXPECT_LE(differing, 20) << actual;
}

TEST_F(Png, SavingSomethingThatIsNoBitmapFails)
{
    EXPECT_FALSE(ui::qt::save_png(static_cast<HBITMAP>(GetStockObject(WHITE_BRUSH)), "/nonexistent/x.png"));
}

} // namespace
