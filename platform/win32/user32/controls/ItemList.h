// The items of a list box or of a combo box's list: texts with a value each, kept in sorted
// order on request and searched by prefix or whole text without regard to case.
//
// Sorting follows the rules of lstrcmpi in an English user locale as far as ASCII goes: case
// is ignored; hyphens and apostrophes count only to break a tie ("co-op" lies beside "coop");
// other punctuation sorts before digits and digits before letters; bytes beyond ASCII come
// last, in byte order. Equal texts keep the order they were added in.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace win32::ui {

struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int compare_as_listed(const std::string &a, const std::string &b);

class ItemList {
public:
    std::size_t size() const { return items_.size(); }
    bool holds(INT_PTR index) const { return index >= 0 && static_cast<std::size_t>(index) < items_.size(); }
    Item &at(std::size_t index) { return items_[index]; }
    const Item &at(std::size_t index) const { return items_[index]; }
    std::vector<Item> &items() { return items_; }
    const std::vector<Item> &items() const { return items_; }

    // Where the item went: the end, or its place in sorted order.
    std::size_t add(Item item, bool sorted);
    void insert(std::size_t index, Item item) { items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item)); }
    void erase(std::size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }
    void clear() { items_.clear(); }

    // The first item after `after` (-1: from the top) whose text starts with, or is, `text`,
    // going round past the end; none when nothing matches.
    std::optional<std::size_t> find_prefix(INT_PTR after, const std::string &text) const;
    std::optional<std::size_t> find_exact(INT_PTR after, const std::string &text) const;

private:
    template <class Matches>
    std::optional<std::size_t> find(INT_PTR after, Matches matches) const;

    std::vector<Item> items_;
};

} // namespace win32::ui
