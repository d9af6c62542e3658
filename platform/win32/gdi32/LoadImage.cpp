// LoadImageA: bitmaps and icons from .bmp and .ico files, read through kernel32 so that the
// program's own paths (C:\...) reach the machine's drives.
#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Icons.h"
#include "win32/gdi32/Pixels.h"
#include "win32/gdi32/images/IconDirectory.h"

#include <windows.h>

#include <memory>

namespace {

using FileHandle = std::unique_ptr<void, decltype(&CloseHandle)>;

// Anything larger is no picture of this system's; it is refused before it is read.
constexpr DWORD largest_image_file = 64u << 20;
constexpr WORD display_depth = 32;

std::optional<std::vector<BYTE>> read_file(LPCSTR path)
{
    HANDLE opened = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FileHandle file(opened, &CloseHandle);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(opened, &size))
        return std::nullopt;
    if (size.QuadPart > largest_image_file) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(opened, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return std::nullopt;
    bytes.resize(read);
    return bytes;
}

// The colour of the top-left pixel becomes the window colour wherever it is.
void make_transparent(gdi::Bitmap &bitmap)
{
    gdi::Pixels pixels = bitmap.pixels();
    COLORREF key = gdi::read_pixel(pixels, 0, 0);
    COLORREF window = GetSysColor(COLOR_WINDOW);
    for (LONG y = 0; y < pixels.height; ++y)
        for (LONG x = 0; x < pixels.width; ++x)
            if (gdi::read_pixel(pixels, x, y) == key)
                gdi::write_pixel(pixels, x, y, window);
}

HANDLE fail_with(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

HANDLE bitmap_from(std::span<const BYTE> file, int cx, int cy, UINT flags)
{
    auto decoded = gdi::images::decode_bmp_file(file);
    if (!decoded)
        return fail_with(ERROR_INVALID_DATA);
    gdi::Bitmap &bitmap = decoded->bitmap;
    auto sized = gdi::stretched(std::move(bitmap), cx != 0 ? cx : bitmap.width, cy != 0 ? cy : bitmap.height);
    if (!sized)
        return fail_with(ERROR_INVALID_PARAMETER);
    sized->dib_section = (flags & LR_CREATEDIBSECTION) != 0;
    if (flags & LR_LOADTRANSPARENT)
        make_transparent(*sized);
    return gdi::insert_object(std::move(*sized));
}

LONG icon_side(int asked, UINT flags, LONG own)
{
    if (asked != 0)
        return asked;
    return (flags & LR_DEFAULTSIZE) ? gdi::icon_side : own;
}

// The entry is chosen for the asked size, or the system's when none is asked; the icon keeps
// the entry's own size unless one is asked or LR_DEFAULTSIZE says the system's.
HANDLE icon_from(std::span<const BYTE> file, int cx, int cy, UINT flags)
{
    auto entries = gdi::images::read_icon_file_directory(file);
    if (!entries)
        return fail_with(ERROR_INVALID_DATA);
    WORD depth = (flags & LR_MONOCHROME) ? 1 : display_depth;
    const gdi::images::IconEntry &entry = (*entries)[gdi::images::closest_entry(
        *entries, cx != 0 ? cx : gdi::icon_side, cy != 0 ? cy : gdi::icon_side, depth)];
    auto image = gdi::images::decode_icon_entry_image(file.subspan(entry.image, entry.bytes));
    if (!image)
        return fail_with(ERROR_INVALID_DATA);
    gdi::Icon icon = gdi::icon_from_image(std::move(*image));
    LONG width = icon_side(cx, flags, icon.width());
    LONG height = icon_side(cy, flags, icon.height());
    auto sized = gdi::resized(std::move(icon), width, height);
    if (!sized)
        return fail_with(ERROR_INVALID_PARAMETER);
    return gdi::insert_icon(std::move(*sized));
}

} // namespace

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (!name || !(fuLoad & LR_LOADFROMFILE) || cx < 0 || cy < 0 || (type != IMAGE_BITMAP && type != IMAGE_ICON))
        return fail_with(ERROR_INVALID_PARAMETER);
    auto bytes = read_file(name);
    if (!bytes)
        return nullptr;
    return type == IMAGE_BITMAP ? bitmap_from(*bytes, cx, cy, fuLoad) : icon_from(*bytes, cx, cy, fuLoad);
}
