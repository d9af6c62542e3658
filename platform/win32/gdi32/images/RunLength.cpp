/*
 * Expands run-length coded bits into palette indexes, one a byte, in rows of exactly `width`
 * bytes. Both entry points build an Expander for a single call, whose run() reads two-byte codes
 * and hands them to its helpers. The helpers share the read position at_ and the cursor x_, y_,
 * and pixels land through put(), which drops what falls outside the rows. A stream that stops in
 * the middle of a code, or before the height is filled or ended, fails with bad_run.
 */
#include "win32/gdi32/images/RunLength.h"

#include <utility>

namespace gdi::images {
namespace {

// The codes after a zero count byte.
constexpr BYTE end_of_line = 0;
constexpr BYTE end_of_bitmap = 1;
constexpr BYTE delta = 2;

class Expander {
public:
    Expander(std::span<const BYTE> bits, LONG width, LONG height, bool four_bit, std::vector<BYTE> rows)
        : bits_(bits), width_(width), height_(height), four_bit_(four_bit), rows_(std::move(rows))
    {
        // Rows handed in keep their bytes, as resize only adds zeros at the end or trims. Neither
        // side may be negative: the cast would make it huge.
        rows_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }

    ImageResult<std::vector<BYTE>> run()
    {
        // Passing the last row ends the picture too, so an end-of-bitmap code is not required.
        while (y_ < height_) {
            if (remaining() < 2)
                return platform::fail(ImageError::bad_run);
            BYTE count = next();
            BYTE value = next();
            if (count != 0)
                put_repeated(count, value);
            else if (value == end_of_line)
                new_line();
            else if (value == end_of_bitmap)
                break;
            else if (value == delta)
                PLATFORM_TRY(skip());
            else
                PLATFORM_TRY(put_literal(value));
        }
        return std::move(rows_);
    }

private:
    std::size_t remaining() const { return bits_.size() - at_; }
    BYTE next() { return bits_[at_++]; }

    void put(BYTE index)
    {
        // The cursor moves on even when the pixel is dropped, so an overlong run does not wrap
        // into the next row.
        if (x_ < width_ && y_ < height_)
            rows_[static_cast<std::size_t>(y_) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x_)] =
                index;
        ++x_;
    }

    // A four-bit run alternates the two nibbles of its value, the high one first.
    BYTE index_of(BYTE value, unsigned i) const
    {
        if (!four_bit_)
            return value;
        return i % 2 == 0 ? static_cast<BYTE>(value >> 4) : static_cast<BYTE>(value & 0x0f);
    }

    void put_repeated(unsigned count, BYTE value)
    {
        for (unsigned i = 0; i < count; ++i)
            put(index_of(value, i));
    }

    void new_line()
    {
        x_ = 0;
        ++y_;
    }

    ImageResult<void> skip()
    {
        if (remaining() < 2)
            return platform::fail(ImageError::bad_run);
        // A delta may carry the cursor outside the rows; put() then drops pixels, and run() stops
        // once y_ reaches the height.
        x_ += next();
        y_ += next();
        return {};
    }

    // An absolute run: `count` indexes as they are, the run padded to a whole word.
    ImageResult<void> put_literal(unsigned count)
    {
        // Five four-bit indexes take 3 bytes and are padded to 4. The padding must be present too,
        // or the run is refused before a byte of it is read.
        std::size_t bytes = four_bit_ ? (count + 1) / 2 : count;
        std::size_t padded = (bytes + 1) / 2 * 2;
        if (remaining() < padded)
            return platform::fail(ImageError::bad_run);
        for (unsigned i = 0; i < count; ++i)
            put(index_of(bits_[at_ + (four_bit_ ? i / 2 : i)], i));
        at_ += padded;
        return {};
    }

    std::span<const BYTE> bits_;
    LONG width_;
    LONG height_;
    bool four_bit_;
    std::vector<BYTE> rows_;
    std::size_t at_ = 0;
    LONG x_ = 0;
    LONG y_ = 0;
};

} // namespace

ImageResult<std::vector<BYTE>> expand_run_length(std::span<const BYTE> bits, LONG width, LONG height,
                                                 bool four_bit)
{
    return Expander(bits, width, height, four_bit, {}).run();
}

ImageResult<std::vector<BYTE>> expand_run_length_over(std::span<const BYTE> bits, LONG width, LONG height,
                                                      std::vector<BYTE> earlier)
{
    // The codes are read as eight-bit ones here, a whole byte to an index.
    return Expander(bits, width, height, false, std::move(earlier)).run();
}

} // namespace gdi::images
