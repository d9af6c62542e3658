// Making, describing and deleting GDI objects.
#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Objects.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// Every object made through here goes in as an ordinary entry, because insert_object's stock flag
// is left at false; DeleteObject can therefore remove it later.
template <typename Handle>
Handle insert_as(gdi::Object object)
{
    return static_cast<Handle>(gdi::insert_object(std::move(object)));
}

// Gives the bitmap makers one way to fail: an empty optional becomes a null handle with the error
// set, and nothing enters the table.
HBITMAP insert_bitmap(std::optional<gdi::Bitmap> bitmap)
{
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return insert_as<HBITMAP>(std::move(*bitmap));
}

// Copies the rows CreateBitmap is given, padded to two bytes as device bitmaps are.
void copy_rows(gdi::Bitmap &bitmap, const VOID *bits)
{
    // The length comes from the bitmap, not from the caller, so the buffer must hold at least
    // bits.size() bytes. Null bits are allowed and leave the contents as they were made.
    if (bits)
        std::memcpy(bitmap.bits.data(), bits, bitmap.bits.size());
}

// The span looks into the caller's BITMAPINFO and owns nothing, so it must be used while that
// structure is alive.
std::span<const RGBQUAD> colour_table(const BITMAPINFO *info)
{
    const BITMAPINFOHEADER &header = info->bmiHeader;
    if (header.biBitCount > 8)
        return {};
    // A biClrUsed of zero means a full table, 16 entries at 4 bits. A smaller count is kept, and a
    // larger one is cut: 300 at 8 bits gives 256.
    std::size_t entries = header.biClrUsed ? header.biClrUsed : std::size_t{1} << header.biBitCount;
    return {info->bmiColors, std::min<std::size_t>(entries, std::size_t{1} << header.biBitCount)};
}

BITMAP describe(const gdi::Bitmap &bitmap)
{
    BITMAP out{};
    out.bmWidth = bitmap.width;
    out.bmHeight = bitmap.height;
    out.bmWidthBytes = bitmap.stride;
    out.bmPlanes = 1;
    out.bmBitsPixel = bitmap.bits_per_pixel;
    // Only a DIB section shows its address. The pointer goes to the entry's own storage, so it is
    // good only as long as the bitmap lives.
    out.bmBits = bitmap.dib_section ? const_cast<BYTE *>(bitmap.bits.data()) : nullptr;
    return out;
}

DIBSECTION describe_section(const gdi::Bitmap &bitmap)
{
    DIBSECTION out{};
    out.dsBm = describe(bitmap);
    out.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    out.dsBmih.biWidth = bitmap.width;
    // The sign carries the row order: a top-down bitmap 10 rows tall is reported as -10, a
    // bottom-up one as 10.
    out.dsBmih.biHeight = bitmap.bottom_up ? bitmap.height : -bitmap.height;
    out.dsBmih.biPlanes = 1;
    out.dsBmih.biBitCount = bitmap.bits_per_pixel;
    out.dsBmih.biCompression = BI_RGB;
    out.dsBmih.biSizeImage = static_cast<DWORD>(bitmap.bits.size());
    out.dsBmih.biClrUsed = static_cast<DWORD>(bitmap.palette.size());
    return out;
}

// GetObjectA's answer: the record's size when no buffer is given, else what fitted.
template <typename Record>
int copy_out(const Record &record, int size, LPVOID out)
{
    // The size argument is ignored here, so a caller can ask how much room to set aside.
    if (!out)
        return sizeof(Record);
    // With a 16-byte LOGPEN, a size of 10 copies 10 bytes and a size of 40 copies 16. The size
    // must not be negative, as it would turn into a huge count for memcpy; GetObjectA turns such
    // sizes away first.
    int copied = std::min<int>(size, sizeof(Record));
    std::memcpy(out, &record, static_cast<std::size_t>(copied));
    return copied;
}

int describe_bitmap(const gdi::Bitmap &bitmap, int size, LPVOID out)
{
    // The longer record is given only when all of it fits. A smaller buffer, or a size query with
    // a small count, gets the plain BITMAP even for a DIB section.
    if (bitmap.dib_section && size >= static_cast<int>(sizeof(DIBSECTION)))
        return copy_out(describe_section(bitmap), size, out);
    return copy_out(describe(bitmap), size, out);
}

} // namespace

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID *lpBits)
{
    if (nPlanes != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = gdi::make_device_bitmap(nWidth, nHeight, static_cast<WORD>(nBitCount));
    // The rows go in before the bitmap is inserted, so no handle ever names a half-filled one.
    if (bitmap)
        copy_rows(*bitmap, lpBits);
    return insert_bitmap(std::move(bitmap));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    // The holder shares ownership of the entry, which keeps dc valid to the end of the call even
    // if the handle is removed meanwhile.
    std::shared_ptr<gdi::Entry> holder;
    gdi::DeviceContext *dc = gdi::find_or_fail<gdi::DeviceContext>(hdc, holder);
    if (!dc)
        return nullptr;
    return insert_bitmap(gdi::make_device_bitmap(cx, cy, gdi::depth_of(*dc)));
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, VOID **ppvBits, HANDLE hSection,
                                DWORD offset)
{
    // Cleared before any check, so that each failing return leaves the caller a null pointer and
    // not a stale one.
    if (ppvBits)
        *ppvBits = nullptr;
    // Only uncompressed, single-plane bitmaps with RGB colour tables and memory of their own are
    // made. The null test must come first because the later ones read the header, and biSize is
    // tested before the fields that depend on it.
    if (!pbmi || usage != DIB_RGB_COLORS || hSection || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        pbmi->bmiHeader.biCompression != BI_RGB || pbmi->bmiHeader.biPlanes != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER &header = pbmi->bmiHeader;
    auto bitmap = gdi::make_dib(header.biWidth, header.biHeight, header.biBitCount, colour_table(pbmi));
    HBITMAP handle = insert_bitmap(std::move(bitmap));
    if (handle && ppvBits) {
        // The local bitmap has been moved into the table, so the address is read from the stored
        // one. The entry outlives this holder because the table shares it.
        std::shared_ptr<gdi::Entry> holder;
        *ppvBits = gdi::find<gdi::Bitmap>(handle, holder)->bits.data();
    }
    return handle;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    // A COLORREF keeps its colour in the low 24 bits; the top byte is dropped, so 0x02112233 is
    // stored as 0x112233.
    return insert_as<HBRUSH>(gdi::Brush{color & 0xffffff});
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush)
{
    // Hatched and patterned brushes are refused, since gdi::Brush can hold only a colour and
    // whether it is hollow.
    if (!plbrush || (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return insert_as<HBRUSH>(gdi::Brush{plbrush->lbColor & 0xffffff, plbrush->lbStyle == BS_NULL});
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widths below one become one, so both 0 and -3 give a pen one unit wide.
    return insert_as<HPEN>(gdi::Pen{iStyle, std::max(cWidth, 1), color & 0xffffff});
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *lplf)
{
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    gdi::Font font{*lplf};
    // The caller's name may fill the whole array with no terminator; ending it here lets later
    // readers treat it as a C string.
    font.log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return insert_as<HFONT>(font);
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    // The three flags are compared with zero before narrowing: a plain cast to BYTE would turn
    // 0x100 into 0 and lose the flag.
    LOGFONTA log{cHeight,
                 cWidth,
                 cEscapement,
                 cOrientation,
                 cWeight,
                 static_cast<BYTE>(bItalic != 0),
                 static_cast<BYTE>(bUnderline != 0),
                 static_cast<BYTE>(bStrikeOut != 0),
                 static_cast<BYTE>(iCharSet),
                 static_cast<BYTE>(iOutPrecision),
                 static_cast<BYTE>(iClipPrecision),
                 static_cast<BYTE>(iQuality),
                 static_cast<BYTE>(iPitchAndFamily),
                 {}};
    // The array starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long name is
    // cut and still terminated. A null name leaves it empty.
    if (pszFaceName)
        std::strncpy(log.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&log);
}

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2)
{
    // The corners may come in any order: (10, 20, 2, 5) is stored as left 2, top 5, right 10,
    // bottom 20.
    RECT box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return insert_as<HRGN>(gdi::Region{box});
}

HRGN WINAPI CreateRectRgnIndirect(const RECT *lprect)
{
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

// Stock objects stay whatever is asked; an object a device context holds stays until it is
// deselected, and the call says it was not deleted.
BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    auto entry = gdi::find_object(ho);
    // Device contexts and icons share the table but are not deleted by this call; they count as
    // bad handles here.
    if (!entry || std::holds_alternative<gdi::DeviceContext>(entry->object) ||
        std::holds_alternative<gdi::Icon>(entry->object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested before the selection check, so a stock object that is selected still reports success
    // and not ERROR_BUSY.
    if (entry->stock)
        return TRUE;
    if (gdi::is_selected(ho)) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    gdi::remove_object(ho);
    return TRUE;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv)
{
    auto entry = gdi::find_object(h);
    if (!entry || c < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (auto *bitmap = std::get_if<gdi::Bitmap>(&entry->object))
        return describe_bitmap(*bitmap, c, pv);
    // The style is rebuilt from the hollow flag, and the hatch is zero because no hatched brush
    // can be made.
    if (auto *brush = std::get_if<gdi::Brush>(&entry->object))
        return copy_out(LOGBRUSH{brush->hollow ? UINT{BS_NULL} : UINT{BS_SOLID}, brush->colour, 0}, c, pv);
    // LOGPEN keeps the width in the x of a POINT; y is unused and given as zero.
    if (auto *pen = std::get_if<gdi::Pen>(&entry->object))
        return copy_out(LOGPEN{static_cast<UINT>(pen->style), POINT{pen->width, 0}, pen->colour}, c, pv);
    if (auto *font = std::get_if<gdi::Font>(&entry->object))
        return copy_out(font->log, c, pv);
    // Regions, icons and device contexts have no record to give, so they fail like an unknown
    // handle.
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    auto entry = gdi::find_object(h);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The visitor picks its branch by the type held, at compile time. An icon reaches the last
    // branch and gives 0 without setting an error, unlike a handle that names nothing.
    return std::visit(
        [](const auto &object) -> DWORD {
            using T = std::decay_t<decltype(object)>;
            if constexpr (std::is_same_v<T, gdi::Bitmap>)
                return OBJ_BITMAP;
            else if constexpr (std::is_same_v<T, gdi::Brush>)
                return OBJ_BRUSH;
            else if constexpr (std::is_same_v<T, gdi::Pen>)
                return OBJ_PEN;
            else if constexpr (std::is_same_v<T, gdi::Font>)
                return OBJ_FONT;
            else if constexpr (std::is_same_v<T, gdi::Region>)
                return OBJ_REGION;
            else if constexpr (std::is_same_v<T, gdi::DeviceContext>)
                return object.memory ? OBJ_MEMDC : OBJ_DC;
            else
                return 0;
        },
        entry->object);
}
