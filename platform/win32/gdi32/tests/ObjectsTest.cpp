/*
 * Tests the life of GDI objects: what selecting hands back, when deletion is refused, what
 * GetObjectA reports for each kind, and how calls fail on bad sizes and handles. The closing test
 * covers the mapping of Windows font names to installed faces and of point sizes to heights. An
 * object selected into a device context cannot be deleted, so tests put the old object back, or
 * delete the context, before they delete their own.
 */
#include "DibFixture.h"

#include "win32/gdi32/FontFaces.h"

#include <cstring>

namespace {

TEST(GdiObjects, SelectObjectReturnsWhatWasSelectedBefore)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // A new DC starts with the stock white brush, and stock handles compare equal on every
    // request. Each selection then returns the one before it: white, red, blue.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, blue), red);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), blue);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    DeleteDC(dc);
}

TEST(GdiObjects, SelectedObjectIsNotDeletedUntilDeselected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    Dib dib = make_dib(4, 4, 32);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old_bitmap = SelectObject(dc, dib.bitmap);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(dib.bitmap));
    EXPECT_FALSE(DeleteObject(pen));
    // The refused deletion must leave the pen alive, so its handle still has a type. After the
    // deletion that succeeds below, the type is 0.
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    SelectObject(dc, old_bitmap);
    SelectObject(dc, old_pen);
    EXPECT_TRUE(DeleteObject(dib.bitmap));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    DeleteDC(dc);
}

TEST(GdiObjects, ObjectKeptBySaveDcIsStillSelected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, brush);
    // The saved state holds on to the brush, so selecting another one into the DC does not free it
    // for deletion.
    SaveDC(dc);
    SelectObject(dc, old);
    EXPECT_FALSE(DeleteObject(brush));
    // Restoring state 1, the first saved, makes the brush current again, so it has to be
    // deselected a second time before it can be deleted.
    RestoreDC(dc, 1);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
    DeleteDC(dc);
}

TEST(GdiObjects, BitmapIsSelectedIntoOneDcAtATime)
{
    Dib dib = make_dib(4, 4, 32);
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(first, dib.bitmap), nullptr);
    // The refused selection returns null, and the bitmap stays with the first DC.
    EXPECT_EQ(SelectObject(second, dib.bitmap), nullptr);
    // Deleting the DC releases the bitmap still selected in it, which lets the second DC take it.
    DeleteDC(first);
    EXPECT_NE(SelectObject(second, dib.bitmap), nullptr);
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(dib.bitmap));
}

TEST(GdiObjects, DeletingAStockObjectLeavesItUsable)
{
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success but does nothing, so code may delete a brush without
    // knowing where it came from. System colour brushes, tested below, behave alike.
    EXPECT_TRUE(DeleteObject(white));
    LOGBRUSH brush{};
    // GetObjectA returns the number of bytes written, so equality with the size shows that the
    // whole structure was filled.
    ASSERT_EQ(GetObjectA(white, sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbColor, RGB(255, 255, 255));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_TRUE(DeleteObject(face));
    ASSERT_EQ(GetObjectA(face, sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_BTNFACE));
}

TEST(GdiObjects, GetObjectDescribesEachKind)
{
    HPEN pen = CreatePen(PS_DASH, 3, RGB(9, 8, 7));
    LOGPEN log_pen{};
    ASSERT_EQ(GetObjectA(pen, sizeof log_pen, &log_pen), static_cast<int>(sizeof log_pen));
    EXPECT_EQ(log_pen.lopnStyle, static_cast<UINT>(PS_DASH));
    // The width is a POINT of which only x is used.
    EXPECT_EQ(log_pen.lopnWidth.x, 3);
    EXPECT_EQ(log_pen.lopnColor, RGB(9, 8, 7));

    // A negative height asks for a character height rather than a cell height, and the sign must
    // survive the round trip.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    LOGFONTA log_font{};
    ASSERT_EQ(GetObjectA(font, sizeof log_font, &log_font), static_cast<int>(sizeof log_font));
    EXPECT_EQ(log_font.lfHeight, -11);
    EXPECT_EQ(log_font.lfWeight, FW_BOLD);
    EXPECT_EQ(log_font.lfItalic, 1);
    EXPECT_STREQ(log_font.lfFaceName, "Tahoma");

    HBITMAP ddb = CreateBitmap(9, 3, 1, 1, nullptr);
    BITMAP bitmap{};
    ASSERT_EQ(GetObjectA(ddb, sizeof bitmap, &bitmap), static_cast<int>(sizeof bitmap));
    EXPECT_EQ(bitmap.bmWidth, 9);
    EXPECT_EQ(bitmap.bmWidthBytes, 2); // rows of a device bitmap are padded to two bytes
    EXPECT_EQ(bitmap.bmBitsPixel, 1);
    EXPECT_EQ(bitmap.bmBits, nullptr);

    Dib dib = make_dib(5, 7, 24);
    DIBSECTION section{};
    // For a DIB section, a buffer of this size also receives the header and the address of the
    // bits. The positive height of 7 marks the rows as bottom-up.
    ASSERT_EQ(GetObjectA(dib.bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, dib.bits);
    EXPECT_EQ(section.dsBm.bmWidthBytes, 16); // 15 bytes padded to four
    EXPECT_EQ(section.dsBmih.biHeight, 7);
    // A null buffer asks for the size needed, which is that of BITMAP even for a DIB section.
    EXPECT_EQ(GetObjectA(dib.bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));

    for (HGDIOBJ object : {HGDIOBJ(pen), HGDIOBJ(font), HGDIOBJ(ddb), HGDIOBJ(dib.bitmap)})
        EXPECT_TRUE(DeleteObject(object));
}

// A fresh memory DC holds a 1 x 1 monochrome bitmap, so what is compatible with it is monochrome.
TEST(GdiObjects, CompatibleBitmapTakesTheDepthOfTheDcsBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The order matters: this bitmap is made while the DC still holds its initial one, and
    // `colour` after the 32-bit DIB is selected, so identical calls give depths of 1 and 32.
    HBITMAP mono = CreateCompatibleBitmap(dc, 4, 4);
    Dib dib = make_dib(2, 2, 32);
    HGDIOBJ old = SelectObject(dc, dib.bitmap);
    HBITMAP colour = CreateCompatibleBitmap(dc, 4, 4);
    BITMAP info{};
    GetObjectA(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    GetObjectA(colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    SelectObject(dc, old);
    DeleteDC(dc);
    for (HGDIOBJ object : {HGDIOBJ(mono), HGDIOBJ(colour), HGDIOBJ(dib.bitmap)})
        EXPECT_TRUE(DeleteObject(object));
}

TEST(GdiObjects, DeviceCapsDescribeTheFixedScreen)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
    // SetMapMode returns the previous mode, which is MM_TEXT in a new DC, and 0 when it refuses
    // the new one.
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, 2), 0);
    DeleteDC(dc);
}

TEST(GdiObjects, BadSizesAreRefused)
{
    EXPECT_EQ(CreateBitmap(0, 4, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
    // At four bytes a pixel this comes to 40,000,000,000 bytes, a product that would wrap in 32
    // bits.
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
    // A negative height is valid and means top-down rows, but a height of zero or a negative width
    // is refused.
    EXPECT_EQ(make_dib(4, 0, 32).bitmap, nullptr);
    EXPECT_EQ(make_dib(-4, 4, 32).bitmap, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Every call given a null handle, one never made, or one of another kind fails and says why.
TEST(GdiObjects, ForeignHandlesFailWithInvalidHandle)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    auto bogus = reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x1234));
    // This handle is live but of the wrong kind, so finding it is not enough: its type has to be
    // checked too.
    auto brush_as_dc = reinterpret_cast<HDC>(brush);
    RECT box{0, 0, 4, 4};
    SIZE size{};
    TEXTMETRICA metrics{};
    for (HDC bad : {HDC(nullptr), bogus, brush_as_dc}) {
        // Cleared for each handle, so the code read at the end of a pass was set during that pass.
        SetLastError(0);
        EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
        EXPECT_FALSE(PatBlt(bad, 0, 0, 1, 1, PATCOPY));
        EXPECT_EQ(FillRect(bad, &box, brush), 0);
        EXPECT_EQ(DrawTextA(bad, "x", 1, &box, 0), 0);
        EXPECT_FALSE(TextOutA(bad, 0, 0, "x", 1));
        EXPECT_FALSE(GetTextExtentPoint32A(bad, "x", 1, &size));
        EXPECT_FALSE(GetTextMetricsA(bad, &metrics));
        EXPECT_EQ(SelectObject(bad, brush), nullptr);
        // Colour calls report failure with CLR_INVALID because 0 is a valid colour, black.
        EXPECT_EQ(SetTextColor(bad, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
        EXPECT_FALSE(DeleteDC(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(nullptr));
    // A DC is deleted by DeleteDC only. The refusal leaves it valid for the calls that follow.
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_EQ(GetObjectA(bogus, 0, nullptr), 0);
    EXPECT_EQ(SelectObject(dc, bogus), nullptr);
    EXPECT_EQ(FillRect(dc, &box, reinterpret_cast<HBRUSH>(dc)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(FontFaces, WindowsFacesMapToInstalledOnes)
{
    // The lookup ignores case, as "ms shell dlg" shows, and a name without a mapping, such as
    // "Noto Mono", comes back unchanged.
    EXPECT_EQ(gdi::installed_face("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(gdi::installed_face("ms shell dlg"), "Liberation Sans");
    EXPECT_EQ(gdi::installed_face("Tahoma"), "DejaVu Sans");
    EXPECT_EQ(gdi::installed_face("Courier New"), "Liberation Mono");
    EXPECT_EQ(gdi::installed_face("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(gdi::installed_face("Verdana"), "DejaVu Sans");
    EXPECT_EQ(gdi::installed_face("Noto Mono"), "Noto Mono");
    // At 96 pixels an inch, a height is points * 96 / 72, rounded and negated: 8 points give 10.67
    // and so -11, 9 give -12.
    EXPECT_EQ(gdi::height_of_points(8), -11);
    EXPECT_EQ(gdi::height_of_points(9), -12);
    EXPECT_EQ(gdi::height_of_points(12), -16);
}

} // namespace
