// An NT path as the Zw calls take it: the text and the UNICODE_STRING and OBJECT_ATTRIBUTES over
// it, kept together so that the pointers inside stay valid for the call.
#pragma once

#include <ntddk.h>

#include <limits>
#include <string>
#include <string_view>

namespace machine {

class NtName {
public:
    explicit NtName(std::u16string_view text) : text_(text)
    {
        auto bytes = static_cast<USHORT>(text_.size() * sizeof(WCHAR));
        string_ = UNICODE_STRING{bytes, bytes, text_.data()};
        InitializeObjectAttributes(&attributes_, &string_, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    }
    NtName(const NtName &) = delete;
    NtName &operator=(const NtName &) = delete;

    // A UNICODE_STRING counts bytes in 16 bits; a longer name cannot be passed at all.
    static bool fits(std::u16string_view text)
    {
        return text.size() * sizeof(WCHAR) <= std::numeric_limits<USHORT>::max() - sizeof(WCHAR);
    }

    PUNICODE_STRING string() { return &string_; }
    POBJECT_ATTRIBUTES attributes() { return &attributes_; }

private:
    std::u16string text_;
    UNICODE_STRING string_;
    OBJECT_ATTRIBUTES attributes_;
};

} // namespace machine
