// libFuzzer over the image decoders. The first byte picks the form the rest is read as: a .bmp
// file, a packed DIB, an icon image, an .ico file (every entry decoded), or a group icon
// directory; any form may refuse the bytes but none may read outside them.
#include "win32/gdi32/images/DibDecoder.h"
#include "win32/gdi32/images/IconDirectory.h"

#include <cstdint>

namespace {

enum class Form : std::uint8_t { bmp_file, packed_dib, icon_image, icon_file, group_icon, count };

void decode_icon_file(std::span<const BYTE> file)
{
    auto entries = gdi::images::read_icon_file_directory(file);
    if (!entries)
        return;
    for (const gdi::images::IconEntry &entry : *entries)
        (void)gdi::images::decode_icon_entry_image(file.subspan(entry.image, entry.bytes));
    (void)gdi::images::closest_entry(*entries, 32, 32, 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto form = static_cast<Form>(data[0] % static_cast<std::uint8_t>(Form::count));
    std::span<const BYTE> bytes(data + 1, size - 1);
    switch (form) {
    case Form::bmp_file: (void)gdi::images::decode_bmp_file(bytes); break;
    case Form::packed_dib: (void)gdi::images::decode_packed_dib(bytes); break;
    case Form::icon_image: (void)gdi::images::decode_icon_image(bytes); break;
    case Form::icon_file: decode_icon_file(bytes); break;
    case Form::group_icon: (void)gdi::images::read_group_icon_directory(bytes); break;
    case Form::count: break;
    }
    return 0;
}
