/*
 * Tests LoadImageA reading bitmaps and icons from files. Pictures are written by the `convert`
 * program, and one broken file by a stream, through the host path of the machine's C: drive; they
 * are then loaded by their C:\Pictures path, so the mapping between the two is tested as well. The
 * loaded handle is judged by its size and by single pixels, for icons after drawing them into a
 * DIB. The fixture's SetUp has to run before a file can be written, since it creates the
 * directory.
 */
#include "DibFixture.h"
#include "OnAMachine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Pictures ImageMagick writes onto the machine's C: drive, loaded by their Windows paths.
class LoadImageFromFile : public OnAMachine {
protected:
    void SetUp() override
    {
        ui::qt::use_qt_painting();
        std::filesystem::create_directories(machine.c_drive("Pictures"));
    }

    // Runs `convert` with `arguments`, writing C:\Pictures\<name> in `format`.
    void make(const std::string &arguments, const std::string &format, const std::string &name)
    {
        // The prefix before the colon sets the file format regardless of the extension.
        // `arguments` goes to the shell unquoted so that it splits into options, which is why
        // callers quote parentheses and draw commands themselves.
        std::string command =
            "convert " + arguments + " '" + format + ":" + machine.c_drive("Pictures/" + name).string() + "'";
        // ASSERT_EQ needs a function returning void; a failure leaves make() only, and the calling
        // test carries on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static BITMAP bitmap_info(HBITMAP bitmap)
    {
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        return bm;
    }

    // The colour at (x, y) of an icon drawn at its own size onto white.
    static COLORREF icon_pixel(HICON icon, LONG x, LONG y)
    {
        // The side of 64 leaves white pixels beyond the largest icon tested, which is 48 wide.
        Dib dib = make_dib(64, -64, 32);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib.bitmap);
        RECT all{0, 0, 64, 64};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, so a wrongly
        // sized icon is not hidden by scaling.
        DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        COLORREF colour = GetPixel(dc, x, y);
        // DeleteObject refuses a bitmap that is still selected, so the old one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib.bitmap);
        return colour;
    }
};

TEST_F(LoadImageFromFile, BitmapsOfEachKindReadByTheirPixels)
{
    // A single blue corner shows up flipped or mirrored rows: blue must be at (0, 0) and red at
    // the opposite corner, (7, 5).
    const std::string blue_corner = "-size 8x6 xc:red -fill blue -draw 'point 0,0'";
    make(blue_corner + " -type truecolor", "bmp3", "true.bmp");
    make(blue_corner + " -type palette -compress RLE", "bmp3", "rle.bmp");
    make(blue_corner + " -type palette -compress none", "bmp3", "palette.bmp");
    for (const char *name : {"C:\\Pictures\\true.bmp", "C:\\Pictures\\rle.bmp", "C:\\Pictures\\palette.bmp"}) {
        SCOPED_TRACE(name);
        auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        ASSERT_NE(bitmap, nullptr) << GetLastError();
        BITMAP bm = bitmap_info(bitmap);
        EXPECT_EQ(bm.bmWidth, 8);
        EXPECT_EQ(bm.bmHeight, 6);
        // Without LR_CREATEDIBSECTION the result is a device bitmap, which exposes no bits.
        EXPECT_EQ(bm.bmBits, nullptr);
        EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(bitmap_pixel(bitmap, 7, 5), RGB(255, 0, 0));
        DeleteObject(bitmap);
    }
}

TEST_F(LoadImageFromFile, BitmapSizedAsADibSectionAndMadeTransparent)
{
    // Blue sits bottom right here because LR_LOADTRANSPARENT replaces the colour of the first
    // pixel, which must therefore be the red background.
    make("-size 8x6 xc:red -fill blue -draw 'point 7,5' -type palette", "bmp3", "corner.bmp");
    auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\Pictures\\corner.bmp", IMAGE_BITMAP, 16, 12,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_LOADTRANSPARENT));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm = bitmap_info(bitmap);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 12);
    EXPECT_NE(bm.bmBits, nullptr);
    EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), GetSysColor(COLOR_WINDOW));
    // Doubling 8x6 to 16x12 spreads source pixel (7, 5) over columns 14 to 15 and rows 10 to 11.
    EXPECT_EQ(bitmap_pixel(bitmap, 15, 11), RGB(0, 0, 255));
    DeleteObject(bitmap);

    // A true-colour bitmap has no palette entry to change.
    make("-size 8x6 xc:red -type truecolor", "bmp3", "true.bmp");
    bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, "C:\\Pictures\\true.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_LOADTRANSPARENT));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), RGB(255, 0, 0));
    DeleteObject(bitmap);
}

TEST_F(LoadImageFromFile, IconEntryChosenBySize)
{
    // Each size has its own colour, so the colour drawn tells which entry was chosen.
    make("-size 16x16 xc:red '(' -size 32x32 xc:blue ')' '(' -size 48x48 xc:lime ')'", "ico", "three.ico");
    struct Case {
        int cx;
        UINT flags;
        LONG side;
        COLORREF colour;
    };
    // A size of 0 with LR_DEFAULTSIZE gives 32. No entry is 20 wide, so the red 16 entry, 4 away
    // rather than 12, is scaled up to 20.
    for (const Case &c : {Case{0, LR_DEFAULTSIZE, 32, RGB(0, 0, 255)}, Case{16, 0, 16, RGB(255, 0, 0)},
                          Case{48, 0, 48, RGB(0, 255, 0)}, Case{20, 0, 20, RGB(255, 0, 0)}}) {
        SCOPED_TRACE(c.cx);
        auto icon = static_cast<HICON>(
            LoadImageA(nullptr, "C:\\Pictures\\three.ico", IMAGE_ICON, c.cx, c.cx, LR_LOADFROMFILE | c.flags));
        ASSERT_NE(icon, nullptr) << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        EXPECT_EQ(bitmap_info(info.hbmColor).bmWidth, c.side);
        // GetIconInfo hands out bitmaps that the caller owns, so they are deleted apart from the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        // The two probes fix the drawn size: for 48, pixel (47, 47) is lime and (48, 48) is still
        // white.
        EXPECT_EQ(icon_pixel(icon, c.side - 1, c.side - 1), c.colour);
        EXPECT_EQ(icon_pixel(icon, c.side, c.side), RGB(255, 255, 255));
        DestroyIcon(icon);
    }
}

TEST_F(LoadImageFromFile, MissingAndBrokenFilesFail)
{
    std::filesystem::path broken = machine.c_drive("Pictures/broken.bmp");
    {
        // The inner scope closes the stream, so the text is on disk before the load.
        std::ofstream out(broken, std::ios::binary);
        out << "BM not really";
    }
    SetLastError(0);
    EXPECT_EQ(LoadImageA(nullptr, "C:\\Pictures\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(LoadImageA(nullptr, "C:\\Pictures\\broken.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // A file that exists but cannot be read as a picture gives a different code from a missing
    // one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(LoadImageA(nullptr, "C:\\Pictures\\broken.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    // Type 7 is none of the image types, so the parameter is blamed rather than the file's
    // contents.
    EXPECT_EQ(LoadImageA(nullptr, "C:\\Pictures\\broken.bmp", 7, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
