// A list view's items and sub-items: inserted at an index (the rest move down), set, read,
// found, sorted and deleted, the parent told of each deletion.
#include "win32/comctl32/ListViewItems.h"

#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ItemList.h"

#include <algorithm>
#include <utility>
#include <numeric>
#include <cstring>
#include <strings.h>

using namespace win32::ui;

namespace comctl {
namespace {

// ListItem::text returns a reference, so its empty answer must be a string that outlives the call.
const std::string no_text;
// The most a parent's answer for a callback text may hold.
constexpr int callback_text_room = 260;

bool sorts_by_text(HWND list)
{
    return style_of(list) & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
}

// Where a new item goes in a sorted list: after every item that sorts before or with it.
std::size_t sorted_place(HWND list, const ListViewState &state, const std::string &text)
{
    // Relies on the items being in order already and stops at the first that must come after the
    // new one. Ascending, a new "c" among "a", "c", "d" goes to place 2, behind its equal. A
    // callback item is compared by its stored text, which is empty.
    bool descending = style_of(list) & LVS_SORTDESCENDING;
    auto after = [&](const ListItem &item) {
        int order = compare_as_listed(item.text(0), text);
        return descending ? order >= 0 : order <= 0;
    };
    auto place = std::find_if_not(state.items.begin(), state.items.end(), after);
    return static_cast<std::size_t>(place - state.items.begin());
}

// Texts and callback flags grow together so that one index fits both; sub-items skipped on the way
// get an empty text and no callback. The sub-item must not be negative.
void set_text(ListItem &item, int sub_item, LPCSTR text)
{
    auto at = static_cast<std::size_t>(sub_item);
    if (item.texts.size() <= at) {
        item.texts.resize(at + 1);
        item.text_callbacks.resize(at + 1);
    }
    // LPSTR_TEXTCALLBACKA is a marker, not an address to read, so it is told apart before the text
    // is copied. It and null both store an empty text.
    bool callback = text == LPSTR_TEXTCALLBACKA;
    item.text_callbacks[at] = callback;
    item.texts[at] = text && !callback ? text : "";
}

// A callback item's text as the parent gives it now; with LVIF_DI_SETITEM the list keeps it.
std::string asked_text(HWND list, ListItem &item, int index, int sub_item)
{
    char room[callback_text_room] = {};
    NMLVDISPINFOA asked{};
    asked.item.mask = LVIF_TEXT;
    asked.item.iItem = index;
    asked.item.iSubItem = sub_item;
    asked.item.lParam = item.data;
    asked.item.pszText = room;
    asked.item.cchTextMax = callback_text_room;
    send_notify(list, LVN_GETDISPINFOA, &asked);
    std::string text;
    // The parent may fill the room or point pszText at a string of its own, so the text is read
    // through the pointer after the call. The length limit holds if the end mark is missing.
    if (asked.item.pszText && asked.item.pszText != LPSTR_TEXTCALLBACKA)
        text.assign(asked.item.pszText, strnlen(asked.item.pszText, callback_text_room));
    // Storing the text through set_text also clears the callback flag, so the parent is not asked
    // for this one again.
    if (asked.item.mask & LVIF_DI_SETITEM)
        set_text(item, sub_item, text.c_str());
    return text;
}

std::string shown_text(HWND list, ListViewState &state, int index, int sub_item)
{
    ListItem &item = state.items[static_cast<std::size_t>(index)];
    return item.text_callback(sub_item) ? asked_text(list, item, index, sub_item) : item.text(sub_item);
}

void set_image(ListItem &item, int sub_item, int image)
{
    // Sub-items skipped on the way get I_IMAGENONE, not 0, which would be the first image.
    if (item.images.size() <= static_cast<std::size_t>(sub_item))
        item.images.resize(static_cast<std::size_t>(sub_item) + 1, I_IMAGENONE);
    item.images[static_cast<std::size_t>(sub_item)] = image;
}

// Keeps the mark on its item when items move. With the mark at 5, inserting at 5 makes it 6 and
// inserting at 6 leaves it. A mark of -1 is below every index passed here and stays.
void shift_mark(ListViewState &state, int from, int by)
{
    if (state.selection_mark >= from)
        state.selection_mark += by;
}

// Must run while the item is still in the list, since its data goes out with the notice.
void tell_deleted(HWND list, const ListViewState &state, int index)
{
    NMLISTVIEW note = list_note(index);
    note.lParam = state.items[static_cast<std::size_t>(index)].data;
    send_notify(list, LVN_DELETEITEM, &note);
}

bool matches(const ListItem &item, const LVFINDINFOA &find)
{
    // LVFI_PARAM decides alone, whatever text flags come with it.
    if (find.flags & LVFI_PARAM)
        return item.data == find.lParam;
    if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz)
        return false;
    const std::string &label = item.text(0);
    std::size_t length = std::strlen(find.psz);
    // Case is ignored both ways; a partial search needs the label to begin with the text, so "rep"
    // finds "Report" only with LVFI_PARTIAL.
    if (find.flags & LVFI_PARTIAL)
        return label.size() >= length && strncasecmp(label.c_str(), find.psz, length) == 0;
    return strcasecmp(label.c_str(), find.psz) == 0;
}

} // namespace

// A sub-item that was never set lies beyond the vector and counts as having no callback.
bool ListItem::text_callback(int sub_item) const
{
    return sub_item >= 0 && static_cast<std::size_t>(sub_item) < text_callbacks.size() &&
           text_callbacks[static_cast<std::size_t>(sub_item)];
}

const std::string &ListItem::text(int sub_item) const
{
    return sub_item >= 0 && static_cast<std::size_t>(sub_item) < texts.size() ? texts[static_cast<std::size_t>(sub_item)]
                                                                            : no_text;
}

int ListItem::image(int sub_item) const
{
    return sub_item >= 0 && static_cast<std::size_t>(sub_item) < images.size() ? images[static_cast<std::size_t>(sub_item)]
                                                                              : I_IMAGENONE;
}

LRESULT insert_item(HWND list, ListViewState &state, const LVITEMA *given)
{
    // Only whole items are inserted; sub-items are filled in afterwards through set_item or
    // set_item_text.
    if (!given || given->iItem < 0 || given->iSubItem != 0)
        return -1;
    ListItem item;
    set_text(item, 0, (given->mask & LVIF_TEXT) ? given->pszText : nullptr);
    set_image(item, 0, (given->mask & LVIF_IMAGE) ? given->iImage : I_IMAGENONE);
    if (given->mask & LVIF_PARAM)
        item.data = given->lParam;
    // Stored straight into the new item, not through change_state, as it is not in the list yet.
    if (given->mask & LVIF_STATE)
        item.state = given->state & given->stateMask;
    if (given->mask & LVIF_INDENT)
        item.indent = given->iIndent;
    // A sorted list ignores the index asked for. Otherwise an index past the end appends: 99 in a
    // list of 4 gives 4. Callers must therefore use the returned index, not the one they passed.
    std::size_t place = sorts_by_text(list) ? sorted_place(list, state, item.text(0))
                                            : std::min(static_cast<std::size_t>(given->iItem), state.items.size());
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(place), std::move(item));
    auto index = static_cast<int>(place);
    // Done before the parent is told, so its handler finds the mark on the right item.
    shift_mark(state, index, 1);
    NMLISTVIEW note = list_note(index);
    send_notify(list, LVN_INSERTITEM, &note);
    list_changed(list, state);
    return index;
}

LRESULT set_item(HWND list, ListViewState &state, const LVITEMA *given)
{
    if (!given || !state.holds(given->iItem) || given->iSubItem < 0)
        return FALSE;
    ListItem &item = state.items[static_cast<std::size_t>(given->iItem)];
    if (given->mask & LVIF_TEXT)
        set_text(item, given->iSubItem, given->pszText);
    if (given->mask & LVIF_IMAGE)
        set_image(item, given->iSubItem, given->iImage);
    // Data and indent belong to the item as a whole, so they are ignored when a sub-item is being
    // set.
    if (given->iSubItem == 0) {
        if (given->mask & LVIF_PARAM)
            item.data = given->lParam;
        if (given->mask & LVIF_INDENT)
            item.indent = given->iIndent;
    }
    list_changed(list, state);
    // State goes through change_state and by index, after the other fields are stored and the list
    // has been told of the change.
    if (given->iSubItem == 0 && (given->mask & LVIF_STATE))
        change_state(list, state, given->iItem, given->state, given->stateMask);
    return TRUE;
}

LRESULT get_item(HWND list, ListViewState &state, LVITEMA *asked)
{
    if (!asked || !state.holds(asked->iItem) || asked->iSubItem < 0)
        return FALSE;
    // A negative cchTextMax becomes 0 first; turned into the unsigned WPARAM as it is, it would
    // read as a huge room.
    if (asked->mask & LVIF_TEXT)
        copy_text(shown_text(list, state, asked->iItem, asked->iSubItem),
                  static_cast<WPARAM>(std::max(0, asked->cchTextMax)), asked->pszText);
    const ListItem &item = state.items[static_cast<std::size_t>(asked->iItem)];
    if (asked->mask & LVIF_IMAGE)
        asked->iImage = item.image(asked->iSubItem);
    if (asked->mask & LVIF_PARAM)
        asked->lParam = item.data;
    // Only the state bits named in stateMask are answered; the others come back as 0.
    if (asked->mask & LVIF_STATE)
        asked->state = item.state & asked->stateMask;
    if (asked->mask & LVIF_INDENT)
        asked->iIndent = item.indent;
    return TRUE;
}

LRESULT set_item_text(HWND list, ListViewState &state, WPARAM index, const LVITEMA *given)
{
    // The cast to a signed number makes a caller's -1 negative again, not a very large index.
    if (!given || !state.holds(static_cast<INT_PTR>(index)) || given->iSubItem < 0)
        return FALSE;
    set_text(state.items[index], given->iSubItem, given->pszText);
    list_changed(list, state);
    return TRUE;
}

// The length copied; nothing (and an empty buffer) for a bad index.
LRESULT get_item_text(HWND list, ListViewState &state, WPARAM index, LVITEMA *asked)
{
    if (!asked)
        return 0;
    auto room = static_cast<WPARAM>(std::max(0, asked->cchTextMax));
    if (!state.holds(static_cast<INT_PTR>(index)) || asked->iSubItem < 0)
        return copy_text(no_text, room, asked->pszText);
    return copy_text(shown_text(list, state, static_cast<int>(index), asked->iSubItem), room, asked->pszText);
}

LRESULT delete_item(HWND list, ListViewState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.holds(index))
        return FALSE;
    tell_deleted(list, state, static_cast<int>(index));
    // The parent's handler can itself delete items, so the index is checked again before the
    // erase.
    if (!state.holds(index))
        return FALSE;
    state.items.erase(state.items.begin() + index);
    // A mark on the deleted item is dropped; one further down moves up with its item. Deleting 2
    // with the mark at 5 makes it 4.
    if (state.selection_mark == index)
        state.selection_mark = -1;
    shift_mark(state, static_cast<int>(index) + 1, -1);
    // Keeps the top row on an item that exists: with top 9 in a list of 10, a deletion leaves top
    // 8. An emptied list gets 0.
    state.top = std::max(0, std::min(state.top, state.count() - 1));
    list_changed(list, state);
    return TRUE;
}

// The parent that answers LVN_DELETEALLITEMS with TRUE hears of no item one by one.
LRESULT delete_all_items(HWND list, ListViewState &state)
{
    NMLISTVIEW note = list_note(-1);
    // An empty list sends no notice at all. Items are told one by one while all are still present,
    // and cleared only after that.
    if (!state.items.empty() && !send_notify(list, LVN_DELETEALLITEMS, &note))
        for (int index = 0; index < state.count(); ++index)
            tell_deleted(list, state, index);
    state.items.clear();
    state.selection_mark = -1;
    state.top = 0;
    list_changed(list, state);
    return TRUE;
}

// The search leaves out the start item: from 4 it looks at 5 onward, or with LVNI_ABOVE at 3
// downward. From -1 it takes in the whole list, beginning at the end it moves away from.
LRESULT get_next_item(const ListViewState &state, WPARAM start, LPARAM flags)
{
    auto from = static_cast<int>(static_cast<INT_PTR>(start));
    UINT wanted = static_cast<UINT>(flags) & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    bool upward = flags & LVNI_ABOVE;
    int step = upward ? -1 : 1;
    int at = from < 0 ? (upward ? state.count() - 1 : 0) : from + step;
    for (; at >= 0 && at < state.count(); at += step)
        if ((state.items[static_cast<std::size_t>(at)].state & wanted) == wanted)
            return at;
    return -1;
}

LRESULT find_item(const ListViewState &state, WPARAM start, const LVFINDINFOA *find)
{
    if (!find)
        return -1;
    auto from = static_cast<int>(static_cast<INT_PTR>(start));
    int first = from < 0 ? 0 : from + 1;
    for (int at = first; at < state.count(); ++at)
        if (matches(state.items[static_cast<std::size_t>(at)], *find))
            return at;
    if (find->flags & LVFI_WRAP)
        for (int at = 0; at < std::min(first, state.count()); ++at)
            if (matches(state.items[static_cast<std::size_t>(at)], *find))
                return at;
    return -1;
}

// The items in the order the program's comparison gives, equal ones as they stood; the
// selection mark stays with its item.
LRESULT sort_items(HWND list, ListViewState &state, WPARAM context, PFNLVCOMPARE compare)
{
    if (!compare)
        return FALSE;
    // Sorts indexes over a copy of the items' data, so the items stay in place and readable while
    // the program's comparison runs.
    std::vector<std::size_t> order(state.items.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<LPARAM> data;
    for (const ListItem &item : state.items)
        data.push_back(item.data);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare(data[a], data[b], static_cast<LPARAM>(context)) < 0;
    });
    // If the comparison added or removed items, the order no longer fits the list; nothing has
    // been moved yet, so the sort is simply dropped.
    if (order.size() != state.items.size())
        return FALSE;
    std::vector<ListItem> sorted;
    sorted.reserve(order.size());
    int mark = -1;
    for (std::size_t at = 0; at < order.size(); ++at) {
        // Each order entry is an old index and its position the new one. With order 2, 0, 1 and
        // the mark on old item 0, the mark becomes 1.
        if (static_cast<int>(order[at]) == state.selection_mark)
            mark = static_cast<int>(at);
        sorted.push_back(std::move(state.items[order[at]]));
    }
    state.items = std::move(sorted);
    state.selection_mark = mark;
    list_changed(list, state);
    return TRUE;
}

// Index -1 sets the state of every item.
LRESULT set_item_state(HWND list, ListViewState &state, WPARAM where, const LVITEMA *given)
{
    if (!given)
        return FALSE;
    auto index = static_cast<INT_PTR>(where);
    if (index == -1) {
        // The count is read anew on each pass, so the loop stays within the list if it shrinks
        // during change_state.
        for (int at = 0; at < state.count(); ++at)
            change_state(list, state, at, given->state, given->stateMask);
        return TRUE;
    }
    if (!state.holds(index))
        return FALSE;
    change_state(list, state, static_cast<int>(index), given->state, given->stateMask);
    return TRUE;
}

LRESULT get_item_state(const ListViewState &state, WPARAM index, LPARAM mask)
{
    if (!state.holds(static_cast<INT_PTR>(index)))
        return 0;
    return state.items[index].state & static_cast<UINT>(mask);
}

LRESULT selected_count(const ListViewState &state)
{
    return std::count_if(state.items.begin(), state.items.end(),
                         [](const ListItem &item) { return item.state & LVIS_SELECTED; });
}

} // namespace comctl
