// LoadImageA, LoadBitmapA and LoadIconA: bitmaps and icons from .bmp and .ico files, read
// through kernel32 so that the program's own paths (C:\...) reach the machine's drives; from a
// module's RT_BITMAP and RT_GROUP_ICON resources; and the system's own icons.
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
constexpr WORD palette_depth = 8;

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

// The colour of the top-left pixel becomes the window colour wherever it is; Windows changes
// that colour's palette entry, so true-colour bitmaps are left as they are.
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

HANDLE bitmap_from(gdi::images::ImageResult<gdi::images::DecodedDib> decoded, int cx, int cy, UINT flags)
{
    if (!decoded)
        return fail_with(ERROR_INVALID_DATA);
    gdi::Bitmap &bitmap = decoded->bitmap;
    auto sized = gdi::stretched(std::move(bitmap), cx != 0 ? cx : bitmap.width, cy != 0 ? cy : bitmap.height);
    if (!sized)
        return fail_with(ERROR_INVALID_PARAMETER);
    sized->dib_section = (flags & LR_CREATEDIBSECTION) != 0;
    if ((flags & LR_LOADTRANSPARENT) && decoded->source_depth <= palette_depth)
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

HANDLE load_from_file(LPCSTR path, UINT type, int cx, int cy, UINT flags)
{
    auto bytes = read_file(path);
    if (!bytes)
        return nullptr;
    if (type == IMAGE_BITMAP)
        return bitmap_from(gdi::images::decode_bmp_file(*bytes), cx, cy, flags);
    return icon_from(*bytes, cx, cy, flags);
}

// A resource's bytes stay with its module, which outlives the call.
std::optional<std::span<BYTE>> resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(module, name, type);
    if (!found)
        return std::nullopt;
    auto *bytes = static_cast<BYTE *>(LockResource(LoadResource(module, found)));
    if (!bytes)
        return std::nullopt;
    return std::span<BYTE>(bytes, SizeofResource(module, found));
}

// The group names its images by number; the one nearest the asked size is made the icon.
HANDLE icon_resource(HINSTANCE module, LPCSTR name, int cx, int cy, UINT flags)
{
    auto group = resource_bytes(module, name, RT_GROUP_ICON);
    if (!group)
        return nullptr;
    int id = LookupIconIdFromDirectoryEx(group->data(), TRUE, cx, cy, flags);
    if (id == 0)
        return nullptr;
    auto image = resource_bytes(module, MAKEINTRESOURCE(id), RT_ICON);
    if (!image)
        return nullptr;
    return CreateIconFromResourceEx(image->data(), static_cast<DWORD>(image->size()), TRUE, gdi::icon_resource_version, cx, cy,
                                    flags);
}

HANDLE load_from_module(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type == IMAGE_ICON)
        return icon_resource(module, name, cx, cy, flags);
    auto bytes = resource_bytes(module, name, RT_BITMAP);
    if (!bytes)
        return nullptr;
    return bitmap_from(gdi::images::decode_packed_dib(*bytes), cx, cy, flags);
}

HICON system_icon(LPCSTR name)
{
    HICON icon = IS_INTRESOURCE(name) ? gdi::stock_icon(static_cast<int>(reinterpret_cast<ULONG_PTR>(name))) : nullptr;
    if (!icon)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return icon;
}

} // namespace

// A null module names the system's own images, of which there are icons only.
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (!name || cx < 0 || cy < 0 || (type != IMAGE_BITMAP && type != IMAGE_ICON))
        return fail_with(ERROR_INVALID_PARAMETER);
    if (fuLoad & LR_LOADFROMFILE)
        return load_from_file(name, type, cx, cy, fuLoad);
    if (!hInst)
        return type == IMAGE_ICON ? system_icon(name) : fail_with(ERROR_RESOURCE_NAME_NOT_FOUND);
    return load_from_module(hInst, name, type, cx, cy, fuLoad);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    return static_cast<HBITMAP>(LoadImageA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    return static_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}
