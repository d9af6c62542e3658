/*
 * Decodes template fields from a byte view by moving one cursor, at_, forward. The 16-bit read
 * fixes the byte order, and the 32-bit, signed, text and name reads are built on it. A failed read
 * reports the cursor's offset and does not restore it, so a failure halfway through a field leaves
 * the first part consumed.
 */
#include "win32/user32/TemplateBytes.h"
#include "host/common/Utf16.h"

namespace win32 {
namespace {

constexpr std::uint16_t ordinal_mark = 0xFFFF;
constexpr std::size_t record_boundary = 4;

} // namespace

TemplateResult<std::uint8_t> TemplateBytes::u8()
{
    if (at_ + 1 > bytes_.size())
        return platform::fail(error("the template ends inside a field"));
    return static_cast<std::uint8_t>(bytes_[at_++]);
}

TemplateResult<std::uint16_t> TemplateBytes::u16()
{
    if (at_ + 2 > bytes_.size())
        return platform::fail(error("the template ends inside a field"));
    // The unsigned casts prevent sign extension of bytes from 0x80 up; bytes 34 12 give 0x1234.
    auto value = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[at_]) |
                                            static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
    at_ += 2;
    return value;
}

TemplateResult<std::uint32_t> TemplateBytes::u32()
{
    // Low word first: 0x5678 then 0x1234 gives 0x12345678.
    std::uint32_t low = PLATFORM_TRY(u16());
    std::uint32_t high = PLATFORM_TRY(u16());
    return low | high << 16;
}

TemplateResult<std::int16_t> TemplateBytes::i16()
{
    return static_cast<std::int16_t>(PLATFORM_TRY(u16()));
}

TemplateResult<std::string> TemplateBytes::text()
{
    std::u16string units;
    for (;;) {
        if (at_ + 2 > bytes_.size())
            return platform::fail(error("a text without its terminating zero"));
        char16_t unit = PLATFORM_TRY(u16());
        if (unit == 0)
            return host::utf8_of(units);
        units += unit;
    }
}

TemplateResult<std::optional<NameOrOrdinal>> TemplateBytes::optional_name()
{
    // A zero word must be consumed here, since name() would return it as an empty text.
    if (at_ + 2 <= bytes_.size() && bytes_[at_] == 0 && bytes_[at_ + 1] == 0) {
        at_ += 2;
        return std::optional<NameOrOrdinal>{};
    }
    return std::optional<NameOrOrdinal>{PLATFORM_TRY(name())};
}

TemplateResult<NameOrOrdinal> TemplateBytes::name()
{
    std::size_t start = at_;
    if (PLATFORM_TRY(u16()) == ordinal_mark)
        return NameOrOrdinal{PLATFORM_TRY(u16()), {}};
    // The word read was the text's first unit, so step back for text() to read it.
    at_ = start;
    return NameOrOrdinal{std::nullopt, PLATFORM_TRY(text())};
}

TemplateResult<std::string> TemplateBytes::raw(std::size_t size)
{
    if (size > bytes_.size() - at_)
        return platform::fail(error("data runs beyond the template's end"));
    std::string data{bytes_.substr(at_, size)};
    at_ += size;
    return data;
}

void TemplateBytes::align()
{
    // Rounds up from the start of the view: 5 becomes 8, 8 stays.
    at_ = (at_ + record_boundary - 1) / record_boundary * record_boundary;
}

} // namespace win32
