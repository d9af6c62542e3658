// MulDiv: the product in 64 bits, divided with the quotient rounded half away from zero.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
    std::int64_t divisor = std::llabs(nDenominator);
    std::int64_t quotient = (std::llabs(product) + divisor / 2) / divisor;
    if ((product < 0) != (nDenominator < 0))
        quotient = -quotient;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}
