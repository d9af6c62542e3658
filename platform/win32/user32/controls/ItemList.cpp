/*
 * Orders and searches the texts of a list. Sorted adds go through compare_as_listed, which
 * compares weights with hyphens and apostrophes left out and turns to those when the rest is
 * equal. Both searches share one circular walk and differ in the test they hand it; they compare
 * with the C library's case-blind functions, not with the sorting weights.
 */
#include "win32/user32/controls/ItemList.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace win32::ui {
namespace {

bool counts_only_in_ties(char c)
{
    return c == '-' || c == '\'';
}

// Punctuation, then digits, then letters, then whatever lies beyond ASCII.
int weight_of(char c)
{
    // The bands are 0x100 apart, so a byte added to one cannot reach the next: '9' is 0x239, 'a'
    // and 'A' are both 0x361.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
        return 0x400 + byte;
    if (std::isalpha(byte))
        return 0x300 + std::tolower(byte);
    if (std::isdigit(byte))
        return 0x200 + byte;
    return 0x100 + byte;
}

int compare_weights(const std::string &a, const std::string &b, bool skip_tie_breakers)
{
    std::size_t i = 0, j = 0;
    for (;;) {
        if (skip_tie_breakers) {
            while (i < a.size() && counts_only_in_ties(a[i]))
                ++i;
            while (j < b.size() && counts_only_in_ties(b[j]))
                ++j;
        }
        // Skipping comes before this test so that "coop-" ends together with "coop". The text that
        // ends first sorts first, and both ending gives 0.
        if (i == a.size() || j == b.size())
            return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        int difference = weight_of(a[i]) - weight_of(b[j]);
        if (difference != 0)
            return difference;
        ++i;
        ++j;
    }
}

} // namespace

// Of two texts equal but for hyphens and apostrophes, the one with fewer comes first.
int compare_as_listed(const std::string &a, const std::string &b)
{
    int primary = compare_weights(a, b, true);
    if (primary != 0)
        return primary;
    auto tie_breakers = [](const std::string &text) { return std::ranges::count_if(text, counts_only_in_ties); };
    // "co-op" against "coop" gives 1 - 0, so "co-op" comes second. With equal counts the position
    // decides: "co-op" comes before "coo-p", as its hyphen weighs less than the 'o' it meets.
    auto difference = tie_breakers(a) - tie_breakers(b);
    return difference != 0 ? static_cast<int>(difference) : compare_weights(a, b, false);
}

std::size_t ItemList::add(Item item, bool sorted)
{
    auto place = items_.end();
    // The search halves its way through the list and so relies on the items already standing in
    // this order.
    if (sorted)
        place = std::upper_bound(items_.begin(), items_.end(), item.text,
                                 [](const std::string &text, const Item &listed) { return compare_as_listed(text, listed.text) < 0; });
    // Worked out before the insertion, which can move the storage and leave `place` dangling.
    auto index = static_cast<std::size_t>(place - items_.begin());
    items_.insert(place, std::move(item));
    return index;
}

template <class Matches>
std::optional<std::size_t> ItemList::find(INT_PTR after, Matches matches) const
{
    std::size_t count = items_.size();
    // With 4 items and `after` at 2 the walk goes 3, 0, 1, 2, so the item at `after` is tried
    // last. An empty list does not enter the loop, where % count would divide by zero.
    std::size_t first = holds(after) ? static_cast<std::size_t>(after) + 1 : 0;
    for (std::size_t passed = 0; passed < count; ++passed) {
        std::size_t index = (first + passed) % count;
        if (matches(items_[index].text))
            return index;
    }
    return std::nullopt;
}

std::optional<std::size_t> ItemList::find_prefix(INT_PTR after, const std::string &text) const
{
    return find(after, [&](const std::string &listed) {
        return listed.size() >= text.size() && strncasecmp(listed.c_str(), text.c_str(), text.size()) == 0;
    });
}

std::optional<std::size_t> ItemList::find_exact(INT_PTR after, const std::string &text) const
{
    return find(after, [&](const std::string &listed) { return strcasecmp(listed.c_str(), text.c_str()) == 0; });
}

} // namespace win32::ui
