// gdi32: bitmaps, brushes, pens, fonts, regions, device contexts and the drawing calls.
#pragma once

#include "windef.h"

// Defines the drawing interface: colours and object records go in, handles come out, and those
// handles are selected into a device context that the drawing and text calls then use. A context
// keeps the selected objects, colours, modes and origins between calls, so code that changes them
// usually saves the old values and puts them back. Bitmap records that come from files are packed
// to a fixed layout, while records holding pointers or handles follow the process's own pointer
// size.
#define RGB(r, g, b)                                                                                       \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) |        \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
// The getters undo RGB by position: red is the low byte, green the next, blue the third. RGB(0x12,
// 0x34, 0x56) gives 0x00563412, from which they return 0x12, 0x34 and 0x56.
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(static_cast<WORD>(rgb) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// RGB leaves the top byte zero, so this all-ones value can't be mistaken for a colour built by it,
// not even white, 0x00FFFFFF.
#define CLR_INVALID 0xFFFFFFFF
// The cast through LONG_PTR widens -1 to the full pointer size, so all bits are set on 32-bit and
// 64-bit builds alike. A test for null doesn't catch this value.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

// Stock objects.
#define WHITE_BRUSH 0
// These are indexes for GetStockObject, not handles. The system owns the objects they name, so
// callers needn't delete them.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Object types.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory context made by CreateCompatibleDC has its own type, so a check for OBJ_DC alone
// doesn't match it.
#define OBJ_MEMDC 10

// Raster operations of BitBlt, StretchBlt and PatBlt.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 hold the result of the operation for each mix of pattern, source and destination,
// taking these as 0xF0, 0xCC and 0xAA. Here source OR destination is 0xCC | 0xAA = 0xEE.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
// The result byte 0xF0 is the pattern alone, so no source is read. PatBlt has no source context
// and can take only such codes; PATPAINT below also mixes in the source.
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Background modes.
#define TRANSPARENT 1
// OPAQUE fills the gaps behind text and styled pen lines with the background colour; TRANSPARENT
// leaves what was there.
#define OPAQUE 2

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
// For a pen wider than one pixel, this style keeps the whole line inside the bounding rectangle of
// a closed shape instead of centring it on the edge.
#define PS_INSIDEFRAME 6

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Regions.
#define ERROR 0
// An empty region is a success with a nonzero result, so only 0 means that a clip or region call
// failed.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
// Pixels per logical inch. A font of 9 points at 96 pixels per inch has a height of 9 * 96 / 72 =
// 12 pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define MM_TEXT 1

// Bitmap compression and colour-table kinds.
#define BI_RGB 0
// With BI_BITFIELDS, colour masks follow the header and tell where each channel lies in a pixel;
// BI_RGB uses the standard layout for the bit depth.
#define BI_BITFIELDS 3
// Tells whether the colour table holds RGBQUAD entries or 16-bit indexes into the palette of the
// device context.
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Fonts.
#define LF_FACESIZE 32
// The face name array has 32 bytes including the terminator, so a name can have at most 31.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low ones, so they are ORed into one
// byte: FF_SWISS | VARIABLE_PITCH is 0x22.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// ExtTextOutA options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define GRADIENT_FILL_RECT_H 0x00
#define GRADIENT_FILL_RECT_V 0x01

typedef USHORT COLOR16;

// Bitmap records as they are in files and resources.
#pragma pack(push, 1)
typedef struct tagRGBQUAD {
    // Blue comes first here, the reverse of COLORREF, so the two can't be copied into each other
    // without swapping red and blue.
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

// Describes the pixels of a device-independent bitmap. A positive biHeight means the rows run
// bottom-up, a negative one top-down. Each row is padded to four bytes: 5 pixels of 24 bits need
// 120 bits, and (120 + 31) / 32 * 4 gives 16 bytes.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full table for the bit depth, such as 256 entries at 8 bits, so it mustn't be
    // read as no colours.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// The one-element array marks where the colour table starts. Room for 256 entries takes 40 + 256 *
// 4 = 1064 bytes, not sizeof(BITMAPINFO).
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

// Without the packing, bfSize would move from offset 2 to 4 and the record would no longer match
// the 14 bytes in a file.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file header, so the distance already includes both headers and
    // any colour table.
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(sizeof(BITMAPINFO) == 44);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

// Records the calls fill in or take, in the layout of the process.
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    // Its width follows the process: the record takes 24 bytes with 32-bit pointers and 32 with
    // 64-bit ones.
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

// GetObjectA fills this longer record for a section bitmap when given its full size; given
// sizeof(BITMAP), it fills just the leading part.
typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x holds the pen width; y is there for the layout and isn't used.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGFONTA {
    // A negative height asks for the character height, a positive one for the cell height, which
    // includes internal leading.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;

// Channels are 16 bits wide, so an 8-bit value goes in the high byte: 0x80 becomes 0x8000.
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;

// Both members are indexes into the vertex array passed to GradientFill, not coordinates.
typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;

static_assert(sizeof(LOGPEN) == 16);
static_assert(sizeof(LOGFONTA) == 60);
static_assert(offsetof(LOGFONTA, lfFaceName) == 28);
// Eleven LONGs and nine BYTEs make 53 bytes, which alignment rounds up to 56.
static_assert(sizeof(TEXTMETRICA) == 56);
static_assert(sizeof(TRIVERTEX) == 16);

// Objects.
HGDIOBJ WINAPI GetStockObject(int i);
// Select the object out of its context first, since a pen, brush, font or bitmap still in use
// there mustn't be deleted.
BOOL WINAPI DeleteObject(HGDIOBJ ho);
// Returns the object it replaces, which the caller keeps so it can be selected again before the
// new one is deleted.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
DWORD WINAPI GetObjectType(HGDIOBJ h);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);

// Takes its colour format from the context. A new memory context holds a 1 by 1 monochrome bitmap,
// so passing that one gives a monochrome result; pass the screen or window context instead.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID *lpBits);
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, VOID **ppvBits, HANDLE hSection,
                                DWORD offset);

HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush);
HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *lplf);
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN WINAPI CreateRectRgnIndirect(const RECT *lprect);

// Device contexts.
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI SaveDC(HDC hdc);
// A negative nSavedDC counts back from the latest save, so -1 undoes the last SaveDC; a positive
// one is the value SaveDC returned.
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
int WINAPI GetDeviceCaps(HDC hdc, int index);
int WINAPI SetMapMode(HDC hdc, int iMode);
int WINAPI GetMapMode(HDC hdc);
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);

// Drawing.
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop);
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL WINAPI LineTo(HDC hdc, int x, int y);
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
// In the rectangle modes nMesh counts GRADIENT_RECT records, while nVertex counts the vertices
// they index.
BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode);

// Text.
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCSTR lpString, UINT c,
                        const INT *lpDx);
// The count is in bytes and no terminator is needed, so part of a string can be measured.
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
