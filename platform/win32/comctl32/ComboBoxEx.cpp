// ComboBoxEx32: a combo box whose items carry images, an indent and an lParam. The items' texts
// live in an inner ComboBox (the control's child), which shows them and does the choosing; this
// control keeps the rest of each item, passes CB_ messages to the inner box and its
// notifications on to the parent as its own, and tells CBEN_ENDEDIT as an edit ends.
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace win32::ui;

namespace {

// The control keeps two lists in step: a vector with each item's full record and the inner box's
// strings, where one index means the same item in both. Item messages change the record first and
// then the matching string, while choice, text and font messages go straight to the inner box.
// That box is subclassed, so Return and Escape can end an edit before it sees them, and its
// notifications come back through WM_COMMAND, where two flags follow the edit in progress. Telling
// the parent runs program code that may delete items or destroy the control, so several steps
// check again afterwards.
constexpr DWORD combo_kinds = CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST;
constexpr int callback_text_room = CBEMAXSTRLEN;
constexpr UINT combo_messages_end = 0x0165; // CB_MSGMAX

// Fields that an insertion's mask leaves out keep these defaults. While callback is set, text is
// empty and the parent is asked each time the text is needed.
struct ExItem {
    std::string text;
    bool callback = false;
    int image = 0;
    int selected_image = 0;
    int overlay = 0;
    int indent = 0;
    LPARAM param = 0;
};

// The order and length of items must match the inner box's list, because the positions that
// CB_GETCURSEL and CB_FINDSTRINGEXACT answer are used as indexes here.
struct ExState {
    HWND inner = nullptr;
    // The procedure the box had before it was subclassed; messages not used up here must still
    // reach it, or the box would stop working.
    WNDPROC inner_procedure = nullptr;
    std::vector<ExItem> items;
    HIMAGELIST images = nullptr;
    bool editing = false;      // the user is in the edit box: an end will be told
    bool edit_changed = false; // and has typed since
};

// The inner box's peer shows the items' images, which are the outer control's: both are told.
void show_items_changed(HWND ex, const ExState &state)
{
    show_changed(ex);
    if (state.inner)
        show_changed(state.inner);
}


// CB_ERR is -1 and fails the first test, so "nothing chosen" counts as no item without a separate
// check.
bool holds(const ExState &state, INT_PTR index)
{
    return index >= 0 && static_cast<std::size_t>(index) < state.items.size();
}

// Builds the item part of a notification. The fields other than the text are filled whatever the
// mask says, and an index that holds no item gives just the mask and index, with zeros elsewhere.
COMBOBOXEXITEMA described(const ExState &state, INT_PTR index, UINT mask)
{
    COMBOBOXEXITEMA told{};
    told.mask = mask;
    told.iItem = index;
    if (!holds(state, index))
        return told;
    const ExItem &item = state.items[static_cast<std::size_t>(index)];
    told.iImage = item.image;
    told.iSelectedImage = item.selected_image;
    told.iOverlay = item.overlay;
    told.iIndent = item.indent;
    told.lParam = item.param;
    return told;
}

// CBEN_GETDISPINFO for a callback item's text; with CBEIF_DI_SETITEM the control keeps it.
std::string asked_text(HWND ex, ExState &state, INT_PTR index)
{
    char room[callback_text_room] = {};
    NMCOMBOBOXEXA asked{};
    asked.ceItem = described(state, index, CBEIF_TEXT);
    // The parent may write into this buffer or point pszText at a string of its own; both are read
    // back in the same way.
    asked.ceItem.pszText = room;
    asked.ceItem.cchTextMax = callback_text_room;
    notify_parent(ex, asked.hdr, CBEN_GETDISPINFOA);
    std::string text;
    // The callback marker is not an address and must not be read as one; it and null both give an
    // empty text.
    if (asked.ceItem.pszText && asked.ceItem.pszText != LPSTR_TEXTCALLBACKA)
        text.assign(asked.ceItem.pszText, strnlen(asked.ceItem.pszText, callback_text_room));
    // The index is tested again because the parent may have deleted items while answering.
    // Clearing callback makes later reads use the kept text.
    if ((asked.ceItem.mask & CBEIF_DI_SETITEM) && holds(state, index)) {
        state.items[static_cast<std::size_t>(index)].text = text;
        state.items[static_cast<std::size_t>(index)].callback = false;
    }
    return text;
}

// The index must already be known to be held. A callback item costs a round trip to the parent on
// every call until the parent has its text kept.
std::string text_of(HWND ex, ExState &state, INT_PTR index)
{
    const ExItem &item = state.items[static_cast<std::size_t>(index)];
    return item.callback ? asked_text(ex, state, index) : item.text;
}

// Touches just the fields the mask names, so it serves both a new item and a partial change. A
// null text is stored as empty; only the marker makes the item a callback.
void take_fields(ExItem &item, const COMBOBOXEXITEMA &given)
{
    if (given.mask & CBEIF_TEXT) {
        item.callback = given.pszText == LPSTR_TEXTCALLBACKA;
        item.text = item.callback || !given.pszText ? std::string() : given.pszText;
    }
    if (given.mask & CBEIF_IMAGE)
        item.image = given.iImage;
    if (given.mask & CBEIF_SELECTEDIMAGE)
        item.selected_image = given.iSelectedImage;
    if (given.mask & CBEIF_OVERLAY)
        item.overlay = given.iOverlay;
    if (given.mask & CBEIF_INDENT)
        item.indent = given.iIndent;
    if (given.mask & CBEIF_LPARAM)
        item.param = given.lParam;
}

// The inner box's line for an item, written again with its choice kept.
void mirror_text(HWND ex, ExState &state, INT_PTR index)
{
    std::string text = text_of(ex, state, index);
    // The line is replaced by deleting and inserting at the same index. Deleting the chosen line
    // loses the choice, so it is noted first and set again at the end; CB_SETCURSEL sends no
    // CBN_SELCHANGE, so the parent hears nothing of this.
    LRESULT chosen = SendMessageA(state.inner, CB_GETCURSEL, 0, 0);
    SendMessageA(state.inner, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageA(state.inner, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    if (chosen == index)
        SendMessageA(state.inner, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Answers the index used or -1. With three items, an iItem of -1 becomes 3 and appends, 3 appends
// too, and 4 is refused.
LRESULT insert_item(HWND ex, ExState &state, const COMBOBOXEXITEMA *given)
{
    if (given == nullptr)
        return -1;
    INT_PTR index = given->iItem < 0 ? static_cast<INT_PTR>(state.items.size()) : given->iItem;
    if (index > static_cast<INT_PTR>(state.items.size()))
        return -1;
    ExItem item;
    take_fields(item, *given);
    state.items.insert(state.items.begin() + index, std::move(item));
    // Read after the record is in place, because a callback item is asked about by its index.
    std::string text = text_of(ex, state, index);
    SendMessageA(state.inner, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    NMCOMBOBOXEXA told{};
    told.ceItem = described(state, index, given->mask);
    notify_parent(ex, told.hdr, CBEN_INSERTITEM);
    show_items_changed(ex, state);
    return index;
}

// CBEM_SETITEM and CBEM_GETITEM with an iItem of -1 mean the item shown as chosen.
INT_PTR item_index(const ExState &state, INT_PTR given)
{
    // With nothing chosen the answer is CB_ERR, again -1, which the callers' holds test then
    // refuses.
    return given == -1 ? static_cast<INT_PTR>(SendMessageA(state.inner, CB_GETCURSEL, 0, 0)) : given;
}

LRESULT set_item(HWND ex, ExState &state, const COMBOBOXEXITEMA *given)
{
    if (given == nullptr)
        return FALSE;
    INT_PTR index = item_index(state, given->iItem);
    if (!holds(state, index))
        return FALSE;
    take_fields(state.items[static_cast<std::size_t>(index)], *given);
    // The other fields live in items alone, so changing them needs no more than the notice below.
    if (given->mask & CBEIF_TEXT)
        mirror_text(ex, state, index);
    show_items_changed(ex, state);
    return TRUE;
}

void copy_item_text(const std::string &text, COMBOBOXEXITEMA &item)
{
    if (item.pszText && item.cchTextMax > 0)
        copy_text(text, static_cast<WPARAM>(item.cchTextMax), item.pszText);
}

// The mask chooses what is written. iItem is left as the caller gave it, so -1 stays -1 even
// though a real item was found.
LRESULT get_item(HWND ex, ExState &state, COMBOBOXEXITEMA *item)
{
    if (item == nullptr)
        return FALSE;
    INT_PTR index = item_index(state, item->iItem);
    if (!holds(state, index))
        return FALSE;
    if (item->mask & CBEIF_TEXT)
        copy_item_text(text_of(ex, state, index), *item);
    const ExItem &kept = state.items[static_cast<std::size_t>(index)];
    if (item->mask & CBEIF_IMAGE)
        item->iImage = kept.image;
    if (item->mask & CBEIF_SELECTEDIMAGE)
        item->iSelectedImage = kept.selected_image;
    if (item->mask & CBEIF_OVERLAY)
        item->iOverlay = kept.overlay;
    if (item->mask & CBEIF_INDENT)
        item->iIndent = kept.indent;
    if (item->mask & CBEIF_LPARAM)
        item->lParam = kept.param;
    return TRUE;
}

// Has to run before the record is erased, since the note carries the item's lParam, which the
// parent may need to release its own data.
void tell_deleted(HWND ex, const ExState &state, INT_PTR index)
{
    NMCOMBOBOXEXA told{};
    told.ceItem = described(state, index, CBEIF_LPARAM);
    notify_parent(ex, told.hdr, CBEN_DELETEITEM);
}

LRESULT delete_item(HWND ex, ExState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (!holds(state, index))
        return CB_ERR;
    tell_deleted(ex, state, index);
    // The parent may have removed items while hearing the note, and erasing past the end would be
    // undefined.
    if (!holds(state, index))
        return CB_ERR;
    state.items.erase(state.items.begin() + index);
    SendMessageA(state.inner, CB_DELETESTRING, where, 0);
    show_items_changed(ex, state);
    return static_cast<LRESULT>(state.items.size());
}

// Works from the last item back, so no remaining index shifts, and the parent hears
// CBEN_DELETEITEM for each item on the way.
LRESULT reset(HWND ex, ExState &state)
{
    while (!state.items.empty())
        if (delete_item(ex, state, state.items.size() - 1) == CB_ERR)
            break;
    SendMessageA(state.inner, CB_RESETCONTENT, 0, 0);
    return CB_OKAY;
}

LRESULT set_data(ExState &state, WPARAM where, LPARAM data)
{
    auto index = static_cast<INT_PTR>(where);
    if (!holds(state, index))
        return CB_ERR;
    state.items[static_cast<std::size_t>(index)].param = data;
    return TRUE;
}

LRESULT get_data(const ExState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    return holds(state, index) ? state.items[static_cast<std::size_t>(index)].param : CB_ERR;
}

std::string inner_text(const ExState &state)
{
    char text[CBEMAXSTRLEN] = {};
    GetWindowTextA(state.inner, text, sizeof text);
    return text;
}

// CBEN_ENDEDIT: the parent hears the text and the item it names; answering FALSE to a Return
// takes that item as the choice.
void end_edit(HWND ex, ExState &state, int why)
{
    // The flag is cleared before the parent is told, so a focus loss caused by its handler cannot
    // report the same end twice.
    if (!std::exchange(state.editing, false))
        return;
    NMCBEENDEDITA ended{};
    ended.fChanged = std::exchange(state.edit_changed, false);
    std::string text = inner_text(state);
    // The structure starts as zeros and the last byte is never written, so a text that is cut is
    // still terminated.
    std::strncpy(ended.szText, text.c_str(), sizeof ended.szText - 1);
    // Starting from -1 searches the whole list; CB_ERR means the text names no item.
    ended.iNewSelection = static_cast<int>(SendMessageA(state.inner, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(text.c_str())));
    ended.iWhy = why;
    bool refused = notify_parent(ex, ended.hdr, CBEN_ENDEDITA) != 0;
    // The parent's handler may have destroyed the control, and the inner box with it.
    if (!IsWindow(ex))
        return;
    LRESULT current = SendMessageA(state.inner, CB_GETCURSEL, 0, 0);
    // Escape or a refusal puts back the chosen item's text, or empties the edit box when nothing
    // is chosen.
    if (why == CBENF_ESCAPE || refused) {
        std::string chosen = holds(state, current) ? text_of(ex, state, current) : std::string();
        SetWindowTextA(state.inner, chosen.c_str());
    } else if (why == CBENF_RETURN && ended.iNewSelection != CB_ERR && ended.iNewSelection != current) {
        // If item 0 is chosen and the user types item 2's text and presses Return, iNewSelection
        // is 2 and current is 0, so item 2 becomes the choice. CB_SETCURSEL is silent, hence the
        // CBN_SELCHANGE sent here. Text that names no item stays in the edit box and the choice
        // does not move.
        SendMessageA(state.inner, CB_SETCURSEL, static_cast<WPARAM>(ended.iNewSelection), 0);
        notify_parent(ex, CBN_SELCHANGE);
    }
}

bool editable(HWND ex)
{
    // The kinds are values in two bits, not separate flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. A bit test against 3 would match all three, so the masked value is
    // compared whole.
    return (style_of(ex) & combo_kinds) != CBS_DROPDOWNLIST;
}

// The inner box's notifications become the control's own; the edit's begin and end are
// told on the way.
void hear_inner(HWND ex, ExState &state, WORD code)
{
    switch (code) {
    case CBN_SETFOCUS:
        if (editable(ex) && !state.editing) {
            state.editing = true;
            NMHDR began{};
            notify_parent(ex, began, CBEN_BEGINEDIT);
        }
        break;
    case CBN_EDITCHANGE:
        // Typing after Return or a drop-down has ended an edit opens it again, so its next end is
        // told as well.
        state.editing = true;
        state.edit_changed = true;
        break;
    case CBN_KILLFOCUS:
        end_edit(ex, state, CBENF_KILLFOCUS);
        break;
    case CBN_DROPDOWN:
        end_edit(ex, state, CBENF_DROPDOWN);
        break;
    default:
        break;
    }
    // Any edit end is told before the plain code, so on losing focus the parent hears CBEN_ENDEDIT
    // and then CBN_KILLFOCUS, unless its handler destroyed the control in between.
    if (IsWindow(ex))
        notify_parent(ex, code);
}

// Return and Escape in the edit box end the edit; the inner box has no use for them while
// its list is up.
LRESULT CALLBACK inner_procedure(HWND inner, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND ex = GetParent(inner);
    auto state = states_of<ExState>().find(ex);
    // Without the state the box's own procedure is not known, so the default one has to answer.
    if (!state)
        return DefWindowProcA(inner, message, wParam, lParam);
    WNDPROC original = state->inner_procedure;
    bool ends_edit = message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE);
    if (ends_edit && editable(ex) && !SendMessageA(inner, CB_GETDROPPEDSTATE, 0, 0)) {
        end_edit(ex, *state, wParam == VK_RETURN ? CBENF_RETURN : CBENF_ESCAPE);
        return 0;
    }
    return CallWindowProcA(original, inner, message, wParam, lParam);
}

LRESULT create_inner(HWND ex, ExState &state)
{
    RECT client{};
    GetClientRect(ex, &client);
    DWORD kind = style_of(ex) & combo_kinds;
    // The child takes the control's own id and kind. Notifications it sends while being created
    // arrive before state.inner is set, and handle ignores them.
    state.inner = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | kind, 0, 0,
                                  client.right, client.bottom, ex,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(ex))), nullptr, nullptr);
    // Answering -1 to WM_CREATE makes the creation of the outer window fail.
    if (!state.inner)
        return -1;
    state.inner_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(state.inner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inner_procedure)));
    return 0;
}

LRESULT handle_items(HWND ex, ExState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CBEM_INSERTITEMA:
        return insert_item(ex, state, reinterpret_cast<const COMBOBOXEXITEMA *>(lParam));
    case CBEM_SETITEMA:
        return set_item(ex, state, reinterpret_cast<const COMBOBOXEXITEMA *>(lParam));
    case CBEM_GETITEMA:
        return get_item(ex, state, reinterpret_cast<COMBOBOXEXITEMA *>(lParam));
    // CBEM_DELETEITEM has the same number as CB_DELETESTRING, so both names arrive here. If
    // passed_to_inner let it through, the string would go and the record would stay.
    case CBEM_DELETEITEM:
        return delete_item(ex, state, wParam);
    case CB_RESETCONTENT:
        return reset(ex, state);
    case CB_SETITEMDATA:
        return set_data(state, wParam, lParam);
    case CB_GETITEMDATA:
        return get_data(state, wParam);
    case CBEM_SETIMAGELIST: {
        HIMAGELIST previous = std::exchange(state.images, reinterpret_cast<HIMAGELIST>(lParam));
        show_items_changed(ex, state);
        return reinterpret_cast<LRESULT>(previous);
    }
    case CBEM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images);
    case CBEM_GETCOMBOCONTROL:
        return reinterpret_cast<LRESULT>(state.inner);
    case CBEM_HASEDITCHANGED:
        return state.edit_changed;
    default:
        return DefWindowProcA(ex, message, wParam, lParam);
    }
}

// The CB_ messages the inner box answers for the control: all but those that make, drop or
// tag items, which are the control's own (and CB_ADDSTRING and CB_INSERTSTRING, which it
// does not take: its items come through CBEM_INSERTITEM).
bool passed_to_inner(UINT message)
{
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_SETITEMDATA:
    case CB_GETITEMDATA:
        return false;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETFONT:
    case WM_GETFONT:
        return true;
    default:
        // Runs from 0x0140 up to 0x0164. The item messages refused above have numbers inside this
        // range, so they must be sorted out before it.
        return message >= CB_GETEDITSEL && message < combo_messages_end;
    }
}

LRESULT handle(HWND ex, ExState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (state.inner && passed_to_inner(message))
        return SendMessageA(state.inner, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return create_inner(ex, state);
    case WM_COMMAND:
        // A menu command has an lParam of 0, which would equal an inner handle not yet set; the
        // second test keeps it out.
        if (reinterpret_cast<HWND>(lParam) == state.inner && state.inner)
            hear_inner(ex, state, HIWORD(wParam));
        return 0;
    case WM_SETFOCUS:
        if (IsWindow(state.inner))
            SetFocus(state.inner);
        return 0;
    case WM_SIZE:
        if (IsWindow(state.inner))
            MoveWindow(state.inner, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        // Emptying the list here gives the parent its CBEN_DELETEITEM notes while the control's
        // window still exists.
        reset(ex, state);
        return 0;
    default:
        return handle_items(ex, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass combo_box_ex_class{WC_COMBOBOXEXA, CS_DBLCLKS, control_procedure<ExState, handle>};

} // namespace win32::ui
