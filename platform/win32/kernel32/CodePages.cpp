// MultiByteToWideChar and WideCharToMultiByte over the machine's one ANSI code page, UTF-8.
// A length of -1 takes the text up to and including its NUL; an output size of 0 asks for the
// size the result needs; a result that does not fit fails with ERROR_INSUFFICIENT_BUFFER.
#include "host/common/Utf16.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

bool known_code_page(UINT code_page)
{
    return code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_UTF8;
}

template <typename Char> std::basic_string_view<Char> input_of(const Char *text, int length)
{
    if (length < 0)
        return {text, std::char_traits<Char>::length(text) + 1};
    return {text, static_cast<std::size_t>(length)};
}

// Copies the converted text out, or gives the size it needs; 0 and the error when it cannot.
template <typename Char> int deliver(const std::basic_string<Char> &converted, Char *out, int out_size)
{
    const int needed = static_cast<int>(converted.size());
    if (out_size == 0)
        return needed;
    if (needed > out_size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), out);
    return needed;
}

bool arguments_valid(UINT code_page, const void *in, int in_length, const void *out, int out_size)
{
    if (!known_code_page(code_page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (in == nullptr || in_length == 0 || in_length < -1 || out_size < 0 || (out_size > 0 && out == nullptr) ||
        (in == out && out != nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                               int cchWideChar)
{
    if (!arguments_valid(CodePage, lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar))
        return 0;
    return deliver(host::utf16_of(input_of(lpMultiByteStr, cbMultiByte)), lpWideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR, BOOL *lpUsedDefaultChar)
{
    if (!arguments_valid(CodePage, lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte))
        return 0;
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = FALSE;
    return deliver(host::utf8_of(input_of(lpWideCharStr, cchWideChar)), lpMultiByteStr, cbMultiByte);
}
