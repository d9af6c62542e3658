#include "ui/qt/ComboBoxPeer.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/ImageListPictures.h"
#include "ui/qt/WindowPeer.h"

#include "win32/user32/Backing.h"
#include "win32/user32/controls/ComboBox.h"

#include <commctrl.h>

#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ui::qt {
namespace {

// A list no higher than the window leaves it still shows this many rows.
constexpr int fewest_dropped_rows = 3;

QString item_text(HWND combo, int index)
{
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied =
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(0, std::min(copied, length))));
    return QString::fromStdString(text);
}

QStringList items_of(HWND combo)
{
    auto count = static_cast<int>(std::max<LRESULT>(0, SendMessageA(combo, CB_GETCOUNT, 0, 0)));
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item_text(combo, i);
    return items;
}

// The combo box inside a ComboBoxEx32 shows its items' texts; their images are the outer
// control's to give.
HWND extended_owner(HWND combo)
{
    HWND parent = GetParent(combo);
    char name[32] = {};
    if (!parent || !GetClassNameA(parent, name, sizeof name))
        return nullptr;
    return std::string_view(name) == WC_COMBOBOXEXA ? parent : nullptr;
}

// Each item's image, or the selected image for the item chosen, as the extended control keeps them.
std::vector<QPixmap> pictures_of(HWND extended, int count, int current)
{
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(extended, CBEM_GETIMAGELIST, 0, 0));
    std::vector<QPixmap> pictures(static_cast<std::size_t>(count));
    if (!images)
        return pictures;
    for (int index = 0; index < count; ++index) {
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = index;
        if (SendMessageA(extended, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
            pictures[static_cast<std::size_t>(index)] =
                picture_of(images, index == current ? item.iSelectedImage : item.iImage);
    }
    return pictures;
}

int current_of(HWND combo, int count)
{
    LRESULT current = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return current >= 0 && current < count ? static_cast<int>(current) : -1;
}

// CB_GETEDITSEL counts bytes of the UTF-8 text.
int characters_before(const QByteArray &bytes, DWORD offset)
{
    return static_cast<int>(
        QString::fromUtf8(bytes.left(static_cast<qsizetype>(std::min<DWORD>(offset, bytes.size())))).size());
}

class ComboBoxPeer final : public QComboBox, public ShowsControlState, public TakesPartOfItsWindow {
public:
    ComboBoxPeer(DWORD style, QWidget *parent)
        : QComboBox(parent), simple_((style & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST)) == CBS_SIMPLE)
    {
        // The text part's widget is made now, so the backing's input filter hears it too.
        setEditable((style & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST)) != CBS_DROPDOWNLIST);
    }

    void show_state(HWND combo) override
    {
        combo_ = combo;
        QStringList items = items_of(combo);
        if (items != shown_items_) {
            clear();
            addItems(items);
            shown_items_ = items;
        }
        int current = current_of(combo, static_cast<int>(items.size()));
        show_pictures(combo, current);
        setCurrentIndex(current);
        if (QLineEdit *text = lineEdit())
            show_text_part(combo, *text);
        show_dropped(combo, current);
    }

    QRect part_of(const QRect &window_geometry) const override
    {
        QRect closed = window_geometry;
        closed.setHeight(std::min(window_geometry.height(), sizeHint().height()));
        return closed;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!list_ || watched != list_->viewport())
            return QComboBox::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseMove:
            highlight_under(static_cast<QMouseEvent &>(*event));
            return true;
        case QEvent::MouseButtonRelease:
            pick_under(static_cast<QMouseEvent &>(*event));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

    void showEvent(QShowEvent *event) override
    {
        QComboBox::showEvent(event);
        if (simple_ && combo_)
            show_dropped(combo_, currentIndex());
    }

    void hideEvent(QHideEvent *event) override
    {
        if (list_)
            list_->hide();
        QComboBox::hideEvent(event);
    }

private:
    void show_pictures(HWND combo, int current)
    {
        HWND extended = extended_owner(combo);
        if (!extended)
            return;
        pictures_ = pictures_of(extended, count(), current);
        for (int index = 0; index < count(); ++index)
            setItemIcon(index, pictures_[static_cast<std::size_t>(index)]);
        if (!pictures_.empty())
            setIconSize(pictures_.front().size().isEmpty() ? iconSize() : pictures_.front().size());
    }

    void show_text_part(HWND combo, QLineEdit &text)
    {
        QString shown = text_of(combo);
        text.setText(shown);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        QByteArray bytes = shown.toUtf8();
        int first = characters_before(bytes, start);
        text.setSelection(first, characters_before(bytes, end) - first);
    }

    // The list hangs below the box, as wide, as high as the window's height leaves it; a simple
    // box's list is always there.
    void show_dropped(HWND combo, int current)
    {
        bool dropped = simple_ || SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0);
        if (!dropped) {
            if (list_)
                list_->hide();
            return;
        }
        QListWidget &list = dropped_list();
        list.clear();
        list.addItems(shown_items_);
        for (std::size_t index = 0; index < pictures_.size() && index < static_cast<std::size_t>(list.count()); ++index)
            list.item(static_cast<int>(index))->setIcon(pictures_[index]);
        list.setCurrentRow(current);
        RECT outer{};
        GetWindowRect(combo, &outer);
        int row = std::max(1, list.sizeHintForRow(0));
        int below = static_cast<int>(outer.bottom - outer.top) - height();
        int wanted = row * static_cast<int>(std::min<qsizetype>(shown_items_.size(), fewest_dropped_rows)) +
                     2 * list.frameWidth();
        list.setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), std::max(below, wanted))));
        if (isVisible())
            list.show();
    }

    QListWidget &dropped_list()
    {
        if (!list_) {
            // A window of its own that never takes the focus: the keys stay the combo's.
            list_ = new QListWidget(this); // the combo owns it
            list_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            list_->setAttribute(Qt::WA_ShowWithoutActivating);
            list_->setFocusPolicy(Qt::NoFocus);
            list_->setMouseTracking(true);
            list_->viewport()->setMouseTracking(true);
            list_->viewport()->installEventFilter(this);
        }
        return *list_;
    }

    void highlight_under(const QMouseEvent &event)
    {
        QListWidgetItem *item = list_->itemAt(event.position().toPoint());
        if (item)
            list_->setCurrentItem(item);
    }

    void pick_under(const QMouseEvent &event)
    {
        if (event.button() != Qt::LeftButton)
            return;
        QListWidgetItem *item = list_->itemAt(event.position().toPoint());
        if (item && combo_)
            win32::ui::deliver_input(combo_, win32::ui::combo_list_pick, static_cast<WPARAM>(list_->row(item)), 0);
    }

    bool simple_;
    HWND combo_ = nullptr;
    QStringList shown_items_;
    // The images of a ComboBoxEx32's items, by index.
    std::vector<QPixmap> pictures_;
    QListWidget *list_ = nullptr;
};

// A ComboBoxEx32 keeps the whole height its template gives (the height its list drops to), but
// shows only its inner box's closed field: the rest would be a window that paints nothing, over
// the controls below it. The inner box comes after the control's own placing and sizes itself
// later, so the control fits itself again whenever the box's size changes.
class ComboBoxExPeer final : public WindowPeer, public TakesPartOfItsWindow {
public:
    using WindowPeer::WindowPeer;

    QRect part_of(const QRect &window_geometry) const override
    {
        whole_ = window_geometry;
        QRect closed = window_geometry;
        if (auto *inner = findChild<ComboBoxPeer *>())
            closed.setHeight(std::min(window_geometry.height(), inner->height()));
        return closed;
    }

protected:
    void childEvent(QChildEvent *event) override
    {
        WindowPeer::childEvent(event);
        if (event->added())
            event->child()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && qobject_cast<QComboBox *>(watched) && whole_.isValid())
            setGeometry(part_of(whole_));
        return WindowPeer::eventFilter(watched, event);
    }

private:
    mutable QRect whole_;
};

} // namespace

std::unique_ptr<QWidget> make_combo_box_peer(DWORD style, QWidget *parent)
{
    return std::make_unique<ComboBoxPeer>(style, parent);
}

std::unique_ptr<QWidget> make_combo_box_ex_peer(HWND window, QWidget *parent)
{
    return std::make_unique<ComboBoxExPeer>(window, parent);
}

} // namespace ui::qt
