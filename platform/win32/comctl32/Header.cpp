// SysHeader32: the column headings of a list view, or of any window that wants them. Items are
// kept by index; the order array says where each stands. The parent hears of every change as
// HDN_ITEMCHANGING, which it may refuse, and HDN_ITEMCHANGED.
#include "win32/comctl32/Header.h"

#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <algorithm>
#include <utility>

using namespace win32::ui;

namespace comctl {

// Headings are kept in two arrays: items, addressed by the index programs use, and order, which
// lists those indexes from left to right. order must name each index exactly once; inserting,
// deleting, moving and setting the order all preserve this, and the geometry relies on it
// unchecked. Positions are not stored but found by summing widths along order. Changing an
// existing item's fields asks the parent first, checks that the item is still there, stores, tells
// the parent and then repaints.
int HeaderState::place_of(int index) const
{
    auto found = std::find(order.begin(), order.end(), index);
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

// Adds up the widths of the items standing before this one. With widths 50 and 80 and the order
// {1, 0}, item 1 spans 0 to 80 and item 0 spans 80 to 130. An index not in the order gives an
// empty rectangle.
RECT HeaderState::rect_of(int index) const
{
    int left = 0;
    for (int at : order) {
        int width = items[static_cast<std::size_t>(at)].width;
        if (at == index)
            return {left, 0, left + width, header_height};
        left += width;
    }
    return {};
}

// Tests run from the outside in: above or below, left of the client area, dividers, then item
// bodies. The right edge is looked at last, so an item reaching past it is still hit there.
HeaderHit hit_test(const HeaderState &state, POINT point, const RECT &client)
{
    HeaderHit hit;
    if (point.y < client.top || point.y >= client.bottom) {
        hit.flags = point.y < client.top ? HHT_ABOVE : HHT_BELOW;
        return hit;
    }
    if (point.x < client.left) {
        hit.flags = HHT_TOLEFT;
        return hit;
    }
    // A divider is taken before the item it borders, rightmost first, so that an item dragged
    // to no width can still be widened again.
    for (auto place = state.order.rbegin(); place != state.order.rend(); ++place) {
        // If a 50 wide item is followed by one of width 0, both end at 50. Going from the right
        // meets the empty one first and answers HHT_ONDIVOPEN, so a drag from there opens it.
        RECT box = state.rect_of(*place);
        if (point.x >= box.right - divider_reach && point.x < box.right + divider_reach)
            return {box.right == box.left ? static_cast<UINT>(HHT_ONDIVOPEN) : static_cast<UINT>(HHT_ONDIVIDER), *place};
    }
    // Each span excludes its right edge, so neighbours never both match and an item of width 0
    // matches nothing here.
    for (int index : state.order) {
        RECT box = state.rect_of(index);
        if (point.x >= box.left && point.x < box.right)
            return {HHT_ONHEADER, index};
    }
    hit.flags = point.x >= client.right ? HHT_TORIGHT : HHT_NOWHERE;
    return hit;
}

// Answers what the parent returned; for HDN_ITEMCHANGING anything but zero is a refusal.
LRESULT notify_header(HWND header, UINT code, int item, const HDITEMA *changed)
{
    NMHEADERA note{};
    note.hdr.hwndFrom = header;
    note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(header));
    note.hdr.code = code;
    note.iItem = item;
    // The parent gets a copy, so fields it overwrites do not alter what the caller goes on to
    // store.
    HDITEMA copy = changed ? *changed : HDITEMA{};
    note.pitem = changed ? &copy : nullptr;
    return SendMessageA(GetParent(header), WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

// While redrawing is off nothing is marked or told; WM_SETREDRAW calls this again when it is
// turned on, which covers all that changed meanwhile.
void header_changed(HWND header, const HeaderState &state)
{
    if (!state.redraw)
        return;
    InvalidateRect(header, nullptr, TRUE);
    show_changed(header);
}

bool change_width(HWND header, HeaderState &state, int index, int width)
{
    HDITEMA asked{};
    asked.mask = HDI_WIDTH;
    asked.cxy = width;
    // The item is looked up again after the parent's answer, because its handler may have deleted
    // it. A refusal and a vanished item both give false.
    if (notify_header(header, HDN_ITEMCHANGINGA, index, &asked) || !state.holds(index))
        return false;
    state.items[static_cast<std::size_t>(index)].width = std::max(0, width);
    notify_header(header, HDN_ITEMCHANGEDA, index, &asked);
    header_changed(header, state);
    return true;
}

// The index must be in the order, since erasing a failed find would be undefined. Removing it
// first makes place its final position: moving 0 to place 2 in {0, 1, 2, 3} leaves {1, 2, 3} and
// then gives {1, 2, 0, 3}.
void move_to_place(HeaderState &state, int index, int place)
{
    auto &order = state.order;
    order.erase(std::find(order.begin(), order.end(), index));
    place = std::clamp(place, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + place, index);
}

} // namespace comctl

namespace {

using comctl::HeaderItem;
using comctl::HeaderState;

// HDI_ORDER is left out because the place belongs to the order array, not the item; insert_item
// and set_item deal with it themselves.
void take_fields(HeaderItem &item, const HDITEMA &given)
{
    if (given.mask & HDI_WIDTH)
        item.width = std::max(0, given.cxy);
    if (given.mask & HDI_TEXT)
        item.text = given.pszText ? given.pszText : "";
    if (given.mask & HDI_FORMAT)
        item.format = given.fmt;
    if (given.mask & HDI_LPARAM)
        item.data = given.lParam;
    if (given.mask & HDI_IMAGE)
        item.image = given.iImage;
    if (given.mask & HDI_BITMAP)
        item.bitmap = given.hbm;
}

// An index past the end appends, as Windows allows.
LRESULT insert_item(HWND header, HeaderState &state, WPARAM where, LPARAM given)
{
    if (given == 0)
        return -1;
    auto asked = static_cast<INT_PTR>(where);
    if (asked < 0)
        return -1;
    const auto &fields = *reinterpret_cast<const HDITEMA *>(given);
    int index = static_cast<int>(std::min(static_cast<std::size_t>(asked), state.items.size()));
    HeaderItem item;
    take_fields(item, fields);
    state.items.insert(state.items.begin() + index, std::move(item));
    // Items from the new index on have moved up by one, so their entries follow. This must come
    // before the new index is added, or it would be raised too. Inserting at 1 into the order {1,
    // 0} makes it {2, 0} and then, with no HDI_ORDER, {2, 1, 0}.
    for (int &at : state.order)
        if (at >= index)
            ++at;
    int place = (fields.mask & HDI_ORDER) ? fields.iOrder : index;
    state.order.insert(state.order.begin() + std::clamp(place, 0, static_cast<int>(state.order.size())), index);
    comctl::header_changed(header, state);
    return index;
}

LRESULT delete_item(HWND header, HeaderState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.holds(index))
        return FALSE;
    state.items.erase(state.items.begin() + index);
    // The deleted index has to leave before the rest are lowered, or its next neighbour would take
    // the same number. Deleting 0 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
    std::erase(state.order, static_cast<int>(index));
    for (int &at : state.order)
        if (at > index)
            --at;
    comctl::header_changed(header, state);
    return TRUE;
}

LRESULT get_item(const HeaderState &state, WPARAM where, LPARAM asked)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.holds(index) || asked == 0)
        return FALSE;
    auto &out = *reinterpret_cast<HDITEMA *>(asked);
    const HeaderItem &item = state.items[static_cast<std::size_t>(index)];
    if (out.mask & HDI_WIDTH)
        out.cxy = item.width;
    // A negative cchTextMax is raised to 0 first; cast directly to WPARAM it would become a huge
    // buffer size.
    if (out.mask & HDI_TEXT)
        copy_text(item.text, static_cast<WPARAM>(std::max(0, out.cchTextMax)), out.pszText);
    if (out.mask & HDI_FORMAT)
        out.fmt = item.format;
    if (out.mask & HDI_LPARAM)
        out.lParam = item.data;
    if (out.mask & HDI_IMAGE)
        out.iImage = item.image;
    if (out.mask & HDI_BITMAP)
        out.hbm = item.bitmap;
    if (out.mask & HDI_ORDER)
        out.iOrder = state.place_of(static_cast<int>(index));
    return TRUE;
}

LRESULT set_item(HWND header, HeaderState &state, WPARAM where, LPARAM given)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.holds(index) || given == 0)
        return FALSE;
    const auto &fields = *reinterpret_cast<const HDITEMA *>(given);
    // The parent hears before anything is stored, so a refusal leaves the item untouched. Its
    // handler may also delete items, hence the second look.
    if (comctl::notify_header(header, HDN_ITEMCHANGINGA, static_cast<int>(index), &fields) || !state.holds(index))
        return FALSE;
    take_fields(state.items[static_cast<std::size_t>(index)], fields);
    if (fields.mask & HDI_ORDER)
        comctl::move_to_place(state, static_cast<int>(index), fields.iOrder);
    comctl::notify_header(header, HDN_ITEMCHANGEDA, static_cast<int>(index), &fields);
    comctl::header_changed(header, state);
    return TRUE;
}

// Takes the header's strip off the top of the caller's rectangle. A hidden header gets height 0,
// and the rectangle then stays whole.
LRESULT layout(HWND header, LPARAM asked)
{
    if (asked == 0)
        return FALSE;
    auto &place = *reinterpret_cast<HDLAYOUT *>(asked);
    if (!place.prc || !place.pwpos)
        return FALSE;
    int height = (style_of(header) & HDS_HIDDEN) ? 0 : comctl::header_height;
    *place.pwpos = WINDOWPOS{header, nullptr, place.prc->left, place.prc->top, place.prc->right - place.prc->left,
                             height, SWP_NOZORDER};
    // Moved after the window position is filled in, which needs the old top; what remains is the
    // space below the header.
    place.prc->top += height;
    return TRUE;
}

LRESULT hit_test(HWND header, const HeaderState &state, LPARAM asked)
{
    if (asked == 0)
        return -1;
    auto &info = *reinterpret_cast<HDHITTESTINFO *>(asked);
    RECT client{};
    GetClientRect(header, &client);
    comctl::HeaderHit hit = comctl::hit_test(state, info.pt, client);
    info.flags = hit.flags;
    info.iItem = hit.item;
    return hit.item;
}

LRESULT get_item_rect(const HeaderState &state, WPARAM where, LPARAM out)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.holds(index) || out == 0)
        return FALSE;
    *reinterpret_cast<RECT *>(out) = state.rect_of(static_cast<int>(index));
    return TRUE;
}

// The count must match exactly, and the caller's array must have room for that many ints.
LRESULT get_order(const HeaderState &state, WPARAM count, LPARAM out)
{
    if (out == 0 || count != state.order.size())
        return FALSE;
    std::copy(state.order.begin(), state.order.end(), reinterpret_cast<int *>(out));
    return TRUE;
}

// The new order must name every item once.
LRESULT set_order(HWND header, HeaderState &state, WPARAM count, LPARAM given)
{
    if (given == 0 || count != state.order.size())
        return FALSE;
    const int *order = reinterpret_cast<const int *>(given);
    std::vector<int> wanted(order, order + count);
    // A sorted copy must read 0, 1, 2 and so on: {2, 0, 1} passes, while {0, 0, 2} fails at the
    // second entry. This refuses repeats, gaps and indexes out of range, which rect_of would
    // otherwise use to read items.
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != static_cast<int>(i))
            return FALSE;
    state.order = std::move(wanted);
    comctl::header_changed(header, state);
    return TRUE;
}

LRESULT order_to_index(const HeaderState &state, WPARAM place)
{
    // A place past the end is answered unchanged.
    return place < state.order.size() ? state.order[place] : static_cast<LRESULT>(place);
}

LRESULT context_menu(HWND header, WPARAM from, LPARAM point)
{
    HWND parent = GetParent(header);
    return parent ? SendMessageA(parent, WM_CONTEXTMENU, from, point) : 0;
}

LRESULT handle(HWND header, HeaderState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(state.items.size());
    case HDM_INSERTITEMA:
        return insert_item(header, state, wParam, lParam);
    case HDM_DELETEITEM:
        return delete_item(header, state, wParam);
    case HDM_GETITEMA:
        return get_item(state, wParam, lParam);
    case HDM_SETITEMA:
        return set_item(header, state, wParam, lParam);
    case HDM_LAYOUT:
        return layout(header, lParam);
    case HDM_HITTEST:
        return hit_test(header, state, lParam);
    case HDM_GETITEMRECT:
        return get_item_rect(state, wParam, lParam);
    case HDM_SETIMAGELIST: {
        // The previous list is handed back and nothing is destroyed here, so it stays the caller's
        // to release.
        auto previous = reinterpret_cast<LRESULT>(state.images);
        state.images = reinterpret_cast<HIMAGELIST>(lParam);
        comctl::header_changed(header, state);
        return previous;
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images);
    case HDM_ORDERTOINDEX:
        return order_to_index(state, wParam);
    case HDM_GETORDERARRAY:
        return get_order(state, wParam, lParam);
    case HDM_SETORDERARRAY:
        return set_order(header, state, wParam, lParam);
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam says whether the sender wants a repaint at once.
        if (LOWORD(lParam))
            comctl::header_changed(header, state);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SETREDRAW:
        // Set before the call below, so turning redraw off does nothing more, while turning it on
        // repaints.
        state.redraw = wParam != 0;
        comctl::header_changed(header, state);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_RBUTTONUP:
        return comctl::header_mouse(header, state, message, lParam);
    case WM_CONTEXTMENU:
        return context_menu(header, wParam, lParam);
    case WM_PAINT:
        return comctl::paint_header(header, state, reinterpret_cast<HDC>(wParam));
    default:
        return DefWindowProcA(header, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

// CS_DBLCLKS is needed for the WM_LBUTTONDBLCLK case in handle; without it a double click arrives
// as two plain presses.
const SystemClass header_class{WC_HEADERA, CS_DBLCLKS, control_procedure<HeaderState, handle>};

} // namespace win32::ui
