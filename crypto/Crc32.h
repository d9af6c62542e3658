// CRC-32: reflected, polynomial 0xEDB88320, initial value and final inversion 0xFFFFFFFF.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(const uint8_t *Data, size_t Length);
// The same CRC over the four bytes of Word in little-endian order.
uint32_t Crc32Word(uint32_t Word);
