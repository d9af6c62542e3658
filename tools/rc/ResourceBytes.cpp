/*
 * Builds a resource's bytes by appending: wider values go through u16, which sends the low byte
 * first, and text and names are built on that.
 */
#include "rc/ResourceBytes.h"
#include "host/common/Utf16.h"

#include <algorithm>
#include <cctype>

namespace rc {
namespace {

constexpr std::uint16_t ordinal_mark = 0xFFFF;

} // namespace

ResourceName ResourceName::named(std::string text)
{
    // The unsigned char parameter keeps bytes above 0x7F from reaching toupper as negative values,
    // for which it is undefined.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return {false, 0, std::move(text)};
}

void ByteWriter::u16(std::uint16_t value)
{
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value)
{
    u16(static_cast<std::uint16_t>(value));
    u16(static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::text(std::string_view utf8)
{
    for (char16_t unit : host::utf16_of(utf8))
        u16(unit);
    u16(0);
}

void ByteWriter::name(const ResourceName &name)
{
    if (!name.is_number)
        return text(name.text);
    u16(ordinal_mark);
    u16(static_cast<std::uint16_t>(name.number));
}

void ByteWriter::align(std::size_t boundary)
{
    while (bytes_.size() % boundary != 0)
        u8(0);
}

// Overwrites two bytes already written, so offset + 1 has to be below size().
void ByteWriter::put_u16(std::size_t offset, std::uint16_t value)
{
    bytes_[offset] = static_cast<char>(value);
    bytes_[offset + 1] = static_cast<char>(value >> 8);
}

} // namespace rc
