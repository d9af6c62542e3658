/*
 * Turns names into the eleven-byte form of a short directory entry and back, makes numbered
 * aliases for names that do not fit, and checks and matches long names. A name is first tried as
 * an 8.3 name, whose letter case may survive in two case bits; otherwise it needs a long name
 * beside a short one. The checksum ties those two together on disk. All functions work on their
 * arguments alone, and case folding goes through rtl::upcase.
 */
#include "nt/fs/fat/Names.h"

#include "nt/rtl/Upcase.h"

#include <algorithm>

namespace nt::fs::fat {
namespace {

constexpr char16_t padding = u' ';
constexpr char16_t extension_dot = u'.';
constexpr char16_t alias_tail_mark = u'~';
constexpr char16_t replacement = u'_';
constexpr char16_t lowest_printable = 0x20;
constexpr char16_t highest_ascii = 0x7E;
constexpr std::u16string_view invalid_long_characters = u"\"*/:<>?\\|";
constexpr std::u16string_view invalid_short_characters = u"\"*/:<>?\\|+,;=[]";
constexpr std::size_t decimal_base = 10;

bool short_character(char16_t c)
{
    // Space fails the first comparison and the dot is refused apart, since the callers split the
    // name at its dot beforehand. Lower case passes, so a caller has to fold the letters itself.
    return c > lowest_printable && c <= highest_ascii && invalid_short_characters.find(c) == std::u16string_view::npos &&
           c != extension_dot;
}

bool is_lower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

bool is_upper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// The case of a part that a case bit can express: none, all upper, or all lower.
std::optional<bool> single_case_lower(std::u16string_view part)
{
    bool lower = false;
    bool upper = false;
    for (char16_t c : part) {
        lower |= is_lower(c);
        upper |= is_upper(c);
    }
    // Digits and an empty part set neither flag and come out as false, so they need no case bit
    // and never force a long name.
    if (lower && upper)
        return std::nullopt;
    return lower;
}

} // namespace

u8 long_name_checksum(const ShortName &name)
{
    // Each step rotates the sum right by one bit and adds the next byte, modulo 256: a sum of 0x01
    // and the letter A (0x41) give 0x80 + 0x41 = 0xC1. The padding blanks count too, so the name
    // must be passed exactly as stored.
    u8 sum = 0;
    for (char c : name)
        sum = static_cast<u8>(((sum & 1) << 7) + (sum >> 1) + static_cast<u8>(c));
    return sum;
}

std::u16string short_name_text(const ShortName &name)
{
    std::u16string text;
    for (std::size_t i = 0; i < short_base_length && name[i] != ' '; ++i)
        text += static_cast<char16_t>(static_cast<u8>(name[i]));
    // 0xE5 in the first byte would mark the entry as deleted, so a name that starts with it is
    // stored with 0x05 and restored here.
    if (!text.empty() && text.front() == kanji_lead_e5)
        text.front() = deleted_entry_mark;
    if (name[short_base_length] != ' ') {
        text += extension_dot;
        for (std::size_t i = short_base_length; i < short_name_length && name[i] != ' '; ++i)
            text += static_cast<char16_t>(static_cast<u8>(name[i]));
    }
    return text;
}

std::u16string label_text(const ShortName &name)
{
    std::u16string text;
    for (char c : name)
        text += static_cast<char16_t>(static_cast<u8>(c));
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

std::u16string displayed_short_name(const ShortName &name, u8 case_flags)
{
    std::u16string text = short_name_text(name);
    std::size_t dot = text.find(extension_dot);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without a dot the whole text is base. README.TXT with only the extension bit set is
        // shown as README.txt.
        bool in_extension = dot != std::u16string::npos && i > dot;
        u8 flag = in_extension ? case_lower_extension : case_lower_base;
        if ((case_flags & flag) && is_upper(text[i]))
            text[i] = static_cast<char16_t>(text[i] - u'A' + u'a');
    }
    return text;
}

std::optional<ShortForm> fitting_short_name(std::u16string_view name)
{
    // Splitting at the first dot leaves any further dot in the extension, where short_character
    // refuses it: a.b.c has no short form of its own.
    std::size_t dot = name.find(extension_dot);
    std::u16string_view base = name.substr(0, dot);
    std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view{} : name.substr(dot + 1);
    // A trailing dot is refused because the entry has no place for it and the name could not be
    // given back.
    if (base.empty() || base.size() > short_base_length || extension.size() > short_extension_length ||
        (dot != std::u16string_view::npos && extension.empty()))
        return std::nullopt;
    if (!std::all_of(base.begin(), base.end(), short_character) ||
        !std::all_of(extension.begin(), extension.end(), short_character))
        return std::nullopt;
    ShortForm fitting{};
    fitting.name.fill(' ');
    for (std::size_t i = 0; i < base.size(); ++i)
        fitting.name[i] = static_cast<char>(rtl::upcase(base[i]));
    for (std::size_t i = 0; i < extension.size(); ++i)
        fitting.name[short_base_length + i] = static_cast<char>(rtl::upcase(extension[i]));
    if (static_cast<u8>(fitting.name[0]) == deleted_entry_mark)
        fitting.name[0] = static_cast<char>(kanji_lead_e5);
    auto base_lower = single_case_lower(base);
    auto extension_lower = single_case_lower(extension);
    // Both parts must be of a single case: readme.TXT is whole with only the base bit set, while
    // ReadMe.txt still gets a short name but is not whole, and its bits stay zero.
    fitting.whole = base_lower && extension_lower;
    if (fitting.whole)
        fitting.case_flags =
            static_cast<u8>((*base_lower ? case_lower_base : 0) | (*extension_lower ? case_lower_extension : 0));
    return fitting;
}

ShortName alias_for(std::u16string_view long_name, unsigned number)
{
    // The basis: the name without leading dots and without spaces and dots inside, uppercase,
    // with the last dot's part as the extension.
    std::u16string_view trimmed = long_name.substr(std::min(long_name.find_first_not_of(extension_dot), long_name.size()));
    // The last dot counts here, unlike in fitting_short_name. With number 1, "My Long.File.txt"
    // has the base MYLONGFI, which is cut to MYLONG~1, and the extension TXT.
    std::size_t dot = trimmed.rfind(extension_dot);
    std::u16string_view base_part = trimmed.substr(0, dot);
    std::u16string_view extension_part = dot == std::u16string_view::npos ? std::u16string_view{} : trimmed.substr(dot + 1);
    auto basis_of = [](std::u16string_view part, std::size_t limit) {
        std::string out;
        for (char16_t c : part) {
            // The limit applies to characters kept, so skipped blanks and dots use up no room.
            if (out.size() == limit)
                break;
            if (c == padding || c == extension_dot)
                continue;
            // Folding comes before the test, as the stored character is the upper-case one. What
            // is still not allowed, anything beyond ASCII included, becomes an underscore.
            char16_t upper = rtl::upcase(c);
            out += short_character(upper) ? static_cast<char>(upper) : static_cast<char>(replacement);
        }
        return out;
    };
    std::string base = basis_of(base_part, short_base_length);
    std::string extension = basis_of(extension_part, short_extension_length);
    std::string tail;
    // Digits come out lowest first, so each is put in front of the others.
    for (unsigned n = number; n; n /= decimal_base)
        tail.insert(tail.begin(), static_cast<char>('0' + n % decimal_base));
    tail.insert(tail.begin(), static_cast<char>(alias_tail_mark));
    // A base made only of blanks and dots leaves nothing, and the alias still needs a character
    // before its tail.
    if (base.empty())
        base = std::string(1, static_cast<char>(replacement));
    // The tail takes its room from the end of the base: ~12 leaves five characters of it.
    base = base.substr(0, std::min(base.size(), short_base_length - tail.size())) + tail;
    ShortName name;
    name.fill(' ');
    std::copy(base.begin(), base.end(), name.begin());
    std::copy(extension.begin(), extension.end(), name.begin() + short_base_length);
    return name;
}

bool valid_long_name(std::u16string_view name)
{
    // The length is counted in UTF-16 units, as the long-name entries store them. The two dot
    // names are refused because they stand for directories.
    if (name.empty() || name.size() > max_long_name || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c < lowest_printable || invalid_long_characters.find(c) != std::u16string_view::npos)
            return false;
    return true;
}

bool wildcard_match(std::u16string_view pattern, std::u16string_view name)
{
    // Greedy matching with one backtracking point per star. The DOS forms: < is *, > is ?,
    // and " is a dot that also matches the end of the name.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t star_name = 0;
    // Running on until both are used up makes the match cover the whole name, so leftover pattern
    // has to match the empty rest.
    while (n < name.size() || p < pattern.size()) {
        if (p < pattern.size()) {
            char16_t c = pattern[p];
            if (c == u'*' || c == u'<') {
                // A star first matches nothing. Only the latest one is remembered, since whatever
                // an earlier star could take, the later one can take as well.
                star = p++;
                star_name = n;
                continue;
            }
            if (n < name.size() &&
                (c == u'?' || c == u'>' || (c == u'"' && name[n] == extension_dot) ||
                 rtl::upcase(c) == rtl::upcase(name[n]))) {
                ++p;
                ++n;
                continue;
            }
            // Past the end of the name these two forms match nothing and are stepped over, so a
            // pattern may be longer than the name.
            if (n == name.size() && (c == u'"' || c == u'>')) {
                ++p;
                continue;
            }
        }
        // On a mismatch the star takes one more character and the rest of the pattern starts over.
        // For *.txt against a.b.txt, the dot at 1 fails on b, and the one at 3 succeeds. Once the
        // star has taken the whole name there is nothing left to try, which ends the loop.
        if (star != std::u16string_view::npos && star_name < name.size()) {
            p = star + 1;
            n = ++star_name;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace nt::fs::fat
