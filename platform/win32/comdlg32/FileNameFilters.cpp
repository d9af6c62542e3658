/*
 * Turns a dialog's filter text into descriptions with pattern lists and tests names against such a
 * list. filters_of walks the text pair by pair and hands each list to patterns_of, which splits it
 * at semicolons; matches_any then tries the patterns in turn until one fits. Nothing is kept
 * between calls.
 */
#include "win32/comdlg32/FileNameFilters.h"

#include <cctype>
#include <cstring>

namespace win32::comdlg {
namespace {

bool same_letter(char a, char b)
{
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// '*' any run, '?' any one letter; "*.*" also takes a name with no dot, as on Windows.
bool matches(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // star is the place of the last '*' passed, and resume the place in the name where its run
    // currently ends. On a mismatch the run grows by one and matching restarts after the star.
    // "a.b.txt" against "*.txt" fails at "a", then at "b" after matching the first dot, and fits
    // once the run is "a.b".
    std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same_letter(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::vector<std::string> patterns_of(std::string_view list)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    // An empty list, or one ending in ';', gives one last empty piece, which is dropped below.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view one = list.substr(start, end - start);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        if (!one.empty())
            patterns.emplace_back(one);
        start = end + 1;
    }
    return patterns;
}

std::vector<FileFilter> filters_of(LPCSTR filter_texts)
{
    std::vector<FileFilter> filters;
    for (LPCSTR at = filter_texts; at != nullptr && *at != '\0';) {
        std::string description = at;
        at += description.size() + 1;
        // A description with no list after it ends the walk and is left out.
        if (*at == '\0')
            break;
        std::string list = at;
        at += list.size() + 1;
        filters.push_back({description, patterns_of(list)});
    }
    return filters;
}

bool matches_any(std::string_view name, const std::vector<std::string> &patterns)
{
    for (const std::string &pattern : patterns)
        if (matches(name, pattern))
            return true;
    return false;
}

bool has_wildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

} // namespace win32::comdlg
