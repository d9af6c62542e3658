// Crc32Word on the processor's carry-less multiply (ProcessorHasCarrylessMultiply first): the
// whitening of every sector comes from CRCs of IV seed words, which a table lookup would
// index by secret bytes.
#pragma once

#include <cstdint>

uint32_t Crc32WordClmul(uint32_t Word);
