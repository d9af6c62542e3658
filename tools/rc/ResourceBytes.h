// The little-endian bytes of a compiled resource, laid out as Windows reads them: 16-bit text,
// names given as a string or as 0xFFFF and an ordinal, records on 4-byte boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rc {

// A resource type or name: a number (MAKEINTRESOURCE) or a text, upper-cased as Windows keeps it.
struct ResourceName {
    bool is_number = true;
    unsigned number = 0;
    std::string text;

    static ResourceName of(unsigned number) { return {true, number, {}}; }
    static ResourceName named(std::string text);
    bool operator==(const ResourceName &) const = default;
};

class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes_ += static_cast<char>(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void text(std::string_view utf8); // UTF-16 with its terminating zero
    void name(const ResourceName &name); // a text, or 0xFFFF and the ordinal
    void raw(std::string_view bytes) { bytes_ += bytes; }
    void align(std::size_t boundary = 4);
    void put_u16(std::size_t offset, std::uint16_t value);

    std::size_t size() const { return bytes_.size(); }
    const std::string &bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

} // namespace rc
