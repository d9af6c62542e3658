// Reading the resource templates Windows defines (dialogs, menus, accelerators): little-endian
// words and double words, UTF-16 texts ending in a zero, names given as a text or as 0xFFFF and an
// ordinal, records on 4-byte boundaries of the resource. Every read is checked against the end.
#pragma once

#include "base/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// Why a template's bytes were refused, and where.
struct TemplateError {
    std::size_t offset = 0;
    std::string_view what;
};

template <typename T>
using TemplateResult = platform::Result<T, TemplateError>;

// A name in a template: an ordinal (a class atom, a resource id) or a text in the ANSI code page.
struct NameOrOrdinal {
    std::optional<std::uint16_t> ordinal;
    std::string text;

    bool operator==(const NameOrOrdinal &) const = default;
};

class TemplateBytes {
public:
    explicit TemplateBytes(std::string_view bytes) : bytes_(bytes) {}

    std::size_t offset() const { return at_; }
    bool at_end() const { return at_ >= bytes_.size(); }
    TemplateError error(std::string_view what) const { return {at_, what}; }

    TemplateResult<std::uint8_t> u8();
    TemplateResult<std::uint16_t> u16();
    TemplateResult<std::uint32_t> u32();
    TemplateResult<std::int16_t> i16();
    TemplateResult<std::string> text();
    // A name whose absence is a single zero word.
    TemplateResult<std::optional<NameOrOrdinal>> optional_name();
    TemplateResult<NameOrOrdinal> name();
    TemplateResult<std::string> raw(std::size_t size);
    void align();

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace win32
