// Bounded reading and appending of packed records and counted strings: the two halves every
// message of the host's protocol is built from. A reader never reads past its span; a short or
// malformed field makes it fail and stay failed. A writer appends to a buffer of its own, or
// into a fixed area (a lane's reply area) and then fails when the area is full.
#pragma once

#include "host/wire/Frame.h"

#include <algorithm>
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

    // Everything not read yet, seen in place.
    std::span<const std::byte> take_rest()
    {
        auto rest = ok_ ? data_.subspan(position_) : std::span<const std::byte>{};
        position_ = data_.size();
        return rest;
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

    // The fault of a counted text that did not read: too long or with a NUL in it, or cut off.
    DecodeError text_fault() const { return ok_ ? DecodeError::bad_field : DecodeError::truncated; }

    bool ok() const { return ok_; }
    bool at_end() const { return ok_ && position_ == data_.size(); }

private:
    std::span<const std::byte> data_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

class Writer {
public:
    Writer() = default;
    explicit Writer(std::span<std::byte> area) : area_(area), fixed_(true) {}

    template <typename Record>
    void put(const Record &record)
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        put_bytes({reinterpret_cast<const std::byte *>(&record), sizeof(Record)});
    }
    void put_bytes(std::span<const std::byte> bytes)
    {
        auto room = extend(bytes.size());
        if (!bytes.empty() && !room.empty())
            std::memcpy(room.data(), bytes.data(), bytes.size());
    }
    template <typename Char>
    void put_text(const std::basic_string<Char> &text)
    {
        put_bytes({reinterpret_cast<const std::byte *>(text.data()), text.size() * sizeof(Char)});
    }
    // `bytes` more bytes to be filled in place; empty once a fixed area is full.
    std::span<std::byte> extend(std::size_t bytes);
    // Gives back what was extended but not filled.
    void truncate(std::size_t size) { size_ = size < size_ ? size : size_; }

    std::size_t size() const { return size_; }
    bool overflowed() const { return overflowed_; }
    std::span<std::byte> written() { return fixed_ ? area_.first(size_) : std::span(buffer_).first(size_); }
    // The frame a growing writer holds.
    std::vector<std::byte> take_buffer()
    {
        buffer_.resize(size_);
        return std::move(buffer_);
    }

private:
    std::vector<std::byte> buffer_;
    std::span<std::byte> area_;
    bool fixed_ = false;
    bool overflowed_ = false;
    std::size_t size_ = 0;
};

inline std::span<std::byte> Writer::extend(std::size_t bytes)
{
    if (overflowed_)
        return {};
    if (fixed_) {
        if (area_.size() - size_ < bytes) {
            overflowed_ = true;
            return {};
        }
    } else if (buffer_.size() < size_ + bytes) {
        buffer_.resize(std::max(size_ + bytes, 2 * buffer_.size()));
    }
    std::byte *start = (fixed_ ? area_.data() : buffer_.data()) + size_;
    size_ += bytes;
    return {start, bytes};
}

template <typename Char>
std::uint32_t byte_size(const std::basic_string<Char> &text)
{
    return static_cast<std::uint32_t>(text.size() * sizeof(Char));
}

// A record that is its own encoding, with no rule on its fields: the codec every call's
// arguments and reply have, written out for a plain record.
#define KORV_WIRE_PLAIN_RECORD(Record)                                                                       \
    inline void put(::host::wire::Writer &out, const Record &record)                                        \
    {                                                                                                        \
        out.put(record);                                                                                     \
    }                                                                                                        \
    inline ::host::wire::Fault take(::host::wire::Reader &in, Record &record)                               \
    {                                                                                                        \
        return in.take(record) ? ::host::wire::Fault{} : ::host::wire::Fault{::host::wire::DecodeError::truncated}; \
    }

#pragma pack(push, 1)
// Records more than one endpoint's calls carry.
struct HandleRecord {
    std::uint32_t handle;
};
static_assert(sizeof(HandleRecord) == 4);

struct NumberRecord {
    std::uint32_t number;
};
static_assert(sizeof(NumberRecord) == 4);

struct CountRecord {
    std::uint32_t count;
};
static_assert(sizeof(CountRecord) == 4);

struct TextRecord {
    std::uint32_t bytes;
};
static_assert(sizeof(TextRecord) == 4);
#pragma pack(pop)

KORV_WIRE_PLAIN_RECORD(HandleRecord)
KORV_WIRE_PLAIN_RECORD(NumberRecord)

// Arguments or a reply of nothing at all.
struct Nothing {};
inline void put(Writer &, const Nothing &) {}
inline Fault take(Reader &, Nothing &)
{
    return {};
}

} // namespace host::wire
