/*
 * Converts between UTF-8 and UTF-16 without ever failing: what cannot be decoded becomes U+FFFD
 * and the conversion goes on. Each direction decodes one code point at a time, checks it, then
 * encodes it, so surrogates are paired or split only at the UTF-16 side.
 */
#include "host/common/Utf16.h"

namespace host {
namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr char32_t max_code_point = 0x10FFFF;
constexpr char16_t high_surrogate_first = 0xD800;
constexpr char16_t low_surrogate_first = 0xDC00;
constexpr char16_t surrogate_last = 0xDFFF;

// The length of the sequence a lead byte opens, or 0 for a byte that cannot lead.
int sequence_length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    // This also lets through F5 to F7, whose values lie above max_code_point and are turned down
    // after decoding.
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

void append_utf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::u16string utf16_of(std::string_view text)
{
    // The smallest value each sequence length may carry, indexed by length. It rejects overlong
    // forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = sequence_length(lead);
        char32_t c = replacement;
        if (length == 1) {
            c = lead;
        } else if (length > 1 && i + length <= text.size()) {
            // The shift leaves just the lead byte's payload bits. For E2 82 AC the length is 3 and
            // the mask 0x0F, so value goes 0x2, 0x82, 0x20AC.
            char32_t value = lead & (0x7F >> length);
            bool valid = true;
            for (int k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                valid = valid && (next & 0xC0) == 0x80;
                value = value << 6 | (next & 0x3F);
            }
            if (valid && value >= smallest[length] && value <= max_code_point &&
                !(value >= high_surrogate_first && value <= surrogate_last))
                c = value;
            else
                length = 1;
        } else {
            // A bad or cut-off sequence uses up one byte only, so decoding resumes at the very
            // next one. E2 82 at the end of the text gives two U+FFFD, one for each byte.
            length = 1;
        }
        i += length;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(high_surrogate_first + (c >> 10));
            out += static_cast<char16_t>(low_surrogate_first + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf8_of(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one makes a pair, and both units are
        // then used up. A lone one of either kind, also at the end of the text, falls to the next
        // branch.
        if (c >= high_surrogate_first && c < low_surrogate_first && i + 1 < text.size() &&
            text[i + 1] >= low_surrogate_first && text[i + 1] <= surrogate_last) {
            c = 0x10000 + ((c - high_surrogate_first) << 10) + (text[i + 1] - low_surrogate_first);
            ++i;
        } else if (c >= high_surrogate_first && c <= surrogate_last) {
            c = replacement;
        }
        append_utf8(out, c);
    }
    return out;
}

} // namespace host
