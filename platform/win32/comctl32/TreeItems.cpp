/*
 * Keeps a forest as a map from handle to item, with the order of siblings held in each parent's
 * child list and in a separate list of roots. A handle therefore appears in two places, the map
 * and one such list, and insert and erase change both together. Reading calls walk these links up
 * through parents or down through children. Handles are plain numbers used as keys and are never
 * followed as pointers.
 */
#include "win32/comctl32/TreeItems.h"

#include <algorithm>
#include <atomic>
#include <strings.h>

namespace win32::ui {
namespace {

// Counting starts well above null and far below the TVI_ constants, which sit at the top of
// the address range.
constexpr ULONG_PTR first_handle = 0x1000;

// The counter is atomic, so trees used on different threads cannot draw the same handle.
HTREEITEM fresh_handle()
{
    static std::atomic<ULONG_PTR> next{first_handle};
    return reinterpret_cast<HTREEITEM>(next.fetch_add(1));
}

// children_of returns a reference, so its empty answer has to outlive the call.
const std::vector<HTREEITEM> no_items;

} // namespace

bool text_before(const std::string &left, const std::string &right)
{
    return strcasecmp(left.c_str(), right.c_str()) < 0;
}

// Every refusal comes before the first change, so a null result leaves the tree as it was.
HTREEITEM TreeItems::insert(HTREEITEM parent, HTREEITEM after, TreeItem item)
{
    if (parent == TVI_ROOT)
        parent = nullptr;
    if (parent != nullptr && !find(parent))
        return nullptr;
    std::vector<HTREEITEM> &level = parent ? items_.at(parent).children : roots_;
    auto place = level.end();
    if (after == TVI_FIRST) {
        place = level.begin();
    } else if (after == TVI_SORT) {
        // The new item goes before the first one that sorts after it, hence behind its equals: "c"
        // into b, d lands before d. This gives a sorted level when the level was sorted already.
        place = std::find_if(level.begin(), level.end(),
                             [&](HTREEITEM other) { return text_before(item.text, items_.at(other).text); });
    } else if (after != TVI_LAST && after != nullptr) {
        // `after` must be a child of this same parent; an item from another level is refused.
        auto found = std::find(level.begin(), level.end(), after);
        if (found == level.end())
            return nullptr;
        place = found + 1;
    }
    HTREEITEM handle = fresh_handle();
    // Links set by the caller are replaced, so a new item starts with no children.
    item.parent = parent;
    item.children.clear();
    level.insert(place, handle);
    items_.emplace(handle, std::move(item));
    return handle;
}

void TreeItems::erase(HTREEITEM item, const std::function<void(HTREEITEM, const TreeItem &)> &leaving)
{
    TreeItem *found = find(item);
    if (!found)
        return;
    // Each recursive call removes a child from the original list, so the loop runs over a copy.
    std::vector<HTREEITEM> children = found->children;
    for (HTREEITEM child : children)
        erase(child, leaving);
    // The callback may reach back into the tree, even delete the item itself: it gets a copy,
    // and the item is looked up again after it.
    found = find(item);
    if (!found)
        return;
    TreeItem leaving_item = *found;
    // The callback runs while the item can still be found in the tree.
    leaving(item, leaving_item);
    if (!find(item))
        return;
    // The sibling list is reached through the item's own record, so this has to happen before that
    // record goes.
    std::vector<HTREEITEM> &level = siblings_of(item);
    level.erase(std::remove(level.begin(), level.end(), item), level.end());
    items_.erase(item);
}

// The pointer survives later insertions, as map elements do not move, but not the item's erasure.
TreeItem *TreeItems::find(HTREEITEM item)
{
    auto found = items_.find(item);
    return found == items_.end() ? nullptr : &found->second;
}

const TreeItem *TreeItems::find(HTREEITEM item) const
{
    auto found = items_.find(item);
    return found == items_.end() ? nullptr : &found->second;
}

// An unknown parent reads as one without children.
const std::vector<HTREEITEM> &TreeItems::children_of(HTREEITEM parent) const
{
    if (parent == nullptr || parent == TVI_ROOT)
        return roots_;
    const TreeItem *found = find(parent);
    return found ? found->children : no_items;
}

// The item must be in the tree; `at` throws for an unknown handle.
std::vector<HTREEITEM> &TreeItems::siblings_of(HTREEITEM item)
{
    HTREEITEM parent = items_.at(item).parent;
    return parent ? items_.at(parent).children : roots_;
}

HTREEITEM TreeItems::next_sibling(HTREEITEM item) const
{
    const TreeItem *found = find(item);
    if (!found)
        return nullptr;
    const std::vector<HTREEITEM> &level = children_of(found->parent);
    auto at = std::find(level.begin(), level.end(), item);
    return at + 1 < level.end() ? *(at + 1) : nullptr;
}

HTREEITEM TreeItems::previous_sibling(HTREEITEM item) const
{
    const TreeItem *found = find(item);
    if (!found)
        return nullptr;
    const std::vector<HTREEITEM> &level = children_of(found->parent);
    auto at = std::find(level.begin(), level.end(), item);
    return at != level.begin() && at != level.end() ? *(at - 1) : nullptr;
}

int TreeItems::depth(HTREEITEM item) const
{
    int levels = 0;
    for (const TreeItem *found = find(item); found && found->parent; found = find(found->parent))
        ++levels;
    return levels;
}

// An item does not lie under itself, and a null ancestor gives false even for roots.
bool TreeItems::lies_under(HTREEITEM item, HTREEITEM ancestor) const
{
    for (const TreeItem *found = find(item); found && found->parent; found = find(found->parent))
        if (found->parent == ancestor)
            return true;
    return false;
}

// Each item is followed at once by its expanded subtree, which gives top-to-bottom order. An
// expanded item below a collapsed one is never reached.
void TreeItems::add_visible(const std::vector<HTREEITEM> &level, std::vector<HTREEITEM> &shown) const
{
    for (HTREEITEM item : level) {
        shown.push_back(item);
        const TreeItem &found = items_.at(item);
        if (found.state & TVIS_EXPANDED)
            add_visible(found.children, shown);
    }
}

std::vector<HTREEITEM> TreeItems::visible() const
{
    std::vector<HTREEITEM> shown;
    add_visible(roots_, shown);
    return shown;
}

// Only the order inside the lists changes, so handles and parent links stay valid.
void TreeItems::sort_children(HTREEITEM parent, bool deep)
{
    if (parent == TVI_ROOT)
        parent = nullptr;
    if (parent != nullptr && !find(parent))
        return;
    std::vector<HTREEITEM> &level = parent ? items_.at(parent).children : roots_;
    std::stable_sort(level.begin(), level.end(),
                     [&](HTREEITEM left, HTREEITEM right) { return text_before(items_.at(left).text, items_.at(right).text); });
    if (deep)
        for (HTREEITEM child : level)
            sort_children(child, true);
}

} // namespace win32::ui
