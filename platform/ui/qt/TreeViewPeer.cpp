/*
 * Draws a tree view from a copy of its visible rows. show_state asks the control by messages for
 * its styles, indent, image list and each row's text, state and rectangles, fills rows_ and
 * requests a repaint. paintEvent works from that copy and sends the control nothing, so a change
 * in the tree shows only after the next show_state. Lines, buttons and labels are placed relative
 * to the label's rectangle and the indent, through image_left.
 */
#include "ui/qt/TreeViewPeer.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/PainterCanvas.h"

#include <commctrl.h>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstring>
#include <optional>
#include <vector>

namespace ui::qt {
namespace {

// What the control lays out: the gap after an item's image, and the room round its text.
constexpr int image_gap = 3;
constexpr int label_margin = 3;
// Counts the closing null, so at most 259 bytes of an item's text are shown.
constexpr int text_room = 260;

// One visible item as it was when show_state ran, with its rectangles in the tree's client
// coordinates.
struct ShownRow {
    QRect label;
    QRect whole;
    QString text;
    bool selected = false;
    bool drop_target = false;
    bool expanded = false;
    bool has_children = false;
    bool has_next = false; // a sibling follows: its line runs on down
    int levels_up_continuing = 0; // bit n: the parent n + 1 levels up has a sibling after it
    int image = 0; // the selected image when the item is selected
};

HTREEITEM next_item(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

std::optional<QRect> item_rect(HWND tree, HTREEITEM item, bool label_only)
{
    RECT rect{};
    // TVM_GETITEMRECT reads the item's handle from the first bytes of the same RECT that it then
    // fills. It fails for an item that is not visible, which gives no rectangle.
    std::memcpy(&rect, &item, sizeof item);
    if (!SendMessageA(tree, TVM_GETITEMRECT, label_only, reinterpret_cast<LPARAM>(&rect)))
        return std::nullopt;
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Gives no row when either rectangle or the item's data cannot be had, and show_state ends its
// list there.
std::optional<ShownRow> row_of(HWND tree, HTREEITEM item)
{
    auto label = item_rect(tree, item, true);
    auto whole = item_rect(tree, item, false);
    if (!label || !whole)
        return std::nullopt;
    char text[text_room] = {};
    TVITEMA asked{};
    asked.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    asked.hItem = item;
    asked.pszText = text;
    asked.cchTextMax = text_room;
    asked.stateMask = TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED;
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&asked)))
        return std::nullopt;
    ShownRow row;
    row.label = *label;
    row.whole = *whole;
    row.text = QString::fromLocal8Bit(text);
    row.selected = asked.state & TVIS_SELECTED;
    row.drop_target = asked.state & TVIS_DROPHILITED;
    row.expanded = asked.state & TVIS_EXPANDED;
    row.has_children = asked.cChildren != 0;
    row.image = row.selected ? asked.iSelectedImage : asked.iImage;
    row.has_next = next_item(tree, TVGN_NEXT, item) != nullptr;
    // Walks up from the parent, one bit for each level. For an item whose parent is a last child
    // but whose grandparent has a next sibling, level 0 sets nothing and level 1 sets bit 1,
    // giving 2. Stopping at 31 keeps the highest shift at 30, inside a positive int.
    int level = 0;
    for (HTREEITEM parent = next_item(tree, TVGN_PARENT, item); parent && level < 31;
         parent = next_item(tree, TVGN_PARENT, parent), ++level)
        if (next_item(tree, TVGN_NEXT, parent))
            row.levels_up_continuing |= 1 << level;
    return row;
}

class TreeViewPeer final : public QWidget, public ShowsControlState {
public:
    explicit TreeViewPeer(QWidget *parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

    void show_state(HWND tree) override
    {
        rows_.clear();
        DWORD style = style_of(tree);
        buttons_ = style & TVS_HASBUTTONS;
        lines_ = style & TVS_HASLINES;
        // Unless the style asks for it always, the selection shows only while the tree has the
        // focus, so a change of focus needs a new show_state.
        show_selection_ = (style & TVS_SHOWSELALWAYS) || GetFocus() == tree;
        indent_ = static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0));
        images_ = reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
        image_size_ = {};
        if (images_)
            ImageList_GetIconSize(images_, &image_size_.rwidth(), &image_size_.rheight());
        RECT client{};
        GetClientRect(tree, &client);
        for (HTREEITEM item = next_item(tree, TVGN_FIRSTVISIBLE, nullptr); item; item = next_item(tree, TVGN_NEXTVISIBLE, item)) {
            // TVGN_NEXTVISIBLE also goes on to expanded items below the client area, so the list
            // stops at the first row that starts at or under its bottom edge. A row cut by that
            // edge is kept.
            auto row = row_of(tree, item);
            if (!row || row->whole.top() >= client.bottom)
                break;
            rows_.push_back(*row);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const ShownRow &row : rows_) {
            if (lines_)
                draw_lines(painter, row);
            // Comes after the lines, so the button covers them where they cross.
            draw_button(painter, row);
            draw_label(painter, row);
        }
        if (images_)
            draw_images(painter);
    }

private:
    // The left edge of the item's image, or of its label when there is no image list. With a label
    // at 60 and images 16 wide it is 60 - 16 - 3 = 41.
    int image_left(const ShownRow &row) const
    {
        return row.label.left() - (images_ ? image_size_.width() + image_gap : 0);
    }

    // The list draws through gdi32, into a device context over this paint event's painter.
    void draw_images(QPainter &painter)
    {
        HDC dc = make_painter_dc(painter, size());
        for (const ShownRow &row : rows_) {
            // Centres the image in the row: one 16 high, in a row 20 high that starts at 40, is
            // drawn at 42.
            int top = row.whole.top() + (row.whole.height() - image_size_.height()) / 2;
            ImageList_Draw(images_, row.image, dc, image_left(row), top, ILD_TRANSPARENT);
        }
        // Deleted while the painter it draws through is still alive.
        DeleteDC(dc);
    }

    // Dotted lines as Windows draws them: from each item's column to its image, down its column
    // to the next sibling, and on down the columns of parents with siblings still to come.
    void draw_lines(QPainter &painter, const ShownRow &row)
    {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
        // The line stands half an indent left of the image. With the image at 41 and an indent of
        // 19 it is at 41 - 9 = 32, the parent's at 13, and the one above that at -6, which is
        // skipped as outside the widget.
        int column = image_left(row) - indent_ / 2;
        int middle = row.whole.center().y();
        if (column >= 0) {
            painter.drawLine(column, middle, image_left(row) - 1, middle);
            // Ends at the middle of the row for a last sibling, which makes the corner, and
            // otherwise runs on to meet the next row.
            painter.drawLine(column, row.whole.top(), column, row.has_next ? row.whole.bottom() : middle);
        }
        for (int level = 0; level < 31; ++level) {
            int above = column - (level + 1) * indent_;
            if ((row.levels_up_continuing & (1 << level)) && above >= 0)
                painter.drawLine(above, row.whole.top(), above, row.whole.bottom());
        }
    }

    void draw_button(QPainter &painter, const ShownRow &row)
    {
        int image_left = this->image_left(row);
        QStyleOption option;
        option.initFrom(this);
        // The button's cell is the one indent left of the image, the same space whose middle
        // draw_lines uses.
        option.rect = QRect(image_left - indent_, row.whole.top(), indent_, row.whole.height());
        // Replaces the state initFrom has set, so only the item flags given here reach the style.
        // Without State_Children it is not told of any children, which is how a tree without
        // TVS_HASBUTTONS goes without buttons.
        option.state = QStyle::State_Item;
        if (buttons_ && row.has_children)
            option.state |= QStyle::State_Children;
        if (row.expanded)
            option.state |= QStyle::State_Open;
        if (option.rect.right() >= 0)
            style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    }

    void draw_label(QPainter &painter, const ShownRow &row)
    {
        // A drop target is highlighted whether or not the tree has the focus; a selected item
        // depends on show_selection_.
        bool highlighted = row.drop_target || (row.selected && show_selection_);
        if (highlighted)
            painter.fillRect(row.label, palette().brush(QPalette::Highlight));
        painter.setPen(palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(row.label.adjusted(label_margin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         row.text);
    }

    std::vector<ShownRow> rows_;
    bool buttons_ = false;
    bool lines_ = false;
    bool show_selection_ = false;
    // The control's own list, borrowed: it is not destroyed here.
    HIMAGELIST images_ = nullptr;
    QSize image_size_;
    int indent_ = 0;
};

} // namespace

// Takes no tree handle, as show_state brings it. Until the first such call there are no rows and
// only the background is painted.
std::unique_ptr<QWidget> make_tree_view_peer(QWidget *parent)
{
    return std::make_unique<TreeViewPeer>(parent);
}

} // namespace ui::qt
