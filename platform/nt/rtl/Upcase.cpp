/*
 * Folds UTF-16 text to upper case one unit at a time, using code point ranges for Latin, Greek and
 * Cyrillic letters. Whole-string folding and comparison both go through the same function, so they
 * agree with each other and a string keeps its length.
 */
#include "nt/rtl/Upcase.h"

namespace nt::rtl {
namespace {

constexpr char16_t case_distance = 0x20;
constexpr char16_t latin1_division_sign = 0xF7;
constexpr char16_t latin1_y_diaeresis = 0xFF;
constexpr char16_t latin_capital_y_diaeresis = 0x178;
constexpr char16_t greek_final_sigma = 0x3C2;
constexpr char16_t greek_capital_sigma = 0x3A3;
constexpr char16_t cyrillic_io_distance = 0x50;

bool in(char16_t c, char16_t first, char16_t last)
{
    return c >= first && c <= last;
}

} // namespace

char16_t upcase(char16_t c)
{
    if (in(c, u'a', u'z'))
        return c - case_distance;
    if (c < 0xE0)
        return c;
    // The division sign sits among the small letters but has no capital, so it stays as it is.
    if (in(c, 0xE0, 0xFE) && c != latin1_division_sign)
        return c - case_distance;
    if (c == latin1_y_diaeresis)
        return latin_capital_y_diaeresis;
    // Latin Extended-A pairs capital and small letters as even and odd code points, except where
    // the dotless i and the long s break the rhythm.
    if (in(c, 0x100, 0x137) || in(c, 0x14A, 0x177))
        return (c & 1) ? c - 1 : c;
    // Here the capitals are the odd code points: 0x13A becomes 0x139.
    if (in(c, 0x139, 0x148) || in(c, 0x179, 0x17E))
        return (c & 1) ? c : c - 1;
    // Both small sigmas share one capital, and subtracting 0x20 from this one would give 0x3A2
    // instead of 0x3A3.
    if (c == greek_final_sigma)
        return greek_capital_sigma;
    if (in(c, 0x3B1, 0x3C9))
        return c - case_distance;
    if (in(c, 0x430, 0x44F))
        return c - case_distance;
    if (in(c, 0x450, 0x45F))
        return c - cyrillic_io_distance;
    return c;
}

std::u16string upcased(std::u16string_view text)
{
    std::u16string result(text);
    for (char16_t &c : result)
        c = upcase(c);
    return result;
}

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upcase(a[i]) != upcase(b[i]))
            return false;
    return true;
}

} // namespace nt::rtl
