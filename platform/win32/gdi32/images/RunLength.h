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
// The same over rows already there: pixels the codes skip keep what `earlier` held, as the
// frames of a run-length clip paint only what changed since the frame before.
ImageResult<std::vector<BYTE>> expand_run_length_over(std::span<const BYTE> bits, LONG width, LONG height,
                                                      std::vector<BYTE> earlier);

} // namespace gdi::images
