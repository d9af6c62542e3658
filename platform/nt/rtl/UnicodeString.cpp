/*
 * Handles counted strings, both UTF-16 and 8-bit: set-up, copying, appending, comparison,
 * conversion and release. Lengths are in bytes and leave out the terminator, which is written when
 * the capacity has room for it. Conversions first build their whole result in a standard string
 * and then pass it to one shared routine that fills the caller's buffer or allocates one.
 * Allocated buffers carry a single pool tag, which the free calls hand back.
 */
#include "nt/mm/Pool.h"
#include "nt/rtl/Upcase.h"
#include "nt/rtl/Utf8.h"

#include <cstring>
#include <limits>

namespace {

using nt::rtl::upcase;

constexpr ULONG string_pool_tag = nt::mm::pool_tag("Strg");
// Clearing the low bit of 65535 gives 65534, the largest length that holds whole 16-bit units.
constexpr std::size_t max_counted_bytes = std::numeric_limits<USHORT>::max() & ~1u;

std::size_t length_of(PCWSTR text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

namespace nt::rtl {

// The lead byte gives the first bits and the number of bytes that follow, each adding six bits. E2
// 82 AC starts as 2, becomes 0x82 and ends as 0x20AC. A sequence cut off by the end of the text
// yields the bits gathered so far.
std::u16string utf16_of(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        char32_t cp = lead;
        std::size_t extra = 0;
        if (lead >= 0xF0)
            cp = lead & 0x07, extra = 3;
        else if (lead >= 0xE0)
            cp = lead & 0x0F, extra = 2;
        else if (lead >= 0xC0)
            cp = lead & 0x1F, extra = 1;
        for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two surrogates. For 0x1F600 that
            // leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give
            // DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf8_of(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // The increment consumes the second half of the pair, so D83D DE00 becomes the single code
        // point 0x1F600. A high surrogate at the very end has no partner and is encoded on its own
        // in three bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size())
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        // The limits are what one, two and three bytes can carry: 7, 11 and 16 bits. For example
        // 0xE9 takes two bytes, C3 from its upper bits 3 and A9 from its lower bits 0x29.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace nt::rtl

namespace {

using nt::rtl::utf16_of;
using nt::rtl::utf8_of;

// Takes the count in characters and works in bytes. Each failure returns before the destination is
// touched, so the caller's string stays as it was.
template <class String, class Char>
NTSTATUS store(String *destination, const Char *data, std::size_t count, BOOLEAN allocate)
{
    std::size_t bytes = count * sizeof(Char);
    if (bytes > max_counted_bytes)
        return STATUS_INVALID_PARAMETER;
    if (allocate) {
        // One unit more than the text is requested, for the terminator.
        auto *buffer = static_cast<Char *>(ExAllocatePoolWithTag(PagedPool, bytes + sizeof(Char), string_pool_tag));
        if (!buffer)
            return STATUS_NO_MEMORY;
        destination->Buffer = reinterpret_cast<decltype(destination->Buffer)>(buffer);
        destination->MaximumLength = static_cast<USHORT>(bytes + sizeof(Char));
    } else if (bytes > destination->MaximumLength) {
        return STATUS_BUFFER_OVERFLOW;
    }
    std::memcpy(destination->Buffer, data, bytes);
    destination->Length = static_cast<USHORT>(bytes);
    if (bytes + sizeof(Char) <= destination->MaximumLength)
        reinterpret_cast<Char *>(destination->Buffer)[count] = 0;
    return STATUS_SUCCESS;
}

} // namespace

// Copies no text: the string points into the source, which must outlive it. A null source gives a
// null buffer with both lengths zero.
void RtlInitUnicodeString(PUNICODE_STRING DestinationString, PCWSTR SourceString)
{
    std::size_t bytes = SourceString ? length_of(SourceString) * sizeof(WCHAR) : 0;
    // Capping the length at 65532 lets the capacity, two bytes larger, still fit its 16-bit field.
    if (bytes > max_counted_bytes - sizeof(WCHAR))
        bytes = max_counted_bytes - sizeof(WCHAR);
    DestinationString->Buffer = const_cast<PWSTR>(SourceString);
    DestinationString->Length = static_cast<USHORT>(bytes);
    DestinationString->MaximumLength = SourceString ? static_cast<USHORT>(bytes + sizeof(WCHAR)) : 0;
}

void RtlInitAnsiString(PANSI_STRING DestinationString, PCSZ SourceString)
{
    std::size_t bytes = SourceString ? std::strlen(SourceString) : 0;
    // The same cap for one-byte characters: at most 65533 bytes of text, and 65534 with the
    // terminator.
    if (bytes > max_counted_bytes - 1)
        bytes = max_counted_bytes - 1;
    DestinationString->Buffer = const_cast<PCHAR>(SourceString);
    DestinationString->Length = static_cast<USHORT>(bytes);
    DestinationString->MaximumLength = SourceString ? static_cast<USHORT>(bytes + 1) : 0;
}

void RtlCopyUnicodeString(PUNICODE_STRING DestinationString, PCUNICODE_STRING SourceString)
{
    if (!SourceString) {
        DestinationString->Length = 0;
        return;
    }
    // Text that does not fit is cut without any status. A 10-byte source and a capacity of 6 leave
    // three characters and no terminator.
    USHORT bytes = SourceString->Length < DestinationString->MaximumLength ? SourceString->Length
                                                                            : DestinationString->MaximumLength;
    std::memmove(DestinationString->Buffer, SourceString->Buffer, bytes);
    DestinationString->Length = bytes;
    if (bytes + sizeof(WCHAR) <= DestinationString->MaximumLength)
        DestinationString->Buffer[bytes / sizeof(WCHAR)] = 0;
}

NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING Destination, PCUNICODE_STRING Source)
{
    // Added in a wider type, because two 16-bit lengths such as 40000 and 30000 would wrap around
    // and pass the check below.
    std::size_t total = std::size_t{Destination->Length} + Source->Length;
    if (total > Destination->MaximumLength)
        return STATUS_BUFFER_TOO_SMALL;
    // Length counts bytes, so the end of the text is found through a byte pointer. Nothing has
    // been written if the check above failed.
    std::memmove(reinterpret_cast<char *>(Destination->Buffer) + Destination->Length, Source->Buffer, Source->Length);
    Destination->Length = static_cast<USHORT>(total);
    if (total + sizeof(WCHAR) <= Destination->MaximumLength)
        Destination->Buffer[total / sizeof(WCHAR)] = 0;
    return STATUS_SUCCESS;
}

// A null source appends nothing and counts as success.
NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING Destination, PCWSTR Source)
{
    if (!Source)
        return STATUS_SUCCESS;
    UNICODE_STRING source;
    RtlInitUnicodeString(&source, Source);
    return RtlAppendUnicodeStringToString(Destination, &source);
}

// The first differing unit decides, by its folded value when case is ignored. If one string is the
// start of the other, the shorter comes first: "ab" against "abc" gives 2 - 3 = -1.
LONG RtlCompareUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2, BOOLEAN CaseInSensitive)
{
    std::u16string_view a = nt::rtl::view_of(*String1);
    std::u16string_view b = nt::rtl::view_of(*String2);
    std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        char16_t x = CaseInSensitive ? upcase(a[i]) : a[i];
        char16_t y = CaseInSensitive ? upcase(b[i]) : b[i];
        if (x != y)
            return static_cast<LONG>(x) - static_cast<LONG>(y);
    }
    return static_cast<LONG>(a.size()) - static_cast<LONG>(b.size());
}

// Folding maps one unit to one unit, so strings of different length cannot be equal and need no
// scan.
BOOLEAN RtlEqualUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2, BOOLEAN CaseInSensitive)
{
    return String1->Length == String2->Length && RtlCompareUnicodeString(String1, String2, CaseInSensitive) == 0;
}

BOOLEAN RtlPrefixUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2, BOOLEAN CaseInSensitive)
{
    if (String1->Length > String2->Length)
        return FALSE;
    // A shortened view of the second string over the same buffer, which turns the prefix test into
    // a plain comparison.
    UNICODE_STRING head = *String2;
    head.Length = String1->Length;
    return RtlCompareUnicodeString(String1, &head, CaseInSensitive) == 0;
}

WCHAR RtlUpcaseUnicodeChar(WCHAR SourceCharacter)
{
    return upcase(SourceCharacter);
}

NTSTATUS RtlUpcaseUnicodeString(PUNICODE_STRING DestinationString, PCUNICODE_STRING SourceString,
                                BOOLEAN AllocateDestinationString)
{
    // The folded text has as many units as the source, so a buffer of the source's length is
    // enough.
    std::u16string upper = nt::rtl::upcased(nt::rtl::view_of(*SourceString));
    return store(DestinationString, upper.data(), upper.size(), AllocateDestinationString);
}

NTSTATUS RtlAnsiStringToUnicodeString(PUNICODE_STRING DestinationString, PCANSI_STRING SourceString,
                                      BOOLEAN AllocateDestinationString)
{
    // The byte length can change either way: three UTF-8 bytes may become one two-byte unit, while
    // one ASCII byte becomes two.
    std::u16string wide = utf16_of({SourceString->Buffer, SourceString->Length});
    return store(DestinationString, wide.data(), wide.size(), AllocateDestinationString);
}

NTSTATUS RtlUnicodeStringToAnsiString(PANSI_STRING DestinationString, PCUNICODE_STRING SourceString,
                                      BOOLEAN AllocateDestinationString)
{
    std::string narrow = utf8_of(nt::rtl::view_of(*SourceString));
    return store(DestinationString, narrow.data(), narrow.size(), AllocateDestinationString);
}

// Meant for buffers that the allocating calls above handed out under the string tag. Clearing the
// fields makes a repeated call find nothing to free.
void RtlFreeUnicodeString(PUNICODE_STRING UnicodeString)
{
    if (UnicodeString->Buffer)
        ExFreePoolWithTag(UnicodeString->Buffer, string_pool_tag);
    UnicodeString->Buffer = nullptr;
    UnicodeString->Length = UnicodeString->MaximumLength = 0;
}

void RtlFreeAnsiString(PANSI_STRING AnsiString)
{
    if (AnsiString->Buffer)
        ExFreePoolWithTag(AnsiString->Buffer, string_pool_tag);
    AnsiString->Buffer = nullptr;
    AnsiString->Length = AnsiString->MaximumLength = 0;
}

// Returns how many leading bytes agree, not an ordering; equal blocks give the full length.
SIZE_T RtlCompareMemory(const void *Source1, const void *Source2, SIZE_T Length)
{
    auto *a = static_cast<const unsigned char *>(Source1);
    auto *b = static_cast<const unsigned char *>(Source2);
    SIZE_T same = 0;
    while (same < Length && a[same] == b[same])
        ++same;
    return same;
}
