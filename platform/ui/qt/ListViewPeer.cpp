/*
 * Shows a list view control in a QTreeView whose model reads from the control. ListViewModel keeps
 * the row count and columns but asks for cell texts when Qt wants them, so the control remains the
 * only holder of the data. show_state schedules a single refresh, which updates the model, fits
 * the viewport and columns to the control's layout, and then copies selection, scroll position and
 * colours. For an owner-drawn list the view's painting is replaced by the control's own WM_PAINT,
 * sent with a device context over the viewport.
 */
#include "ui/qt/ListViewPeer.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/ImageListPictures.h"
#include "ui/qt/PainterCanvas.h"
#include "ui/qt/PeerPlace.h"

#include <commctrl.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <map>
#include <vector>

namespace ui::qt {
namespace {

// Pixels added to a text's width when deciding whether its column is too narrow for it.
constexpr int text_padding = 12;

QColor colour_of(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

Qt::Alignment alignment_of(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A column as the control reports it. sub_item says which of an item's texts it shows, and need
// not equal the column's position in the list.
struct Column {
    int sub_item = 0;
    int format = LVCFMT_LEFT;
    int width = 0;
};

class ListViewModel final : public QAbstractTableModel {
public:
    explicit ListViewModel(HWND list) : list_(list) {}

    // Only the invisible root has rows and columns; returning 0 for a valid parent keeps the tree
    // view's table flat.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || static_cast<std::size_t>(index.column()) >= columns_.size())
            return {};
        const Column &column = columns_[static_cast<std::size_t>(index.column())];
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), column.sub_item);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment_of(column.format));
        case Qt::DecorationRole:
            // Only the column showing sub-item 0 carries the item's image.
            return column.sub_item == 0 ? image(index.row()) : QVariant();
        case Qt::ToolTipRole:
            return clipped_text(index.row(), column);
        default:
            return {};
        }
    }

    // Reads the shape again: a change of rows or columns resets the view, anything else redraws.
    void refresh()
    {
        int rows = static_cast<int>(std::max<LRESULT>(0, SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0)));
        std::vector<Column> columns = read_columns();
        auto *images = reinterpret_cast<HIMAGELIST>(SendMessageA(list_, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        // Cached pictures are keyed by image index alone, so they mean nothing once another image
        // list is set.
        if (images != images_) {
            images_ = images;
            pictures_.clear();
        }
        // A change of widths, formats or texts keeps the shape, so the view is not reset for it.
        bool same_shape = rows == rows_ && columns.size() == columns_.size();
        if (!same_shape)
            beginResetModel();
        // Qt requires the new counts to be set between beginResetModel and endResetModel, so that
        // the view never sees a half-changed model.
        rows_ = rows;
        columns_ = std::move(columns);
        if (!same_shape)
            endResetModel();
        else if (rows_ > 0 && !columns_.empty())
            emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
    }

    const std::vector<Column> &columns() const { return columns_; }

private:
    std::vector<Column> read_columns() const
    {
        std::vector<Column> columns;
        for (int at = 0;; ++at) {
            LVCOLUMNA column{};
            column.mask = LVCF_SUBITEM | LVCF_FMT | LVCF_WIDTH;
            // The control's refusal of the first index past its last column ends the loop, so no
            // separate column count is asked for.
            if (!SendMessageA(list_, LVM_GETCOLUMNA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column)))
                return columns;
            columns.push_back({column.iSubItem, column.fmt, column.cx});
        }
    }

    QString text(int row, int sub_item) const
    {
        // The buffer starts zeroed, so a message that writes nothing yields an empty text. At most
        // 1023 bytes and the terminator fit.
        char buffer[1024] = {};
        LVITEMA item{};
        item.iSubItem = sub_item;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return QString::fromUtf8(buffer);
    }

    QVariant image(int row) const
    {
        if (!images_)
            return {};
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        if (!SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || item.iImage < 0)
            return {};
        // Looking up the index creates a null entry the first time, which is then filled; the map
        // is mutable because data() is const.
        auto &picture = pictures_[item.iImage];
        if (picture.isNull())
            picture = picture_of(images_, item.iImage);
        return picture;
    }

    // With LVS_EX_LABELTIP a cell too narrow for its text shows the whole text as a tip.
    QVariant clipped_text(int row, const Column &column) const
    {
        if (!(SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_LABELTIP))
            return {};
        QString shown = text(row, column.sub_item);
        QFontMetrics metrics{QFont()};
        // A text 90 pixels wide in a column of 100 gets a tip, since 90 + 12 is more than 100; one
        // of 88 does not.
        return metrics.horizontalAdvance(shown) + text_padding > column.width ? QVariant(shown) : QVariant();
    }

    HWND list_;
    int rows_ = 0;
    std::vector<Column> columns_;
    HIMAGELIST images_ = nullptr;
    mutable std::map<int, QPixmap> pictures_;
};

// Rows as tall as the control's, so that a click lands on the row the control finds there.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Used until place_rows has measured a row of the control; an empty list gives it nothing to
    // measure.
    int row_height = 17;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), row_height);
    }
};

class ListViewPeer final : public QTreeView, public ShowsControlState {
public:
    // Neither setItemDelegate nor setModel takes ownership, so the model and the delegate are
    // members and live as long as the view.
    ListViewPeer(HWND list, QWidget *parent) : QTreeView(parent), list_(list), model_(list), delegate_(this)
    {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setItemsExpandable(false);
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(ExtendedSelection);
        // Selecting by cell rather than by row is what lets show_selection highlight the first
        // column alone.
        setSelectionBehavior(SelectItems);
        // With per-item scrolling the scroll bar's value is a row number, so refresh can set it
        // straight from LVM_GETTOPINDEX.
        setVerticalScrollMode(ScrollPerItem);
        // The control scrolls itself (keys, wheel, LVM_ENSUREVISIBLE); the view follows.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setItemDelegate(&delegate_);
        header()->hide();
        header()->setStretchLastSection(false);
        header()->setMinimumSectionSize(0);
        setModel(&model_);
        QPalette colours = palette();
        colours.setColor(QPalette::Highlight, colour_of(GetSysColor(COLOR_HIGHLIGHT)));
        colours.setColor(QPalette::HighlightedText, colour_of(GetSysColor(COLOR_HIGHLIGHTTEXT)));
        setPalette(colours);
    }

    // Many changes in a row are shown once, when Qt next runs.
    void show_state(HWND) override
    {
        if (refresh_due_)
            return;
        refresh_due_ = true;
        // With this view as the timer's context, the call is dropped if the view is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }

protected:
    // The tree view sets its margins for its own header, which this view hides; the control's
    // header window takes their place.
    void updateGeometries() override
    {
        QTreeView::updateGeometries();
        setViewportMargins(margins_);
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!(style_of(list_) & LVS_OWNERDRAWFIXED)) {
            QTreeView::paintEvent(event);
            return;
        }
        QPainter painter(viewport());
        // The viewport starts below the header, while the control paints from the top of its
        // client area. With a header of 20 pixels, client y 20 lands on viewport y 0.
        painter.translate(0, -rows_top_);
        RECT client{};
        GetClientRect(list_, &client);
        HDC dc = make_painter_dc(painter, QSize(client.right, client.bottom));
        SendMessageA(list_, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        // The device context is deleted while the painter it was made from still exists.
        DeleteDC(dc);
    }

    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTreeView::drawRow(painter, option, index);
        if (!(SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_GRIDLINES))
            return;
        painter->save();
        painter->setPen(colour_of(GetSysColor(COLOR_BTNFACE)));
        QRect row = option.rect;
        painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
        for (int column = 0; column < model_.columnCount({}); ++column) {
            // The line takes the column's last pixel: a column at 0 with width 100 gets it at x =
            // 99.
            int right = columnViewportPosition(column) + columnWidth(column) - 1;
            painter->drawLine(right, row.top(), right, row.bottom());
        }
        painter->restore();
    }

private:
    void refresh()
    {
        // Cleared before the work starts, so a change reported during the refresh schedules
        // another instead of being lost.
        refresh_due_ = false;
        // The refresh runs later than the change that asked for it, and the control may have been
        // destroyed in between.
        if (!IsWindow(list_))
            return;
        // The model comes first because the steps after it use its columns and indexes.
        model_.refresh();
        place_rows();
        show_columns();
        show_selection();
        verticalScrollBar()->setValue(static_cast<int>(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0)));
        QPalette colours = palette();
        colours.setColor(QPalette::Base, colour_of(static_cast<COLORREF>(SendMessageA(list_, LVM_GETBKCOLOR, 0, 0))));
        colours.setColor(QPalette::Text, colour_of(static_cast<COLORREF>(SendMessageA(list_, LVM_GETTEXTCOLOR, 0, 0))));
        setPalette(colours);
        viewport()->update();
    }

    // The rows start under the header window, inside the control's frame.
    void place_rows()
    {
        QPoint origin = client_origin(list_, *this);
        auto *heading = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
        int header_height = 0;
        if (IsWindowVisible(heading)) {
            RECT box{};
            GetWindowRect(heading, &box);
            header_height = box.bottom - box.top;
        }
        rows_top_ = header_height;
        RECT client{};
        GetClientRect(list_, &client);
        // The right and bottom margins are what the client area leaves over: a view 200 wide with
        // origin 2 and a client width of 196 gets 200 - 2 - 196 = 2.
        margins_ = QMargins(origin.x(), origin.y() + header_height, width() - origin.x() - client.right,
                            height() - origin.y() - client.bottom);
        setViewportMargins(margins_);
        RECT row{};
        // LVM_GETITEMRECT reads the wanted part of the item from the left field before it
        // overwrites the rectangle.
        row.left = LVIR_BOUNDS;
        if (SendMessageA(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) && row.bottom > row.top &&
            row.bottom - row.top != delegate_.row_height) {
            delegate_.row_height = row.bottom - row.top;
            // The view has already laid out its rows with the old height, so it must measure them
            // again.
            scheduleDelayedItemsLayout();
        }
    }

    void show_columns()
    {
        const auto &columns = model_.columns();
        for (std::size_t column = 0; column < columns.size(); ++column)
            header()->resizeSection(static_cast<int>(column), columns[column].width);
        std::vector<int> order(columns.size());
        if (order.empty() || !SendMessageA(list_, LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data())))
            return;
        // Places are filled from the left, so each column still to be placed lies at or right of
        // its target and settled ones stay put. For the order {2, 0, 1} the first move brings
        // column 2 to the front and the others already fit.
        for (std::size_t place = 0; place < order.size(); ++place)
            header()->moveSection(header()->visualIndex(order[place]), static_cast<int>(place));
    }

    // Without LVS_SHOWSELALWAYS the selection shows only while the list has the focus; without
    // LVS_EX_FULLROWSELECT only the first column's cell is highlighted.
    void show_selection()
    {
        QItemSelection shown;
        bool visible = (style_of(list_) & LVS_SHOWSELALWAYS) || GetFocus() == list_;
        bool full_row = SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT;
        int last_column = full_row ? model_.columnCount({}) - 1 : 0;
        // The search starts at -1, before the first item, and each call returns the next selected
        // item after the last one found, until a negative result ends it. When the selection is
        // hidden the loop does not run, and the empty set clears the highlight.
        for (LRESULT at = -1; visible && (at = SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED)) >= 0;)
            shown.select(model_.index(static_cast<int>(at), 0), model_.index(static_cast<int>(at), last_column));
        selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
        LRESULT focused = SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
        // NoUpdate moves the current cell without touching the selection just made. With no
        // focused item the row is -1, which gives an invalid index and so no current cell.
        selectionModel()->setCurrentIndex(model_.index(static_cast<int>(focused), 0), QItemSelectionModel::NoUpdate);
    }

    HWND list_;
    ListViewModel model_;
    RowDelegate delegate_;
    // The visible header's height, kept from place_rows for paintEvent's shift; 0 when the header
    // is hidden.
    int rows_top_ = 0;
    // Kept so that updateGeometries can put them back each time the tree view replaces them.
    QMargins margins_;
    // True from the first reported change until the scheduled refresh begins.
    bool refresh_due_ = false;
};

} // namespace

std::unique_ptr<QWidget> make_list_view_peer(HWND list, QWidget *parent)
{
    return std::make_unique<ListViewPeer>(list, parent);
}

} // namespace ui::qt
