// Why bytes were refused as a bitmap or an icon.
#pragma once

#include "base/Result.h"

namespace gdi::images {

enum class ImageError {
    none,
    truncated,         // a record or the bits run past the end of the bytes
    not_a_bitmap,      // no "BM" signature, or no icon directory
    bad_header,        // a header field no bitmap has (planes, sizes, header length)
    too_large,         // larger than any bitmap this layer makes
    unsupported,       // a depth, compression or format the decoders leave alone
    bad_offset,        // an offset pointing inside the headers or past the end
    bad_run,           // a run-length code that runs out of the bytes
    compressed_icon,   // an icon entry held as PNG
    no_entry,          // an icon directory with no usable entry
};

template <typename T>
using ImageResult = platform::Result<T, ImageError>;

} // namespace gdi::images
