// Bounded reading and appending of packed records and counted strings: the two halves every
// message of the host's protocol is built from. A reader never reads past its span; a short or
// malformed field makes it fail and stay failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace host::wire {

class Reader {
public:
    explicit Reader(std::span<const std::byte> data) : data_(data) {}

    template <typename Record>
    bool take(Record &record)
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        if (!ok_ || data_.size() - position_ < sizeof(Record))
            return ok_ = false;
        std::memcpy(&record, data_.data() + position_, sizeof(Record));
        position_ += sizeof(Record);
        return true;
    }

    // `bytes` of raw data, seen in place.
    bool take_bytes(std::span<const std::byte> &out, std::uint32_t bytes)
    {
        if (!ok_ || data_.size() - position_ < bytes)
            return ok_ = false;
        out = data_.subspan(position_, bytes);
        position_ += bytes;
        return true;
    }

    // Text of `bytes` bytes with no NUL in it; UTF-16 text needs an even count.
    template <typename Char>
    bool take_text(std::basic_string<Char> &out, std::uint32_t bytes, std::uint32_t max_bytes)
    {
        std::span<const std::byte> raw;
        if (bytes > max_bytes || bytes % sizeof(Char) != 0 || !take_bytes(raw, bytes))
            return ok_ = false;
        out.resize(bytes / sizeof(Char));
        std::memcpy(out.data(), raw.data(), bytes);
        if (out.find(Char{}) != std::basic_string<Char>::npos)
            return ok_ = false;
        return true;
    }

    bool ok() const { return ok_; }
    bool at_end() const { return ok_ && position_ == data_.size(); }

private:
    std::span<const std::byte> data_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

class Writer {
public:
    template <typename Record>
    void put(const Record &record)
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        put_bytes({reinterpret_cast<const std::byte *>(&record), sizeof(Record)});
    }
    // Grown and copied into, not inserted: GCC 12's optimiser sees an insert at the end of a
    // buffer still empty as an overflow and fails the optimised builds.
    void put_bytes(std::span<const std::byte> bytes)
    {
        std::size_t at = buffer_.size();
        buffer_.resize(at + bytes.size());
        if (!bytes.empty())
            std::memcpy(buffer_.data() + at, bytes.data(), bytes.size());
    }
    template <typename Char>
    void put_text(const std::basic_string<Char> &text)
    {
        put_bytes({reinterpret_cast<const std::byte *>(text.data()), text.size() * sizeof(Char)});
    }
    std::vector<std::byte> &buffer() { return buffer_; }

private:
    std::vector<std::byte> buffer_;
};

template <typename Char>
std::uint32_t byte_size(const std::basic_string<Char> &text)
{
    return static_cast<std::uint32_t>(text.size() * sizeof(Char));
}

} // namespace host::wire
