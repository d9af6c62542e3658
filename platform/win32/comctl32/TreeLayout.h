// Where a tree view's items lie: rows of one height from the first shown item down, each item
// indented by its level, with its button, image and label side by side. Hit tests and item
// rectangles read this one layout, and so does the peer that shows the tree.
#pragma once

#include "win32/comctl32/TreeItems.h"

#include <string>

namespace win32::ui {

constexpr int default_tree_indent = 19;
constexpr int default_tree_item_height = 16;
// The room a label keeps on either side of its text.
constexpr int tree_label_margin = 3;

struct TreeView {
    TreeItems items;
    HTREEITEM caret = nullptr;
    HTREEITEM drop_target = nullptr;
    HTREEITEM top = nullptr; // the first item shown, or null for the first of all
    HIMAGELIST normal_images = nullptr;
    HIMAGELIST state_images = nullptr;
    HFONT font = nullptr;
    int indent = default_tree_indent;
    int item_height = default_tree_item_height;
    HTREEITEM pressed = nullptr; // the item a mouse button went down on
    bool right_pressed = false;
};

// What a row shows: the parts a hit test tells apart, in client coordinates.
struct TreeRow {
    HTREEITEM item = nullptr;
    int top = 0;
    int button_left = 0; // the button's column (the indent before it belongs to no part)
    int image_left = 0;
    int label_left = 0;
    int label_right = 0;
};

// The items shown, and the index among them of the first row in the client area.
std::vector<HTREEITEM> shown_items(const TreeView &tree);
std::size_t top_index(HWND control, const TreeView &tree, const std::vector<HTREEITEM> &shown);
// Rows that fit the client area whole.
int rows_that_fit(HWND control, const TreeView &tree);

// The row of a shown item (its top may lie outside the client area); none for an item inside a
// collapsed parent.
std::optional<TreeRow> row_of(HWND control, const TreeView &tree, HTREEITEM item, const std::string &label);
// TVHITTESTINFO's answer for a point in client coordinates.
TVHITTESTINFO hit_test(HWND control, const TreeView &tree, POINT point,
                       const std::function<std::string(HTREEITEM)> &label_of,
                       const std::function<bool(HTREEITEM)> &has_children);

} // namespace win32::ui
