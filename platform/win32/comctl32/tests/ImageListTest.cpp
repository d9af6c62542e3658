// Image lists filled from bitmaps and icons, drawn onto a white 32-bit DIB section and read
// back pixel by pixel.
#include "DibFixture.h"

#include <commctrl.h>

#include <cstdlib>

namespace {

// Draws image lists into a test bitmap and reads single pixels back to see which part of each
// image arrived. A test makes a list with list(), fills it from strip(), two_images() or
// left_half_mask(), draws it through dc_ and compares pixel() with colours worked out beforehand.
// Handles made by those helpers go into lists_ and bitmaps_, and TearDown releases them, so a test
// can pass a new bitmap straight into a call. The Qt painting environment is registered during
// static initialisation because GoogleTest needs it before the tests run, and GoogleTest then owns
// the object.
const auto *const qt_painting = ::testing::AddGlobalTestEnvironment(new QtPaintingEnvironment);

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF green = RGB(0, 255, 0);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr COLORREF magenta = RGB(255, 0, 255);

// A COLORREF keeps red in its lowest byte while a 32-bit DIB pixel keeps blue there, so the
// channels are taken out and put back in the other order. argb(0x80, red) turns 0x0000ff into
// 0x80ff0000.
DWORD argb(BYTE alpha, COLORREF colour)
{
    return static_cast<DWORD>(alpha) << 24 | static_cast<DWORD>(GetRValue(colour)) << 16 |
           static_cast<DWORD>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// Blended colours may round differently by a step or so, so each channel may be off by up to 3.
// RGB(255, 128, 126) passes for RGB(255, 127, 127), while 131 in a channel that should hold 127
// does not.
bool near(COLORREF a, COLORREF b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 3; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

// Keeps the GDI and image list handles a test makes, so that a test ended early by a failed ASSERT
// still gives them back.
class ImageListDrawing : public DibTest {
protected:
    void TearDown() override
    {
        for (HIMAGELIST list : lists_)
            ImageList_Destroy(list);
        for (HBITMAP bitmap : bitmaps_)
            DeleteObject(bitmap);
        // The base class goes last, after this class has let go of its own handles.
        DibTest::TearDown();
    }

    HIMAGELIST list(UINT flags, int cx = 4, int cy = 4)
    {
        HIMAGELIST made = ImageList_Create(cx, cy, flags, 4, 4);
        // Recording the handle here means a test must not destroy a list it got from this method,
        // or TearDown would destroy it again.
        lists_.push_back(made);
        return made;
    }

    // A top-down 32-bit DIB section of `width` x `height` with the pixels given row by row.
    HBITMAP strip(LONG strip_width, LONG strip_height, const std::vector<DWORD> &pixels)
    {
        // The negative height puts pixels[0] at the top left. Rows of 32-bit pixels need no
        // padding, so one straight copy fills the bitmap; `pixels` must not hold more than width
        // times height entries, since the copy has no other bound.
        Dib dib = make_dib(strip_width, -strip_height, 32);
        std::copy(pixels.begin(), pixels.end(), static_cast<DWORD *>(dib.bits));
        bitmaps_.push_back(dib.bitmap);
        return dib.bitmap;
    }

    // Two 4 x 4 images side by side: red with a magenta left column, green with a magenta
    // right column.
    HBITMAP two_images()
    {
        std::vector<DWORD> pixels(32);
        for (std::size_t i = 0; i < 32; ++i) {
            // The strip is 8 pixels wide, so i % 8 is the column, and the row is not needed
            // because the rows are alike. Entry 15 is column 7 of row 1 and becomes magenta.
            std::size_t x = i % 8;
            COLORREF colour = x < 4 ? red : green;
            // The alpha byte stays zero throughout, so these pixels carry colour but no alpha
            // information.
            pixels[i] = argb(0, x == 0 || x == 7 ? magenta : colour);
        }
        return strip(8, 4, pixels);
    }

    // A monochrome mask with the left half of a 4 x 4 image white (transparent).
    HBITMAP left_half_mask()
    {
        // CreateBitmap wants each row padded to 16 bits, so a 4-pixel row takes two bytes. In 0xc0
        // the top two bits are set, which are the two leftmost pixels.
        const BYTE rows[] = {0xc0, 0, 0xc0, 0, 0xc0, 0, 0xc0, 0};
        HBITMAP mask = CreateBitmap(4, 4, 1, 1, rows);
        bitmaps_.push_back(mask);
        return mask;
    }

    std::vector<HIMAGELIST> lists_;
    std::vector<HBITMAP> bitmaps_;
};

TEST_F(ImageListDrawing, MaskedAddCutsTheStripAndClearsTheMaskColour)
{
    HIMAGELIST images = list(ILC_COLOR24 | ILC_MASK);
    paint(blue);
    // The result is the index of the first image added. The 8-pixel strip is cut into two 4-pixel
    // images, so the first call gives 0 and the second gives 2.
    EXPECT_EQ(ImageList_AddMasked(images, two_images(), magenta), 0);
    EXPECT_EQ(ImageList_AddMasked(images, two_images(), magenta), 2);
    EXPECT_EQ(ImageList_GetImageCount(images), 4);
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_TRANSPARENT));
    // Image 1 covers x 10 to 13. Its magenta column is its last one, so the blue surface shows
    // through at x 13, while image 0 lets it through at x 0.
    ASSERT_TRUE(ImageList_Draw(images, 1, dc_, 10, 0, ILD_TRANSPARENT));
    EXPECT_EQ(pixel(0, 0), blue);
    EXPECT_EQ(pixel(1, 0), red);
    EXPECT_EQ(pixel(3, 3), red);
    EXPECT_EQ(pixel(4, 0), blue);
    EXPECT_EQ(pixel(10, 2), green);
    EXPECT_EQ(pixel(13, 2), blue);
}

TEST_F(ImageListDrawing, BackgroundFillsTheMaskUnlessTheDrawIsTransparent)
{
    HIMAGELIST images = list(ILC_COLOR32 | ILC_MASK);
    // The alpha is zero in all sixteen pixels, yet the right half is expected to come out red:
    // with no alpha set in the image, the mask decides what is opaque.
    std::vector<DWORD> all_red(16, argb(0, red));
    ASSERT_EQ(ImageList_Add(images, strip(4, 4, all_red), left_half_mask()), 0);
    EXPECT_EQ(ImageList_GetBkColor(images), CLR_NONE);
    paint(blue);

    struct Case {
        COLORREF background;
        UINT style;
        COLORREF left;
    };
    // The left half is the masked part. It shows the surface when there is no background colour or
    // when ILD_TRANSPARENT overrides one, and the list's colour otherwise.
    const Case cases[] = {
        {CLR_NONE, ILD_NORMAL, blue},
        {green, ILD_NORMAL, green},
        {green, ILD_TRANSPARENT, blue},
    };
    int x = 0;
    for (const Case &c : cases) {
        ImageList_SetBkColor(images, c.background);
        ASSERT_TRUE(ImageList_Draw(images, 0, dc_, x, 0, c.style));
        EXPECT_EQ(pixel(x, 0), c.left) << x;
        EXPECT_EQ(pixel(x + 1, 3), c.left) << x;
        EXPECT_EQ(pixel(x + 2, 0), red) << x;
        // Images are 4 wide and 8 apart, so a case never draws over the pixels of the one before:
        // the three land at x 0, 8 and 16.
        x += 8;
    }
    // Setting the colour gives back the previous one, which is green from the last case. It also
    // leaves the list with no background, so the magenta expected next can come only from the
    // DrawEx call.
    EXPECT_EQ(ImageList_SetBkColor(images, CLR_NONE), green);
    // DrawEx's own background stands in for the list's.
    ASSERT_TRUE(ImageList_DrawEx(images, 0, dc_, 40, 0, 0, 0, magenta, CLR_DEFAULT, ILD_NORMAL));
    EXPECT_EQ(pixel(40, 0), magenta);
}

TEST_F(ImageListDrawing, ListWithoutMaskDrawsEveryPixel)
{
    HIMAGELIST images = list(ILC_COLOR24);
    // With no mask to record it in, the transparent colour has no effect, and column 0 is later
    // read back as magenta.
    ASSERT_EQ(ImageList_AddMasked(images, two_images(), magenta), 0);
    ASSERT_EQ(ImageList_Add(images, two_images(), left_half_mask()), 2);
    paint(blue);
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_TRANSPARENT));
    ASSERT_TRUE(ImageList_Draw(images, 2, dc_, 8, 0, ILD_TRANSPARENT));
    EXPECT_EQ(pixel(0, 0), magenta);
    EXPECT_EQ(pixel(8, 0), magenta);
    // Column 1 lies under the white half of the mask given to Add. Were that mask kept, blue would
    // show here instead of red.
    EXPECT_EQ(pixel(9, 0), red);
}

TEST_F(ImageListDrawing, AlphaBlendsInAThirtyTwoBitListOnly)
{
    // One bitmap holds three kinds of pixel: pixel 0 with alpha 0, pixel 1 fully opaque and the
    // rest about half transparent. Both lists get the same bitmap, so any difference comes from
    // their depth.
    std::vector<DWORD> pixels(16, argb(0x80, red));
    pixels[0] = argb(0, green);
    pixels[1] = argb(0xff, blue);
    HBITMAP translucent = strip(4, 4, pixels);
    HIMAGELIST deep = list(ILC_COLOR32);
    HIMAGELIST shallow = list(ILC_COLOR24);
    ASSERT_EQ(ImageList_Add(deep, translucent, nullptr), 0);
    ASSERT_EQ(ImageList_Add(shallow, translucent, nullptr), 0);
    ASSERT_TRUE(ImageList_Draw(deep, 0, dc_, 0, 0, ILD_NORMAL));
    ASSERT_TRUE(ImageList_Draw(shallow, 0, dc_, 8, 0, ILD_NORMAL));
    EXPECT_EQ(pixel(0, 0), white);
    EXPECT_EQ(pixel(1, 0), blue);
    // Red at alpha 128 over white leaves green and blue at 255 * 127 / 255 = 127, while red stays
    // at 255.
    EXPECT_TRUE(near(pixel(2, 2), RGB(255, 127, 127))) << std::hex << pixel(2, 2);
    // The 24-bit list drops the alpha byte, so the pixel that vanished from the deep list is plain
    // green here, and the half transparent ones are full red.
    EXPECT_EQ(pixel(8, 0), green);
    EXPECT_EQ(pixel(10, 2), red);
    // Its mask is where the alpha is zero.
    ASSERT_TRUE(ImageList_Draw(deep, 0, dc_, 16, 0, ILD_MASK));
    EXPECT_EQ(pixel(16, 0), white);
    EXPECT_EQ(pixel(17, 0), black);
}

TEST_F(ImageListDrawing, MaskDrawsBlackWhereOpaque)
{
    HIMAGELIST images = list(ILC_COLOR24 | ILC_MASK);
    ASSERT_EQ(ImageList_AddMasked(images, two_images(), magenta), 0);
    // A blue surface tells the white of the mask apart from pixels that were not drawn at all,
    // such as x 4 just past the image.
    paint(blue);
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_MASK));
    EXPECT_EQ(pixel(0, 0), white);
    EXPECT_EQ(pixel(1, 0), black);
    EXPECT_EQ(pixel(4, 0), blue);
}

TEST_F(ImageListDrawing, SelectionBlendsTowardTheBlendColour)
{
    HIMAGELIST images = list(ILC_COLOR24 | ILC_MASK);
    ASSERT_EQ(ImageList_AddMasked(images, two_images(), magenta), 0);
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Mixes each channel with a weight out of 256, so 128 is half and 64 a quarter. toward(red,
    // blue, 64) gives red 255 * 192 / 256 = 191 and blue 255 * 64 / 256 = 63.
    auto toward = [](COLORREF from, COLORREF to, int weight) {
        auto channel = [&](int a, int b) { return (a * (256 - weight) + b * weight) / 256; };
        return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
                   channel(GetBValue(from), GetBValue(to)));
    };
    // ImageList_Draw takes no blend colour, so the system highlight colour is used. Column 0 is
    // masked out and must stay white, untouched by the blend.
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_SELECTED | ILD_TRANSPARENT));
    ASSERT_TRUE(ImageList_DrawEx(images, 0, dc_, 8, 0, 0, 0, CLR_NONE, blue, ILD_BLEND25));
    ASSERT_TRUE(ImageList_DrawEx(images, 0, dc_, 16, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_BLEND50));
    EXPECT_TRUE(near(pixel(1, 1), toward(red, highlight, 128))) << std::hex << pixel(1, 1);
    EXPECT_EQ(pixel(0, 1), white);
    EXPECT_TRUE(near(pixel(9, 1), toward(red, blue, 64))) << std::hex << pixel(9, 1);
    // No blend colour: the image thins toward what lies beneath.
    EXPECT_TRUE(near(pixel(17, 1), toward(red, white, 128))) << std::hex << pixel(17, 1);
}

TEST_F(ImageListDrawing, DrawExDrawsOnlyThePartAsked)
{
    HIMAGELIST images = list(ILC_COLOR24);
    ASSERT_EQ(ImageList_Add(images, two_images(), nullptr), 0);
    // The 2 and 3 are the width and height to draw. Columns 0 and 1 and rows 0 to 2 are inked, so
    // the box ends at 2 and 3, one past the last pixel.
    ASSERT_TRUE(ImageList_DrawEx(images, 0, dc_, 0, 0, 2, 3, CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL));
    RECT box = ink();
    EXPECT_EQ(box.right, 2);
    EXPECT_EQ(box.bottom, 3);
}

TEST_F(ImageListDrawing, SixteenBitListKeepsFiveBitsAChannel)
{
    HIMAGELIST images = list(ILC_COLOR16);
    ASSERT_EQ(ImageList_Add(images, strip(4, 4, std::vector<DWORD>(16, argb(0, RGB(0x12, 0x34, 0x56)))), nullptr), 0);
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_NORMAL));
    // Keeps the top five bits and fills the low three with the top three again, as widening back
    // to eight bits does. 0x34 becomes 0x30 | 1 = 0x31, and 0x56 becomes 0x50 | 2 = 0x52.
    auto five = [](int v) { return (v >> 3 << 3) | (v >> 5); };
    EXPECT_EQ(pixel(0, 0), RGB(five(0x12), five(0x34), five(0x56)));
}

// A 4 x 4 icon: transparent where its mask's left half says so, `argb` elsewhere.
HICON half_icon(DWORD colour_argb, bool with_alpha)
{
    Dib colour = make_dib(4, -4, 32);
    auto *bits = static_cast<DWORD *>(colour.bits);
    // The left two columns are zero because the mask is set there, and a set mask bit with a black
    // colour leaves the surface as it is. Without `with_alpha` the alpha byte is cleared too, so
    // the whole image has no alpha and the mask alone counts.
    for (int i = 0; i < 16; ++i)
        bits[i] = i % 4 < 2 ? 0 : (with_alpha ? colour_argb : colour_argb & 0xffffff);
    const BYTE rows[] = {0xc0, 0, 0xc0, 0, 0xc0, 0, 0xc0, 0};
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, rows);
    ICONINFO info{TRUE, 0, 0, mask, colour.bitmap};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps into the icon, so they are still the caller's to
    // delete.
    DeleteObject(mask);
    DeleteObject(colour.bitmap);
    return icon;
}

TEST_F(ImageListDrawing, IconsAddReplaceAndComeBackAsIcons)
{
    HIMAGELIST images = list(ILC_COLOR32 | ILC_MASK, 8, 8);
    HICON opaque_red = half_icon(argb(0, red), false);
    HICON translucent = half_icon(argb(0x80, blue), true);
    EXPECT_EQ(ImageList_AddIcon(images, opaque_red), 0);
    EXPECT_EQ(ImageList_AddIcon(images, opaque_red), 1);
    // Replacing image 1 keeps the count at 2. Index 2 equals the count, so it names no image and
    // is refused rather than appended.
    EXPECT_EQ(ImageList_ReplaceIcon(images, 1, translucent), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(images, 2, translucent), -1);
    EXPECT_EQ(ImageList_GetImageCount(images), 2);

    // The 4 x 4 icons are stretched to the list's 8 x 8.
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_TRANSPARENT));
    ASSERT_TRUE(ImageList_Draw(images, 1, dc_, 10, 0, ILD_TRANSPARENT));
    // Doubling turns the two transparent columns into x 0 to 3 and the two coloured ones into x 4
    // to 7, so the edge lies between x 3 and x 4.
    EXPECT_EQ(pixel(3, 7), white);
    EXPECT_EQ(pixel(4, 0), red);
    EXPECT_EQ(pixel(7, 7), red);
    EXPECT_EQ(pixel(13, 0), white);
    EXPECT_TRUE(near(pixel(15, 3), RGB(127, 127, 255))) << std::hex << pixel(15, 3);

    // Handed back, each draws as the list draws it.
    HICON out_opaque = ImageList_GetIcon(images, 0, ILD_NORMAL);
    HICON out_translucent = ImageList_GetIcon(images, 1, ILD_NORMAL);
    ASSERT_NE(out_opaque, nullptr);
    ASSERT_NE(out_translucent, nullptr);
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size, which is the
    // list's 8 x 8.
    ASSERT_TRUE(DrawIconEx(dc_, 20, 0, out_opaque, 0, 0, 0, nullptr, DI_NORMAL));
    ASSERT_TRUE(DrawIconEx(dc_, 30, 0, out_translucent, 0, 0, 0, nullptr, DI_NORMAL));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The opaque icon must match exactly; the translucent one is blended again on its way
            // to the surface and may differ by rounding.
            EXPECT_EQ(pixel(20 + x, y), pixel(x, y)) << x << "," << y;
            EXPECT_TRUE(near(pixel(30 + x, y), pixel(10 + x, y))) << x << "," << y;
        }
    // The list holds copies of what was added, and icons from ImageList_GetIcon belong to the
    // caller, so the test destroys all four.
    for (HICON icon : {opaque_red, translucent, out_opaque, out_translucent})
        DestroyIcon(icon);
}

TEST_F(ImageListDrawing, RemovingShiftsTheRestAndMinusOneEmpties)
{
    HIMAGELIST images = list(ILC_COLOR24);
    ASSERT_EQ(ImageList_Add(images, two_images(), nullptr), 0);
    EXPECT_TRUE(ImageList_Remove(images, 0));
    ASSERT_EQ(ImageList_GetImageCount(images), 1);
    ASSERT_TRUE(ImageList_Draw(images, 0, dc_, 0, 0, ILD_NORMAL));
    // The second image has moved down to index 0. Its column 1 is green, where the first image
    // would show red.
    EXPECT_EQ(pixel(1, 1), green);
    // One image is left, so index 1 is now out of range.
    EXPECT_FALSE(ImageList_Remove(images, 1));
    EXPECT_TRUE(ImageList_RemoveAll(images));
    EXPECT_EQ(ImageList_GetImageCount(images), 0);
    int cx = 0, cy = 0;
    // Emptying a list takes away its images but not its image size.
    ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 4);
}

TEST_F(ImageListDrawing, BadHandlesIndexesAndBitmapsAreRefused)
{
    HIMAGELIST images = list(ILC_COLOR24 | ILC_MASK);
    ASSERT_EQ(ImageList_Add(images, two_images(), nullptr), 0);
    // Made directly rather than through list(), because it is destroyed here and TearDown must not
    // destroy it again.
    HIMAGELIST gone = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    ASSERT_TRUE(ImageList_Destroy(gone));
    EXPECT_FALSE(ImageList_Destroy(gone));

    for (HIMAGELIST bad : {static_cast<HIMAGELIST>(nullptr), gone}) {
        EXPECT_EQ(ImageList_GetImageCount(bad), 0);
        EXPECT_EQ(ImageList_Add(bad, two_images(), nullptr), -1);
        EXPECT_FALSE(ImageList_Remove(bad, -1));
        EXPECT_FALSE(ImageList_Draw(bad, 0, dc_, 0, 0, ILD_NORMAL));
        EXPECT_EQ(ImageList_GetIcon(bad, 0, ILD_NORMAL), nullptr);
        EXPECT_EQ(ImageList_GetBkColor(bad), CLR_NONE);
    }
    // Index 2 is the first one past the two images.
    for (int index : {-1, 2, 1000}) {
        EXPECT_FALSE(ImageList_Draw(images, index, dc_, 0, 0, ILD_NORMAL)) << index;
        EXPECT_EQ(ImageList_GetIcon(images, index, ILD_NORMAL), nullptr) << index;
    }
    EXPECT_FALSE(ImageList_Draw(images, 0, nullptr, 0, 0, ILD_NORMAL));
    EXPECT_EQ(ImageList_Add(images, nullptr, nullptr), -1);
    // A device context handle stands where a mask bitmap belongs, so the handle is valid but of
    // the wrong kind.
    EXPECT_EQ(ImageList_Add(images, two_images(), reinterpret_cast<HBITMAP>(dc_)), -1);
    // A bitmap 3 pixels wide holds no whole 4-pixel image, so nothing can be cut from it.
    EXPECT_EQ(ImageList_Add(images, strip(3, 4, std::vector<DWORD>(12)), nullptr), -1);
    EXPECT_EQ(ImageList_AddIcon(images, nullptr), -1);
    EXPECT_FALSE(ImageList_GetIconSize(images, nullptr, nullptr));
    EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(4, -1, ILC_COLOR24, 1, 1), nullptr);
    // The two images from the start must be all that is left, which shows that no refused Add
    // stored anything before failing.
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    EXPECT_EQ(ImageList_GetBkColor(images), CLR_NONE);
    // Nothing was drawn by any refused call.
    EXPECT_EQ(ink().right, 0);
}

TEST_F(ImageListDrawing, LoadedStripTakesTheTopLeftColourAsTransparent)
{
    // The 4 is the width of one image, and the count follows from the bitmap's width. CLR_DEFAULT
    // takes the transparent colour from the bitmap's first pixel.
    HIMAGELIST images = ImageList_LoadBitmap(GetModuleHandleA(nullptr), MAKEINTRESOURCE(1), 4, 1, CLR_DEFAULT);
    ASSERT_NE(images, nullptr) << GetLastError();
    // ImageList_LoadBitmap makes a list that the helper did not record, so it is handed to
    // TearDown here.
    lists_.push_back(images);
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    paint(blue);
    ASSERT_TRUE(ImageList_Draw(images, 1, dc_, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(pixel(3, 3), blue);
    EXPECT_EQ(pixel(0, 0), green);
    HIMAGELIST unmasked = ImageList_LoadBitmap(GetModuleHandleA(nullptr), MAKEINTRESOURCE(1), 4, 1, CLR_NONE);
    ASSERT_NE(unmasked, nullptr);
    lists_.push_back(unmasked);
    ASSERT_TRUE(ImageList_Draw(unmasked, 0, dc_, 8, 0, ILD_TRANSPARENT));
    // With CLR_NONE no colour is made transparent, so the corner pixel is drawn as it is.
    EXPECT_EQ(pixel(8, 0), magenta);
    EXPECT_EQ(ImageList_LoadBitmap(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9), 4, 1, CLR_NONE), nullptr);
}

} // namespace
