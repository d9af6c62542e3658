// The Qt menu backing: QMenu and QMenuBar peers rebuilt from the model's items whenever the
// model says a menu changed or opens it.
#include "ui/qt/MenuPeers.h"
#include "ui/qt/Images.h"
#include "ui/qt/MenuFont.h"

#include "win32/gdi32/Objects.h"
#include "win32/user32/MenuBacking.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <unordered_map>
#include <vector>

namespace ui::qt {
namespace {

using win32::ui::MenuInput;

// Longer than any item text a person reads.
constexpr UINT item_text_limit = 512;

struct ItemCopy {
    MENUITEMINFOA info{};
    std::string text;
};

ItemCopy item_of(HMENU menu, int position)
{
    ItemCopy copy;
    char text[item_text_limit] = {};
    copy.info.cbSize = sizeof copy.info;
    copy.info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_STRING | MIIM_BITMAP;
    copy.info.dwTypeData = text;
    copy.info.cch = sizeof text;
    if (GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &copy.info))
        copy.text = text;
    copy.info.dwTypeData = nullptr;
    return copy;
}

QIcon icon_of(HBITMAP bitmap)
{
    std::shared_ptr<gdi::Entry> holder;
    gdi::Bitmap *found = bitmap ? gdi::find<gdi::Bitmap>(bitmap, holder) : nullptr;
    return found ? QIcon(QPixmap::fromImage(copy_of(found->pixels()))) : QIcon();
}

// An item's own bitmap, else the check bitmap its state calls for.
QIcon item_icon(const MENUITEMINFOA &info)
{
    if (info.hbmpItem)
        return icon_of(info.hbmpItem);
    return icon_of((info.fState & MFS_CHECKED) ? info.hbmpChecked : info.hbmpUnchecked);
}

// The text after a tab is the accelerator's, which QMenu shows in its own column.
void mirror_state(QAction &action, const ItemCopy &item, QActionGroup *radios)
{
    const MENUITEMINFOA &info = item.info;
    action.setText(QString::fromStdString(item.text));
    action.setEnabled(!(info.fState & MFS_GRAYED));
    bool radio = info.fType & MFT_RADIOCHECK;
    action.setCheckable(radio || (info.fState & MFS_CHECKED));
    action.setChecked(info.fState & MFS_CHECKED);
    if (radio && radios)
        radios->addAction(&action);
    action.setIcon(item_icon(info));
}

// The state one popup (a tracked menu and the submenus inside it) shares with its signals,
// which may come after the popup was closed.
struct PopupState {
    bool chosen = false;
    bool closed_by_model = false;
};

class QtMenuBacking final : public win32::ui::MenuBacking {
public:
    // A worker thread may change a menu: the peers hear of it on the thread that runs Qt.
    void menu_changed(HMENU menu) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this, menu] { menu_changed(menu); },
                                      Qt::QueuedConnection);
            return;
        }
        for (auto &[window, bar] : bars_)
            if (bar.menu == menu)
                fill_bar(window, bar);
        if (auto found = parts_.find(menu); found != parts_.end())
            fill(*found->second, menu);
    }

    void menu_bar_set(HWND window, HMENU menu) override
    {
        if (auto found = bars_.find(window); found != bars_.end()) {
            // The window's peer may own it by now, or have taken it with it already.
            if (found->second.widget)
                found->second.widget->deleteLater();
            bars_.erase(found);
            if (placer_)
                placer_(window, nullptr);
        }
        if (menu == nullptr)
            return;
        Bar &bar = bars_[window];
        bar.menu = menu;
        follow_menu_font();
        bar.widget = new QMenuBar; // the backing's until the placer puts it in the window's peer
        fill_bar(window, bar);
        if (placer_)
            placer_(window, bar.widget.data());
    }

    void popup_opened(HMENU menu, HWND, const win32::ui::PopupPlace &where) override
    {
        if (auto part = parts_.find(menu); part != parts_.end()) {
            // A submenu Qt opens itself: the owner has had WM_INITMENUPOPUP, so it shows the
            // items as they are now.
            fill(*part->second, menu);
            return;
        }
        close_shown();
        state_ = std::make_shared<PopupState>();
        follow_menu_font();
        root_ = std::make_unique<QMenu>();
        root_menu_ = menu;
        fill(*root_, menu);
        QObject::connect(root_.get(), &QMenu::aboutToHide, root_.get(), [state = state_, menu] {
            // Qt hides the menu before it reports the pick: the dismissal waits for it.
            QTimer::singleShot(0, [state, menu] {
                if (!state->chosen && !state->closed_by_model)
                    win32::ui::deliver_menu_input(menu, 0, MenuInput::cancelled);
            });
        });
        root_->popup(place_of(*root_, where));
    }

    void popup_closed(HMENU menu) override
    {
        if (menu == root_menu_) {
            close_shown();
            return;
        }
        if (auto part = parts_.find(menu); part != parts_.end() && part->second->isVisible())
            part->second->hide();
    }

    void popup_hot_item(HMENU menu, int position) override
    {
        for (auto &[window, bar] : bars_)
            if (bar.menu == menu && bar.widget)
                show_hot_bar_item(*bar.widget, position);
        auto part = parts_.find(menu);
        if (part == parts_.end())
            return;
        auto actions = part->second->actions();
        part->second->setActiveAction(position >= 0 && position < actions.size() ? actions[position] : nullptr);
    }

    QMenuBar *bar_of(HWND window)
    {
        auto found = bars_.find(window);
        return found == bars_.end() ? nullptr : found->second.widget.data();
    }

    std::function<void(HWND, QMenuBar *)> placer_;

private:
    struct Bar {
        HMENU menu = nullptr;
        QPointer<QMenuBar> widget;
    };

    // The bar's items open no Qt menu of their own, so this only lights the item.
    static void show_hot_bar_item(QMenuBar &bar, int position)
    {
        auto actions = bar.actions();
        bar.setActiveAction(position >= 0 && position < actions.size() ? actions[position] : nullptr);
    }

    // The bar's items carry no QMenu: a click goes to the model, whose loop opens the popup.
    void fill_bar(HWND window, Bar &bar)
    {
        bar.widget->clear();
        for (int position = 0, count = GetMenuItemCount(bar.menu); position < count; ++position) {
            ItemCopy item = item_of(bar.menu, position);
            QAction *action = bar.widget->addAction(QString());
            mirror_state(*action, item, nullptr);
            QObject::connect(action, &QAction::triggered, action, [window, position] {
                win32::ui::deliver_menu_bar_click(window, static_cast<UINT>(position));
            });
        }
    }

    void fill(QMenu &menu, HMENU handle)
    {
        forget_parts_inside(menu);
        menu.clear();
        parts_[handle] = &menu;
        auto *radios = new QActionGroup(&menu);
        radios->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (int position = 0, count = GetMenuItemCount(handle); position < count; ++position)
            add_item(menu, handle, position, *radios);
    }

    void add_item(QMenu &menu, HMENU handle, int position, QActionGroup &radios)
    {
        ItemCopy item = item_of(handle, position);
        if (item.info.fType & MFT_SEPARATOR) {
            menu.addSeparator();
            return;
        }
        QAction *action = nullptr;
        if (item.info.hSubMenu) {
            QMenu *inner = menu.addMenu(QString());
            fill(*inner, item.info.hSubMenu);
            action = inner->menuAction();
        } else {
            action = menu.addAction(QString());
            QObject::connect(action, &QAction::triggered, action, [state = state_, handle, position] {
                state->chosen = true;
                win32::ui::deliver_menu_input(handle, static_cast<UINT>(position), MenuInput::chosen);
            });
        }
        mirror_state(*action, item, &radios);
        if (item.info.fState & MFS_DEFAULT)
            menu.setDefaultAction(action);
        QObject::connect(action, &QAction::hovered, action, [handle, position] {
            win32::ui::deliver_menu_input(handle, static_cast<UINT>(position), MenuInput::hot);
        });
    }

    void forget_parts_inside(QMenu &menu)
    {
        for (QAction *action : menu.actions())
            if (QMenu *inner = action->menu())
                for (auto part = parts_.begin(); part != parts_.end();)
                    part = part->second == inner ? parts_.erase(part) : std::next(part);
    }

    // Below its bar item, beside the item it drops from, or where TrackPopupMenu said, aligned
    // as its TPM_* flags ask.
    QPoint place_of(QMenu &menu, const win32::ui::PopupPlace &where)
    {
        if (QMenuBar *bar = where.bar_window ? bar_of(where.bar_window) : nullptr) {
            auto actions = bar->actions();
            if (where.parent_position < static_cast<UINT>(actions.size()))
                return bar->mapToGlobal(bar->actionGeometry(actions[where.parent_position]).bottomLeft());
        }
        QPoint at(where.at.x, where.at.y);
        QSize size = menu.sizeHint();
        if (where.align & TPM_RIGHTALIGN)
            at.rx() -= size.width();
        else if (where.align & TPM_CENTERALIGN)
            at.rx() -= size.width() / 2;
        if (where.align & TPM_BOTTOMALIGN)
            at.ry() -= size.height();
        else if (where.align & TPM_VCENTERALIGN)
            at.ry() -= size.height() / 2;
        return at;
    }

    // The QMenu may be inside its own signal: it goes once Qt is back in its loop.
    void close_shown()
    {
        if (!root_)
            return;
        state_->closed_by_model = true;
        root_->hide();
        root_.release()->deleteLater();
        root_menu_ = nullptr;
        parts_.clear();
    }

    std::unordered_map<HWND, Bar> bars_;
    std::unique_ptr<QMenu> root_;
    HMENU root_menu_ = nullptr;
    std::shared_ptr<PopupState> state_ = std::make_shared<PopupState>();
    std::unordered_map<HMENU, QMenu *> parts_; // the shown popup and its submenus
};

QtMenuBacking &qt_menus()
{
    static QtMenuBacking backing;
    return backing;
}

} // namespace

void install_menu_backing()
{
    win32::ui::set_menu_backing(&qt_menus());
}

QMenuBar *menu_bar_of(HWND window)
{
    return qt_menus().bar_of(window);
}

void place_menu_bars_with(std::function<void(HWND, QMenuBar *)> placer)
{
    qt_menus().placer_ = std::move(placer);
}

} // namespace ui::qt
