/*
 * Works out rows and columns afresh on each call from the tree, the window's style and its client
 * size; nothing computed here is stored. The expanded items form a flat list, top_index picks the
 * entry at the top of the window, and row_of places an item relative to it. hit_test goes the
 * other way, from a point to a list index, and then compares x with the columns row_of gives. Both
 * must use the same top_index, or clicks would land on other rows than those laid out.
 */
#include "win32/comctl32/TreeLayout.h"

#include "win32/user32/controls/Control.h"

#include <algorithm>

namespace win32::ui {
namespace {

constexpr int image_gap = 3;

// With TVS_LINESATROOT (and lines or buttons to draw), the roots get a column for them too.
int root_columns(HWND control)
{
    DWORD style = style_of(control);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
}

// The room an item's image takes before its label: the list's image width and a gap.
int image_room(const TreeView &tree)
{
    // Without an image list, or when its size cannot be read, the label starts right at the image
    // column.
    int width = 0, height = 0;
    if (!tree.normal_images || !ImageList_GetIconSize(tree.normal_images, &width, &height))
        return 0;
    return width + image_gap;
}

// Measuring needs the font selected into a device context, so a memory one is made for the call.
// The font is taken out again before the context is deleted, and is not deleted itself.
int text_width(const TreeView &tree, const std::string &text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ font = tree.font ? static_cast<HGDIOBJ>(tree.font) : GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return extent.cx;
}

int client_height(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    return client.bottom;
}

// Flags add up, so a point past a corner gets two; no flags means the point is inside.
TVHITTESTINFO outside(POINT point, HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    TVHITTESTINFO answer{point, 0, nullptr};
    if (point.y < 0)
        answer.flags |= TVHT_ABOVE;
    if (point.y >= client.bottom)
        answer.flags |= TVHT_BELOW;
    if (point.x < 0)
        answer.flags |= TVHT_TOLEFT;
    if (point.x >= client.right)
        answer.flags |= TVHT_TORIGHT;
    return answer;
}

} // namespace

std::vector<HTREEITEM> shown_items(const TreeView &tree)
{
    return tree.items.visible();
}

int rows_that_fit(HWND control, const TreeView &tree)
{
    // A client height of 100 with rows of 16 gives 6, the partly visible seventh not counted. The
    // inner max keeps a zero height from dividing.
    return std::max(0, client_height(control) / std::max(1, tree.item_height));
}

// The first row follows `top` while it is shown; once it is hidden under a collapsed parent
// the nearest shown parent takes its place, and the rows never leave blank room at the bottom
// that items above could fill.
std::size_t top_index(HWND control, const TreeView &tree, const std::vector<HTREEITEM> &shown)
{
    std::size_t index = 0;
    // The climb ends at the first ancestor in the list; a null or unknown `top` leaves index 0.
    for (HTREEITEM item = tree.top; item != nullptr;) {
        auto found = std::find(shown.begin(), shown.end(), item);
        if (found != shown.end()) {
            index = static_cast<std::size_t>(found - shown.begin());
            break;
        }
        const TreeItem *record = tree.items.find(item);
        item = record ? record->parent : nullptr;
    }
    auto fit = static_cast<std::size_t>(std::max(1, rows_that_fit(control, tree)));
    // With 20 items and room for 6 the highest start is 14, so an index of 17 is pulled back to
    // 14.
    std::size_t highest = shown.size() > fit ? shown.size() - fit : 0;
    return std::min(index, highest);
}

std::optional<TreeRow> row_of(HWND control, const TreeView &tree, HTREEITEM item, const std::string &label)
{
    std::vector<HTREEITEM> shown = shown_items(tree);
    auto found = std::find(shown.begin(), shown.end(), item);
    if (found == shown.end())
        return std::nullopt;
    // Signed numbers are needed, since an item above the first row gets a negative top.
    auto index = static_cast<long>(found - shown.begin());
    auto first = static_cast<long>(top_index(control, tree, shown));
    TreeRow row;
    row.item = item;
    row.top = static_cast<int>(index - first) * tree.item_height;
    // An item at depth 2 with a root column is at level 3. With indent 19, images 16 wide and a
    // text of 40, its button starts at 38, image at 57, label at 76, and the label ends at 76 + 40
    // + 6 = 122. A root without that column has level 0 and a negative button_left.
    int level = tree.items.depth(item) + root_columns(control);
    row.button_left = (level - 1) * tree.indent;
    row.image_left = level * tree.indent;
    row.label_left = row.image_left + image_room(tree);
    row.label_right = row.label_left + text_width(tree, label) + 2 * tree_label_margin;
    return row;
}

TVHITTESTINFO hit_test(HWND control, const TreeView &tree, POINT point,
                       const std::function<std::string(HTREEITEM)> &label_of,
                       const std::function<bool(HTREEITEM)> &has_children)
{
    // Leaving here for points outside also means y is not negative when it is turned into a row
    // number below.
    TVHITTESTINFO answer = outside(point, control);
    if (answer.flags != 0)
        return answer;
    std::vector<HTREEITEM> shown = shown_items(tree);
    std::size_t index = top_index(control, tree, shown) + static_cast<std::size_t>(point.y / tree.item_height);
    if (index >= shown.size()) {
        answer.flags = TVHT_NOWHERE;
        return answer;
    }
    HTREEITEM item = shown[index];
    // The item came from the shown list, so row_of has a row to give. The label text is needed
    // because its width sets where the label ends.
    TreeRow row = *row_of(control, tree, item, label_of(item));
    answer.hItem = item;
    // Columns are tested left to right, each test relying on the ones before it having failed. The
    // button column counts as a button just for items with children under TVS_HASBUTTONS;
    // otherwise it is indent.
    bool buttons = style_of(control) & TVS_HASBUTTONS;
    if (point.x < row.button_left)
        answer.flags = TVHT_ONITEMINDENT;
    else if (point.x < row.image_left)
        answer.flags = buttons && row.button_left >= 0 && has_children(item) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (point.x < row.label_left)
        answer.flags = TVHT_ONITEMICON;
    else if (point.x < row.label_right)
        answer.flags = TVHT_ONITEMLABEL;
    else
        answer.flags = TVHT_ONITEMRIGHT;
    return answer;
}

} // namespace win32::ui
