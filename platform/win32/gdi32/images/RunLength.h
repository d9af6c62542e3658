// BI_RLE8 and BI_RLE4 bits expanded into rows of palette indexes.
#pragma once

#include "win32/gdi32/images/ImageError.h"

#include <windef.h>

#include <span>
#include <vector>

namespace gdi::images {

// Rows bottom-up as the compressed bits run, one index a byte; pixels the codes skip stay 0.
ImageResult<std::vector<BYTE>> expand_run_length(std::span<const BYTE> bits, LONG width, LONG height,
                                                 bool four_bit);

} // namespace gdi::images
