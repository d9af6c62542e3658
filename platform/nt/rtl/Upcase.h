#pragma once

#include <ntdef.h>

#include <string>
#include <string_view>

namespace nt::rtl {

// Names in the object namespace and on the volumes compare without case, as the system's
// upcase table has it for the alphabets a user names files in.
char16_t upcase(char16_t c);
std::u16string upcased(std::u16string_view text);
bool equal_ignoring_case(std::u16string_view a, std::u16string_view b);

inline std::u16string_view view_of(const UNICODE_STRING &s)
{
    return {reinterpret_cast<const char16_t *>(s.Buffer), s.Length / sizeof(WCHAR)};
}

} // namespace nt::rtl
