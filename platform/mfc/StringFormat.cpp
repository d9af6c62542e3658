/*
 * Builds printf-style text in two passes, one to measure and one to write.
 */
#include "afxstr.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string format_text(LPCSTR format, va_list args)
{
    if (!format)
        return {};
    va_list measure;
    // Measuring uses up its argument list, so it works on a copy and leaves args for the writing
    // pass.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<size_t>(length));
}

} // namespace

void CString::Format(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    // The old text goes only now, so an argument may point into it.
    text_ = std::move(text);
}

void CString::AppendFormat(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    text_ += format_text(format, args);
    va_end(args);
}
