// Barrett reduction in the reflected bit order: with the word in the low half of a 64-bit
// register, the register stands for Word * x^32, whose remainder modulo the polynomial is the
// CRC of the word's four bytes. The quotient is (Word * Mu) / x^32 with Mu = x^64 / P, and the
// remainder the high half of Quotient * P.
#include "crypto/Crc32Clmul.h"

#include <wmmintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("pclmul"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("pclmul")
#endif

namespace {

constexpr uint32_t InitialValue = 0xFFFFFFFF;
// P = 0xEDB88320 with its x^32 term, and Mu, both reflected as 33-bit values.
constexpr long long ReflectedPolynomial = 0x1DB710641;
constexpr long long ReflectedMu = 0x1F7011641;

} // namespace

uint32_t Crc32WordClmul(uint32_t Word)
{
    const __m128i Constants = _mm_set_epi64x(ReflectedMu, ReflectedPolynomial);
    const __m128i Value = _mm_cvtsi32_si128(static_cast<int>(Word ^ InitialValue));
    const __m128i Product = _mm_clmulepi64_si128(Value, Constants, 0x10);
    const __m128i Quotient = _mm_cvtsi32_si128(_mm_cvtsi128_si32(Product));
    const __m128i Remainder = _mm_clmulepi64_si128(Quotient, Constants, 0x00);
    return ~static_cast<uint32_t>(static_cast<unsigned long long>(_mm_cvtsi128_si64(Remainder)) >> 32);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
