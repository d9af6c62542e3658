// SysTreeView32: items in a hierarchy that a person expands, collapses and selects. Every
// change the parent may refuse (an expansion, a change of selection) is asked of it first with
// WM_NOTIFY, whether the program, the mouse or the keyboard asked for it, and told after.
// Item handles come from the tree's own table, so a stale or foreign one is refused.
#include "win32/comctl32/TreeLayout.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>

using namespace win32::ui;

namespace {

// The room a TVN_GETDISPINFO reply may write its text into.
constexpr int callback_text_room = 260;
// The states the tree keeps itself rather than taking from TVM_SETITEM.
constexpr UINT derived_states = TVIS_SELECTED | TVIS_DROPHILITED;

// Carries nothing but the header. The parent's answer is passed back because some callers obey it:
// release_button and double_click stop on nonzero.
LRESULT notify_plain(HWND tree, UINT code)
{
    NMHDR header{};
    return notify_parent(tree, header, code);
}

// Selection and drop highlight are not stored in the item. They are worked out here from
// tree.caret and tree.drop_target, so moving either handle is enough and no old bit has to be
// cleared. An expanded item that is also the caret reports TVIS_EXPANDED | TVIS_SELECTED.
UINT state_of(const TreeView &tree, HTREEITEM handle, const TreeItem &item)
{
    UINT state = item.state & ~derived_states;
    if (handle == tree.caret)
        state |= TVIS_SELECTED;
    if (handle == tree.drop_target)
        state |= TVIS_DROPHILITED;
    return state;
}

// The handle, state and lParam that notifications carry of an item.
TVITEMA described(const TreeView &tree, HTREEITEM handle)
{
    TVITEMA told{};
    const TreeItem *item = tree.items.find(handle);
    // A null or unknown handle gives an all-zero record, whose mask of 0 marks no field as valid.
    // expand relies on this when it passes nullptr as the old item.
    if (!item)
        return told;
    told.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    told.hItem = handle;
    told.state = state_of(tree, handle, *item);
    told.stateMask = 0xFFFF;
    told.lParam = item->param;
    return told;
}

// Both items are described at the moment of sending, so the order of calls matters. In select,
// TVN_SELCHANGING goes out while the old item still carries TVIS_SELECTED, and TVN_SELCHANGED once
// the new one does.
LRESULT notify_tree(HWND tree, TreeView &state, UINT code, UINT action, HTREEITEM old_item, HTREEITEM new_item)
{
    NMTREEVIEWA change{};
    change.action = action;
    change.itemOld = described(state, old_item);
    change.itemNew = described(state, new_item);
    return notify_parent(tree, change.hdr, code);
}

// What the parent answers for an item's callback fields; with TVIF_DI_SETITEM the tree keeps it.
struct Asked {
    std::string text;
    int image = 0;
    int selected_image = 0;
    int children = 0;
};

// Sends TVN_GETDISPINFO for the fields in mask and gathers the reply. The members of Asked that
// mask did not name are not meaningful, so callers read only what they asked for. The parent runs
// its own code meanwhile, so item pointers taken before this call must be looked up again.
Asked ask_parent(HWND tree, TreeView &state, HTREEITEM handle, UINT mask)
{
    char room[callback_text_room] = {};
    NMTVDISPINFOA asked{};
    asked.item = described(state, handle);
    asked.item.mask = mask;
    asked.item.pszText = room;
    asked.item.cchTextMax = callback_text_room;
    notify_parent(tree, asked.hdr, TVN_GETDISPINFOA);
    Asked answer;
    // The parent may fill the room or point pszText at text of its own, so the pointer is read
    // back from the reply. The length is capped at 260 in case the text has no terminator within
    // that room.
    if ((mask & TVIF_TEXT) && asked.item.pszText != nullptr && asked.item.pszText != LPSTR_TEXTCALLBACKA)
        answer.text.assign(asked.item.pszText, strnlen(asked.item.pszText, callback_text_room));
    answer.image = asked.item.iImage;
    answer.selected_image = asked.item.iSelectedImage;
    answer.children = asked.item.cChildren;
    // Looked up only after the reply, since the parent may have deleted the item while answering.
    TreeItem *item = state.items.find(handle);
    if (item && (asked.item.mask & TVIF_DI_SETITEM)) {
        if (mask & TVIF_TEXT) {
            item->text = answer.text;
            // Without this the stored text would be ignored and label_of would go on asking the
            // parent.
            item->text_callback = false;
        }
        if (mask & TVIF_IMAGE)
            item->image = answer.image;
        if (mask & TVIF_SELECTEDIMAGE)
            item->selected_image = answer.selected_image;
        if (mask & TVIF_CHILDREN)
            item->declared_children = answer.children;
    }
    return answer;
}

// Returns a copy, so the label stays valid whatever later happens to the item. An unknown handle
// gives an empty label.
std::string label_of(HWND tree, TreeView &state, HTREEITEM handle)
{
    const TreeItem *item = state.items.find(handle);
    if (!item)
        return {};
    if (!item->text_callback)
        return item->text;
    return ask_parent(tree, state, handle, TVIF_TEXT).text;
}

// What the program declared outranks the real list of children. A declared 1 on an empty item
// gives true, which lets a parent fill the item while it is being expanded. A declared 0 gives
// false even if children exist, and expand then refuses to open it.
bool has_children(HWND tree, TreeView &state, HTREEITEM handle)
{
    const TreeItem *item = state.items.find(handle);
    if (!item)
        return false;
    if (!item->declared_children)
        return !item->children.empty();
    if (*item->declared_children == I_CHILDRENCALLBACK)
        return ask_parent(tree, state, handle, TVIF_CHILDREN).children != 0;
    return *item->declared_children != 0;
}

bool is_item(const TreeView &state, HTREEITEM handle)
{
    return state.items.find(handle) != nullptr;
}

// Declared early because the calls form a circle: expand selects, select calls ensure_visible, and
// that expands. The circle ends because expand selects only when collapsing, while ensure_visible
// only ever asks for TVE_EXPAND.
bool select(HWND tree, TreeView &state, HTREEITEM handle, UINT action);

// TVM_EXPAND's work, for the program, the mouse and the keyboard alike.
bool expand(HWND tree, TreeView &state, HTREEITEM handle, UINT code)
{
    TreeItem *item = state.items.find(handle);
    if (!item)
        return false;
    bool expanded = item->state & TVIS_EXPANDED;
    // Only the action bits are kept; a toggle is then turned into the opposite of the present
    // state, so the parent is told of a plain expand or collapse.
    UINT action = code & TVE_ACTIONMASK;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // An item already in the wanted state is left alone and the parent hears nothing. Expanding an
    // expanded item compares true with true, collapsing a collapsed one false with false, and both
    // return here.
    if (action == 0 || (action == TVE_EXPAND) == expanded)
        return false;
    if (action == TVE_EXPAND && !has_children(tree, state, handle))
        return false;
    if (notify_tree(tree, state, TVN_ITEMEXPANDINGA, action, nullptr, handle) != 0)
        return false;
    // The parent may have filled the item, or deleted it, while it was asked.
    item = state.items.find(handle);
    if (!IsWindow(tree) || !item)
        return false;
    // TVIS_EXPANDEDONCE is set along with the first expansion and stays through later collapses,
    // since the other branch clears only TVIS_EXPANDED.
    if (action == TVE_EXPAND)
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        item->state &= ~TVIS_EXPANDED;
    // A selection inside the closing branch would be hidden, so it is offered to the collapsed
    // item itself. The expanded bit is already cleared, and select opens only the parents of its
    // target, so the branch stays closed.
    if (action == TVE_COLLAPSE && state.items.lies_under(state.caret, handle))
        select(tree, state, handle, TVC_UNKNOWN);
    show_changed(tree);
    notify_tree(tree, state, TVN_ITEMEXPANDEDA, action, nullptr, handle);
    return true;
}

// Every parent of the item expanded and the item scrolled into the rows shown. Nonzero when it
// only had to scroll, as Windows answers.
bool ensure_visible(HWND tree, TreeView &state, HTREEITEM handle)
{
    std::vector<HTREEITEM> parents;
    // Each parent goes in at the front, so the outermost comes first: for an item under B under A
    // the list is A, B. Handles are kept rather than pointers because each expansion lets the
    // parent window change the table.
    for (const TreeItem *item = state.items.find(handle); item && item->parent; item = state.items.find(item->parent))
        parents.insert(parents.begin(), item->parent);
    bool expanded_any = false;
    for (HTREEITEM parent : parents) {
        // Looked up anew each time round, as an earlier expansion may have led the parent to
        // delete this one.
        const TreeItem *item = state.items.find(parent);
        if (item && !(item->state & TVIS_EXPANDED))
            expanded_any |= expand(tree, state, parent, TVE_EXPAND);
    }
    std::vector<HTREEITEM> shown = shown_items(state);
    auto found = std::find(shown.begin(), shown.end(), handle);
    // The item has no row if it is unknown or if a parent above it could not be expanded, for
    // example because the parent window refused.
    if (found == shown.end())
        return false;
    auto index = static_cast<std::size_t>(found - shown.begin());
    std::size_t first = top_index(tree, state, shown);
    // At least one row is assumed even in a window too short for it. With 0 the index + 1 - fit
    // below would point one past the item, and past the end of the list for the last one.
    auto fit = static_cast<std::size_t>(std::max(1, rows_that_fit(tree, state)));
    bool scrolled = index < first || index >= first + fit;
    // Scrolls as little as possible: an item above the view becomes the top row, one below it the
    // last full row. With first 0, fit 5 and index 12 the new top is shown[8], so rows 8 to 12 are
    // in view.
    if (index < first)
        state.top = handle;
    else if (index >= first + fit)
        state.top = shown[index + 1 - fit];
    if (scrolled)
        show_changed(tree);
    return scrolled && !expanded_any;
}

// The way by which the selection normally moves, for messages, mouse and keys. A null handle
// clears the selection. False means the handle was unknown, the parent refused, or the window or
// item went away while it was asked.
bool select(HWND tree, TreeView &state, HTREEITEM handle, UINT action)
{
    if (handle != nullptr && !is_item(state, handle))
        return false;
    // Selecting the current item again sends no notification; it only brings the item back into
    // view and counts as success.
    if (handle == state.caret) {
        if (handle)
            ensure_visible(tree, state, handle);
        return true;
    }
    HTREEITEM previous = state.caret;
    if (notify_tree(tree, state, TVN_SELCHANGINGA, action, previous, handle) != 0)
        return false;
    // The handler of TVN_SELCHANGING may destroy the tree or delete the target. The window is
    // tested first, before state is touched again.
    if (!IsWindow(tree) || (handle != nullptr && !is_item(state, handle)))
        return false;
    state.caret = handle;
    show_changed(tree);
    notify_tree(tree, state, TVN_SELCHANGEDA, action, is_item(state, previous) ? previous : nullptr, handle);
    // Checked once more, because TVN_SELCHANGED also ran the parent's code. Clearing the selection
    // ends here too, as null is not an item.
    if (IsWindow(tree) && is_item(state, handle))
        ensure_visible(tree, state, handle);
    return true;
}

// Builds an item from the fields that mask names and leaves the others at TreeItem's defaults.
// insert_item uses the result whole; set_item must pick out the named fields, or the defaults
// would overwrite what is stored.
TreeItem item_from(const TVITEMA &given)
{
    TreeItem item;
    if (given.mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACKA is a marker and not an address, so it is compared before the pointer
        // is read. A null pointer leaves the text empty.
        item.text_callback = given.pszText == LPSTR_TEXTCALLBACKA;
        if (!item.text_callback && given.pszText)
            item.text = given.pszText;
    }
    if (given.mask & TVIF_IMAGE)
        item.image = given.iImage;
    if (given.mask & TVIF_SELECTEDIMAGE)
        item.selected_image = given.iSelectedImage;
    if (given.mask & TVIF_CHILDREN)
        item.declared_children = given.cChildren;
    // Bits outside stateMask are dropped, and so are the derived ones: inserting an item with
    // TVIS_SELECTED does not select it.
    if (given.mask & TVIF_STATE)
        item.state = given.state & given.stateMask & ~derived_states;
    if (given.mask & TVIF_PARAM)
        item.param = given.lParam;
    return item;
}

LRESULT insert_item(HWND tree, TreeView &state, const TVINSERTSTRUCTA *insert)
{
    if (insert == nullptr)
        return 0;
    HTREEITEM made = state.items.insert(insert->hParent, insert->hInsertAfter, item_from(insert->item));
    if (made)
        show_changed(tree);
    return reinterpret_cast<LRESULT>(made);
}

// Runs for each item the table erases. The drop target and the top row are moved off the item
// here, so neither is left naming a handle that no longer exists. The lParam is sent so that the
// parent can release whatever it attached.
void tell_deleted(HWND tree, TreeView &state, HTREEITEM handle, const TreeItem &item)
{
    NMTREEVIEWA deleted{};
    deleted.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    deleted.itemOld.hItem = handle;
    deleted.itemOld.lParam = item.param;
    if (state.drop_target == handle)
        state.drop_target = nullptr;
    if (state.top == handle)
        state.top = item.parent;
    if (IsWindow(GetParent(tree)))
        notify_parent(tree, deleted.hdr, TVN_DELETEITEMA);
}

// The item the selection moves to when the one holding it goes: the next sibling, else the
// one before, else the parent.
HTREEITEM heir_of(const TreeView &state, HTREEITEM handle)
{
    if (HTREEITEM next = state.items.next_sibling(handle))
        return next;
    if (HTREEITEM previous = state.items.previous_sibling(handle))
        return previous;
    // Reached when the item has no siblings. For a lone item at the top level the parent is null,
    // which clears the selection.
    const TreeItem *item = state.items.find(handle);
    return item ? item->parent : nullptr;
}

void erase_subtree(HWND tree, TreeView &state, HTREEITEM handle)
{
    state.items.erase(handle, [&](HTREEITEM gone, const TreeItem &item) { tell_deleted(tree, state, gone, item); });
}

void erase_all(HWND tree, TreeView &state)
{
    // The list is copied before the loop because erasing a root changes the list that the table
    // holds.
    std::vector<HTREEITEM> roots = state.items.children_of(nullptr);
    for (HTREEITEM root : roots)
        erase_subtree(tree, state, root);
}

// TVI_ROOT and a null handle both mean the whole tree. The selection is moved before anything is
// erased, so the notification about it can still describe the old item.
LRESULT delete_item(HWND tree, TreeView &state, HTREEITEM handle)
{
    bool everything = handle == TVI_ROOT || handle == nullptr;
    if (!everything && !is_item(state, handle))
        return FALSE;
    // The selection is affected when it is the deleted item or anywhere below it. The heir is then
    // found from the deleted item and not from the caret, so it always lies outside the branch
    // that goes.
    bool holds_caret = state.caret && (everything || state.caret == handle || state.items.lies_under(state.caret, handle));
    if (holds_caret) {
        // The selection must move, so the parent's refusal cannot keep it.
        HTREEITEM heir = everything ? nullptr : heir_of(state, handle);
        if (!select(tree, state, heir, TVC_UNKNOWN)) {
            HTREEITEM previous = state.caret;
            state.caret = heir;
            notify_tree(tree, state, TVN_SELCHANGEDA, TVC_UNKNOWN, previous, heir);
        }
    }
    if (everything)
        erase_all(tree, state);
    else
        erase_subtree(tree, state, handle);
    show_changed(tree);
    return TRUE;
}

void copy_item_text(const std::string &text, TVITEMA &item)
{
    // cchTextMax is signed. A negative length cast to WPARAM would become an enormous one, so
    // nothing is written unless it is positive.
    if (item.cchTextMax > 0)
        copy_text(text, static_cast<WPARAM>(item.cchTextMax), item.pszText);
}

LRESULT get_item(HWND tree, TreeView &state, TVITEMA *item)
{
    if (item == nullptr || !is_item(state, item->hItem))
        return FALSE;
    HTREEITEM handle = item->hItem;
    // A copy, not a reference: asking the parent below may change or delete the item, and the rest
    // of the function still reads these values.
    const TreeItem stored = *state.items.find(handle);
    // Gathers every wanted field that is set to callback, so that the parent is asked once for all
    // of them, or not at all when each is stored.
    UINT asked_for = 0;
    if ((item->mask & TVIF_TEXT) && stored.text_callback)
        asked_for |= TVIF_TEXT;
    if ((item->mask & TVIF_IMAGE) && stored.image == I_IMAGECALLBACK)
        asked_for |= TVIF_IMAGE;
    if ((item->mask & TVIF_SELECTEDIMAGE) && stored.selected_image == I_IMAGECALLBACK)
        asked_for |= TVIF_SELECTEDIMAGE;
    if ((item->mask & TVIF_CHILDREN) && stored.declared_children == I_CHILDRENCALLBACK)
        asked_for |= TVIF_CHILDREN;
    Asked asked = asked_for ? ask_parent(tree, state, handle, asked_for) : Asked{};
    if (item->mask & TVIF_TEXT)
        copy_item_text((asked_for & TVIF_TEXT) ? asked.text : stored.text, *item);
    if (item->mask & TVIF_IMAGE)
        item->iImage = (asked_for & TVIF_IMAGE) ? asked.image : stored.image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = (asked_for & TVIF_SELECTEDIMAGE) ? asked.selected_image : stored.selected_image;
    // The parent's answer comes first, then the declared number, then the real list. The list
    // gives only 0 or 1, so an item with three children and nothing declared reports 1.
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = (asked_for & TVIF_CHILDREN) ? asked.children
                          : stored.declared_children ? *stored.declared_children
                                                     : (stored.children.empty() ? 0 : 1);
    if (item->mask & TVIF_STATE)
        item->state = state_of(state, handle, stored) & item->stateMask;
    if (item->mask & TVIF_PARAM)
        item->lParam = stored.param;
    return TRUE;
}

LRESULT set_item(HWND tree, TreeView &state, const TVITEMA *given)
{
    if (given == nullptr || !is_item(state, given->hItem))
        return FALSE;
    TreeItem &item = *state.items.find(given->hItem);
    // Used only as a reading of the given fields; each is copied across below if its mask bit is
    // set.
    TreeItem changed = item_from(*given);
    if (given->mask & TVIF_TEXT) {
        item.text = changed.text;
        item.text_callback = changed.text_callback;
    }
    if (given->mask & TVIF_IMAGE)
        item.image = changed.image;
    if (given->mask & TVIF_SELECTEDIMAGE)
        item.selected_image = changed.selected_image;
    if (given->mask & TVIF_CHILDREN)
        item.declared_children = changed.declared_children;
    // Computed from the given item, because changed.state no longer tells a bit to be cleared from
    // one to be left alone. With TVIS_EXPANDED | TVIS_BOLD stored, a stateMask of TVIS_BOLD and a
    // state of 0, TVIS_EXPANDED remains.
    if (given->mask & TVIF_STATE) {
        UINT kept = given->stateMask & ~derived_states;
        item.state = (item.state & ~kept) | (given->state & kept);
    }
    if (given->mask & TVIF_PARAM)
        item.param = changed.param;
    show_changed(tree);
    return TRUE;
}

// Steps through the rows that expanded branches show, whether or not they are scrolled into view.
// Gives null past either end and for an item inside a collapsed branch.
HTREEITEM visible_neighbour(const TreeView &state, HTREEITEM handle, int step)
{
    std::vector<HTREEITEM> shown = shown_items(state);
    auto found = std::find(shown.begin(), shown.end(), handle);
    if (found == shown.end())
        return nullptr;
    // The difference is signed, so a step of -1 from the first row gives -1 and fails the range
    // check instead of wrapping round.
    auto index = (found - shown.begin()) + step;
    return index >= 0 && index < static_cast<long>(shown.size()) ? shown[static_cast<std::size_t>(index)] : nullptr;
}

LRESULT next_item(HWND tree, TreeView &state, WPARAM relation, HTREEITEM handle)
{
    auto answer = [](HTREEITEM item) { return reinterpret_cast<LRESULT>(item); };
    const TreeItem *item = state.items.find(handle);
    std::vector<HTREEITEM> shown;
    // These relations concern the tree as a whole and ignore the handle, so they are answered
    // before the item is required to exist.
    switch (relation) {
    case TVGN_ROOT:
        return answer(state.items.children_of(nullptr).empty() ? nullptr : state.items.children_of(nullptr).front());
    case TVGN_CARET:
        return answer(state.caret);
    case TVGN_DROPHILITE:
        return answer(state.drop_target);
    case TVGN_FIRSTVISIBLE:
        shown = shown_items(state);
        return answer(shown.empty() ? nullptr : shown[top_index(tree, state, shown)]);
    case TVGN_LASTVISIBLE:
        shown = shown_items(state);
        // The last row of the expanded hierarchy, even when it lies below the window's edge.
        return answer(shown.empty() ? nullptr : shown.back());
    default:
        break;
    }
    if (!item)
        return 0;
    switch (relation) {
    case TVGN_NEXT:
        return answer(state.items.next_sibling(handle));
    case TVGN_PREVIOUS:
        return answer(state.items.previous_sibling(handle));
    case TVGN_PARENT:
        return answer(item->parent);
    case TVGN_CHILD:
        return answer(item->children.empty() ? nullptr : item->children.front());
    case TVGN_NEXTVISIBLE:
        return answer(visible_neighbour(state, handle, 1));
    case TVGN_PREVIOUSVISIBLE:
        return answer(visible_neighbour(state, handle, -1));
    default:
        return 0;
    }
}

LRESULT select_item(HWND tree, TreeView &state, WPARAM relation, HTREEITEM handle)
{
    // Null passes this check because it clears the selection or the drop highlight.
    // TVGN_FIRSTVISIBLE turns it down by itself below.
    if (handle != nullptr && !is_item(state, handle))
        return FALSE;
    switch (relation) {
    case TVGN_CARET:
        return select(tree, state, handle, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
        state.drop_target = handle;
        show_changed(tree);
        return TRUE;
    case TVGN_FIRSTVISIBLE:
        // Only whether the item has a row matters here, so an empty label is given and the parent
        // is not asked for the text.
        if (handle == nullptr || !row_of(tree, state, handle, {}))
            return FALSE;
        state.top = handle;
        show_changed(tree);
        return TRUE;
    default:
        return FALSE;
    }
}

// TVM_GETITEMRECT: the item's handle comes in the rectangle itself.
LRESULT item_rect(HWND tree, TreeView &state, WPARAM label_only, RECT *rect)
{
    if (rect == nullptr)
        return FALSE;
    HTREEITEM handle = nullptr;
    // The handle lies in the bytes of the rectangle, which on a 64-bit system takes both left and
    // top. Copying the bytes avoids reading a RECT through a pointer of another type, and it must
    // be done before the rectangle is overwritten.
    std::memcpy(&handle, rect, sizeof handle);
    if (!is_item(state, handle))
        return FALSE;
    auto row = row_of(tree, state, handle, label_of(tree, state, handle));
    if (!row)
        return FALSE;
    RECT client{};
    GetClientRect(tree, &client);
    if (label_only)
        *rect = {row->label_left, row->top, row->label_right, row->top + state.item_height};
    else
        *rect = {0, row->top, client.right, row->top + state.item_height};
    return TRUE;
}

// The layout code gets the labels and child flags through these two functions, so a hit test may
// send TVN_GETDISPINFO for callback items.
TVHITTESTINFO hit(HWND tree, TreeView &state, POINT point)
{
    return hit_test(
        tree, state, point, [&](HTREEITEM item) { return label_of(tree, state, item); },
        [&](HTREEITEM item) { return has_children(tree, state, item); });
}

LRESULT answer_hit_test(HWND tree, TreeView &state, TVHITTESTINFO *info)
{
    if (info == nullptr)
        return 0;
    TVHITTESTINFO found = hit(tree, state, info->pt);
    info->flags = found.flags;
    info->hItem = found.hItem;
    return reinterpret_cast<LRESULT>(found.hItem);
}

LRESULT sort_children(HWND tree, TreeView &state, WPARAM deep, HTREEITEM parent)
{
    if (parent != TVI_ROOT && parent != nullptr && !is_item(state, parent))
        return FALSE;
    state.items.sort_children(parent, deep != 0);
    show_changed(tree);
    return TRUE;
}

LRESULT set_image_list(HWND tree, TreeView &state, WPARAM which, HIMAGELIST list)
{
    // The pointer to the slot lets one piece of code serve both lists. A result of 0 means either
    // an unknown kind or that no list was set before.
    HIMAGELIST *slot = which == TVSIL_NORMAL ? &state.normal_images : which == TVSIL_STATE ? &state.state_images : nullptr;
    if (!slot)
        return 0;
    HIMAGELIST previous = *slot;
    *slot = list;
    show_changed(tree);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT get_image_list(const TreeView &state, WPARAM which)
{
    return reinterpret_cast<LRESULT>(which == TVSIL_NORMAL ? state.normal_images
                                     : which == TVSIL_STATE ? state.state_images
                                                            : nullptr);
}

LRESULT item_state(const TreeView &state, HTREEITEM handle, UINT mask)
{
    const TreeItem *item = state.items.find(handle);
    return item ? static_cast<LRESULT>(state_of(state, handle, *item) & mask) : 0;
}

// The keys' targets: a row up or down, a page, the ends; Left and Right fold and unfold first.
HTREEITEM key_target(HWND tree, TreeView &state, WPARAM key)
{
    std::vector<HTREEITEM> shown = shown_items(state);
    if (shown.empty())
        return nullptr;
    auto found = std::find(shown.begin(), shown.end(), state.caret);
    // -1 stands for no selection among the shown rows, either because there is none or because it
    // sits in a collapsed branch.
    long index = found == shown.end() ? -1 : static_cast<long>(found - shown.begin());
    long last = static_cast<long>(shown.size()) - 1;
    // One row less than fits, so that a row of the old page stays in view. With 10 rows fitting,
    // Page Down from row 3 goes to row 12.
    long page = std::max(1, rows_that_fit(tree, state) - 1);
    // Clamps to the ends of the list, so the keys stop there and do not wrap. It needs at least
    // one row, which the test for an empty list above ensures.
    auto at = [&](long wanted) { return shown[static_cast<std::size_t>(std::clamp(wanted, 0L, last))]; };
    switch (key) {
    case VK_UP:
        return at(index < 0 ? 0 : index - 1);
    case VK_DOWN:
        // Needs no special case for a missing selection: -1 + 1 is the first row.
        return at(index + 1);
    case VK_PRIOR:
        return at(index - page);
    case VK_NEXT:
        return at(index < 0 ? page : index + page);
    case VK_HOME:
        return at(0);
    case VK_END:
        return at(last);
    default:
        return nullptr;
    }
}

void press_left(HWND tree, TreeView &state)
{
    const TreeItem *item = state.items.find(state.caret);
    if (!item)
        return;
    // An item marked expanded but without children has nothing to fold, so Left goes straight to
    // its parent.
    if ((item->state & TVIS_EXPANDED) && !item->children.empty())
        expand(tree, state, state.caret, TVE_COLLAPSE);
    else if (item->parent)
        select(tree, state, item->parent, TVC_BYKEYBOARD);
}

void press_right(HWND tree, TreeView &state)
{
    const TreeItem *item = state.items.find(state.caret);
    if (!item)
        return;
    // The first press opens the branch and the next one enters it. On an item without children
    // expand refuses, so the key does nothing.
    if (!(item->state & TVIS_EXPANDED))
        expand(tree, state, state.caret, TVE_EXPAND);
    else if (!item->children.empty())
        select(tree, state, item->children.front(), TVC_BYKEYBOARD);
}

void press_key(HWND tree, TreeView &state, WPARAM key)
{
    NMTVKEYDOWN told{};
    told.wVKey = static_cast<WORD>(key);
    notify_parent(tree, told.hdr, TVN_KEYDOWN);
    // The parent may close the window in answer to the key, after which state must not be used.
    if (!IsWindow(tree))
        return;
    switch (key) {
    case VK_LEFT:
        press_left(tree, state);
        return;
    case VK_RIGHT:
        press_right(tree, state);
        return;
    case VK_ADD:
        expand(tree, state, state.caret, TVE_EXPAND);
        return;
    case VK_SUBTRACT:
        expand(tree, state, state.caret, TVE_COLLAPSE);
        return;
    case VK_BACK:
        if (const TreeItem *item = state.items.find(state.caret); item && item->parent)
            select(tree, state, item->parent, TVC_BYKEYBOARD);
        return;
    case VK_RETURN:
        notify_plain(tree, NM_RETURN);
        return;
    default:
        // key_target gives null for keys it does not know and for an empty tree, and the selection
        // then stays where it is.
        if (HTREEITEM target = key_target(tree, state, key))
            select(tree, state, target, TVC_BYKEYBOARD);
    }
}

// A typed letter moves to the next shown item whose label starts with it, round from the top.
void type_character(HWND tree, TreeView &state, char typed)
{
    // WM_CHAR also comes for keys such as Backspace, Enter and Escape, which are not letters to
    // search for. The cast keeps characters above 127 from counting as negative and being dropped
    // where char is signed.
    if (static_cast<unsigned char>(typed) <= ' ')
        return;
    std::vector<HTREEITEM> shown = shown_items(state);
    auto from = std::find(shown.begin(), shown.end(), state.caret);
    // Starts one past the selection, so typing the same letter again moves on to the next match.
    std::size_t start = from == shown.end() ? 0 : static_cast<std::size_t>(from - shown.begin()) + 1;
    for (std::size_t step = 0; step < shown.size(); ++step) {
        // With 5 rows and row 3 selected the order is 4, 0, 1, 2, 3: the selected row is tried
        // last and kept if nothing else matches.
        HTREEITEM candidate = shown[(start + step) % shown.size()];
        std::string label = label_of(tree, state, candidate);
        // The length of 1 matters, since typed is a single character with no terminator after it.
        // The comparison ignores case.
        if (!label.empty() && strncasecmp(label.c_str(), &typed, 1) == 0) {
            select(tree, state, candidate, TVC_BYKEYBOARD);
            return;
        }
    }
}

POINT point_of(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

void press_button(HWND tree, TreeView &state, LPARAM lParam)
{
    if (GetFocus() != tree)
        SetFocus(tree);
    TVHITTESTINFO found = hit(tree, state, point_of(lParam));
    // Forgets an earlier press whose release never arrived. A press on the expand button acts at
    // once, while one on an item is only remembered until release_button.
    state.pressed = nullptr;
    if (found.flags & TVHT_ONITEMBUTTON)
        expand(tree, state, found.hItem, TVE_TOGGLE);
    else if ((found.flags & TVHT_ONITEM) || ((style_of(tree) & TVS_FULLROWSELECT) && found.hItem))
        state.pressed = found.hItem;
}

// The click is told before the selection moves: a parent that reads the selection in NM_CLICK
// still sees the old one, and one that answers nonzero keeps it.
void release_button(HWND tree, TreeView &state, LPARAM lParam)
{
    // Cleared before the parent is told, so the press is used up even when the parent keeps the
    // selection or destroys the tree.
    HTREEITEM pressed = std::exchange(state.pressed, nullptr);
    if (notify_plain(tree, NM_CLICK) != 0 || !IsWindow(tree))
        return;
    // The release must land on the item that was pressed; dragging off it before letting go leaves
    // the selection alone.
    if (pressed && hit(tree, state, point_of(lParam)).hItem == pressed)
        select(tree, state, pressed, TVC_BYMOUSE);
}

// The second press of a double click arrives as this message and not as WM_LBUTTONDOWN. The first
// release has already taken state.pressed, so the release that follows selects nothing.
void double_click(HWND tree, TreeView &state, LPARAM lParam)
{
    if (notify_plain(tree, NM_DBLCLK) != 0 || !IsWindow(tree))
        return;
    TVHITTESTINFO found = hit(tree, state, point_of(lParam));
    if (found.flags & TVHT_ONITEM)
        expand(tree, state, found.hItem, TVE_TOGGLE);
}

LRESULT handle_mouse(HWND tree, TreeView &state, UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        press_button(tree, state, lParam);
        return 0;
    case WM_LBUTTONUP:
        release_button(tree, state, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        double_click(tree, state, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        if (GetFocus() != tree)
            SetFocus(tree);
        state.right_pressed = true;
        return 0;
    case WM_RBUTTONUP:
        // NM_RCLICK is sent only if the right button also went down on the tree, so a release that
        // began elsewhere is ignored.
        if (std::exchange(state.right_pressed, false))
            notify_plain(tree, NM_RCLICK);
        return 0;
    default:
        return 0;
    }
}

LRESULT handle_items(HWND tree, TreeView &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto handle_in = [](LPARAM value) { return reinterpret_cast<HTREEITEM>(value); };
    switch (message) {
    case TVM_INSERTITEMA:
        return insert_item(tree, state, reinterpret_cast<const TVINSERTSTRUCTA *>(lParam));
    case TVM_DELETEITEM:
        return delete_item(tree, state, handle_in(lParam));
    case TVM_GETITEMA:
        return get_item(tree, state, reinterpret_cast<TVITEMA *>(lParam));
    case TVM_SETITEMA:
        return set_item(tree, state, reinterpret_cast<const TVITEMA *>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(state.items.size());
    case TVM_GETNEXTITEM:
        return next_item(tree, state, wParam, handle_in(lParam));
    case TVM_SELECTITEM:
        return select_item(tree, state, wParam, handle_in(lParam));
    case TVM_EXPAND:
        return expand(tree, state, handle_in(lParam), static_cast<UINT>(wParam));
    case TVM_ENSUREVISIBLE:
        // Turned into 0 or 1; a handle that is no item gives 0 without any expanding.
        return is_item(state, handle_in(lParam)) && ensure_visible(tree, state, handle_in(lParam));
    case TVM_SORTCHILDREN:
        return sort_children(tree, state, wParam, handle_in(lParam));
    case TVM_GETITEMSTATE:
        // Here the handle comes in wParam and the mask in lParam, unlike the other item messages.
        return item_state(state, reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
    default:
        return DefWindowProcA(tree, message, wParam, lParam);
    }
}

LRESULT handle_view(HWND tree, TreeView &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_GETITEMRECT:
        return item_rect(tree, state, wParam, reinterpret_cast<RECT *>(lParam));
    case TVM_HITTEST:
        return answer_hit_test(tree, state, reinterpret_cast<TVHITTESTINFO *>(lParam));
    case TVM_SETIMAGELIST:
        return set_image_list(tree, state, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETIMAGELIST:
        return get_image_list(state, wParam);
    case TVM_GETINDENT:
        return state.indent;
    case TVM_SETINDENT:
        state.indent = std::max(0, static_cast<int>(wParam));
        show_changed(tree);
        return 0;
    case TVM_GETITEMHEIGHT:
        return state.item_height;
    case TVM_SETITEMHEIGHT: {
        int previous = state.item_height;
        auto wanted = static_cast<int>(static_cast<SHORT>(LOWORD(wParam)));
        // The sign must survive for -1 to be recognised: a low word of 0xFFFF becomes -1 and
        // restores the default height. Other values are held to at least 1, so 0 gives 1.
        state.item_height = wanted == -1 ? default_tree_item_height : std::max(1, wanted);
        show_changed(tree);
        return previous;
    }
    case TVM_GETVISIBLECOUNT:
        return rows_that_fit(tree, state);
    default:
        return handle_items(tree, state, message, wParam, lParam);
    }
}

// First link of a chain: input and window messages are handled here, the rest go to handle_view,
// then handle_items, and what none of them knows reaches DefWindowProcA.
LRESULT handle(HWND tree, TreeView &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return handle_mouse(tree, state, message, lParam);
    case WM_KEYDOWN:
        press_key(tree, state, wParam);
        return 0;
    case WM_CHAR:
        type_character(tree, state, static_cast<char>(wParam));
        return 0;
    case WM_GETDLGCODE:
        // Inside a dialog these keep the arrow keys and typed characters coming to the tree, where
        // the dialog would otherwise use them to move the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        show_changed(tree);
        notify_plain(tree, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        show_changed(tree);
        notify_plain(tree, NM_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        show_changed(tree);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SIZE:
        show_changed(tree);
        return DefWindowProcA(tree, message, wParam, lParam);
    case WM_DESTROY:
        // The parent frees what its items' lParams hold as it hears of each.
        state.caret = nullptr;
        // Erases directly and not through delete_item, so that no heir is chosen and no change of
        // selection is told while the window goes away.
        erase_all(tree, state);
        return 0;
    default:
        return handle_view(tree, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to be sent at all; without it double_click would never
// run.
const SystemClass tree_view_class{WC_TREEVIEWA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, control_procedure<TreeView, handle>};

} // namespace win32::ui
