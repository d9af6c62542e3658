/*
 * Mirrors a list box control in a QListWidget by asking the control for its state through LB_
 * messages. The control stays the owner of items and selection: show_state copies them over and
 * sends nothing back that would change them. Items are brought up to date first, since row heights
 * and selection are then set on them by index.
 */
#include "ui/qt/ListBoxPeer.h"

#include "ui/qt/ControlPeer.h"

#include <QListWidget>

#include <string>

namespace ui::qt {
namespace {

QString item_text(HWND list, int index)
{
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // The buffer had one more byte for the terminator, which is cut off here; a negative result
    // from LB_GETTEXT gives an empty string.
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(0, std::min(copied, length))));
    return QString::fromStdString(text);
}

bool selects_many(DWORD style)
{
    return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

class ListBoxPeer final : public QListWidget, public ShowsControlState {
public:
    explicit ListBoxPeer(DWORD style, QWidget *parent) : QListWidget(parent)
    {
        // LBS_NOSEL is tested first and so wins over the multiple-selection styles.
        setSelectionMode(style & LBS_NOSEL      ? NoSelection
                         : selects_many(style) ? MultiSelection
                                               : SingleSelection);
    }

    void show_state(HWND list) override
    {
        auto count = static_cast<int>(std::max<LRESULT>(0, SendMessageA(list, LB_GETCOUNT, 0, 0)));
        QStringList items;
        for (int i = 0; i < count; ++i)
            items << item_text(list, i);
        // The rows are rebuilt only when a text, the count or the order differs; heights and
        // selection are set again every time.
        if (items != shown_items_) {
            clear();
            addItems(items);
            shown_items_ = items;
        }
        // Rows as high as the control's, so that a click lands on the item the control finds there.
        auto height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        for (int i = 0; i < count && height > 0; ++i)
            item(i)->setSizeHint(QSize(0, height));
        if (selects_many(style_of(list))) {
            for (int i = 0; i < count; ++i)
                item(i)->setSelected(SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0);
        } else {
            LRESULT current = SendMessageA(list, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL gives a negative value when nothing is selected, and row -1 leaves the
            // widget without a current row.
            setCurrentRow(current >= 0 && current < count ? static_cast<int>(current) : -1);
        }
    }

private:
    QStringList shown_items_;
};

} // namespace

std::unique_ptr<QWidget> make_list_box_peer(DWORD style, QWidget *parent)
{
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        return nullptr;
    return std::make_unique<ListBoxPeer>(style, parent);
}

} // namespace ui::qt
