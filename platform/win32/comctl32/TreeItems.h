// The items of one tree view: a forest kept by handle. Handles are drawn from one count for the
// whole process and never used again, so a handle of another tree, or of an item deleted, is
// simply not found here and every call can refuse it.
#pragma once

#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::ui {

struct TreeItem {
    HTREEITEM parent = nullptr; // null: a root
    std::vector<HTREEITEM> children;
    std::string text;
    bool text_callback = false;
    int image = 0;
    int selected_image = 0;
    // TVIF_CHILDREN's answer as the program gave it: 0, 1, I_CHILDRENCALLBACK, or none (the
    // item's real children decide).
    std::optional<int> declared_children;
    UINT state = 0;
    LPARAM param = 0;
};

class TreeItems {
public:
    // The new item's handle, or null when `parent` or `after` is no item of this tree.
    HTREEITEM insert(HTREEITEM parent, HTREEITEM after, TreeItem item);
    // Removes the item and everything under it, calling `leaving` for each, children first.
    void erase(HTREEITEM item, const std::function<void(HTREEITEM, const TreeItem &)> &leaving);

    TreeItem *find(HTREEITEM item);
    const TreeItem *find(HTREEITEM item) const;
    std::size_t size() const { return items_.size(); }

    const std::vector<HTREEITEM> &children_of(HTREEITEM parent) const; // null: the roots
    HTREEITEM next_sibling(HTREEITEM item) const;
    HTREEITEM previous_sibling(HTREEITEM item) const;
    // How many parents lie above the item (a root: 0).
    int depth(HTREEITEM item) const;
    bool lies_under(HTREEITEM item, HTREEITEM ancestor) const;

    // The items a person sees, top to bottom: roots and the children of expanded items.
    std::vector<HTREEITEM> visible() const;

    // The children sorted by text, case-blind, keeping the order of equals; with `deep` every
    // level under them too.
    void sort_children(HTREEITEM parent, bool deep);

private:
    std::vector<HTREEITEM> &siblings_of(HTREEITEM item);
    void add_visible(const std::vector<HTREEITEM> &level, std::vector<HTREEITEM> &shown) const;

    std::unordered_map<HTREEITEM, TreeItem> items_;
    std::vector<HTREEITEM> roots_;
};

// Case-blind order of item texts, as TVI_SORT and TVM_SORTCHILDREN use.
bool text_before(const std::string &left, const std::string &right);

} // namespace win32::ui
