// The menu loop of a thread: popups opened, items made hot and chosen, the owner told of each
// step (WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_UNINITMENUPOPUP, the loop's entry and
// exit) as Windows tells it.
#include "win32/user32/MenuLoop.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBacking.h"
#include "win32/user32/Menus.h"

#include <cctype>
#include <functional>
#include <vector>

namespace win32::ui {
namespace {

// High word of the last WM_MENUSELECT; together with a null menu it tells the owner that the menu
// has closed.
constexpr WORD menu_closed = 0xFFFF;
constexpr int no_item = -1;

// One level of the chain of open popups. A popup opens with nothing hot.
struct OpenPopup {
    HMENU menu = nullptr;
    int hot = no_item;
};

// What the loop needs of an item, read under the menu lock.
struct ItemView {
    UINT id = 0;
    UINT flags = 0; // as GetMenuState gives them, MF_POPUP for a popup
    HMENU submenu = nullptr;
    std::string text;

    // A disabled item still counts as selectable: the arrow keys stop on it and the owner hears
    // WM_MENUSELECT for it, but choose refuses it.
    bool selectable() const { return !(flags & MF_SEPARATOR); }
    bool enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)); }
};

// Copies the item out so that callers can send messages and call the backing once the lock is
// gone. A handler may change the menu in between, so callers must expect none: it stands for a
// dead handle, no_item or a position past the end.
std::optional<ItemView> item_view(HMENU handle, int position)
{
    auto guard = lock_menus();
    Menu *menu = MenuTable::instance().find(handle);
    if (menu == nullptr || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return std::nullopt;
    const MenuItem &item = menu->items[static_cast<std::size_t>(position)];
    return ItemView{item.id, state_flags_of(item), item.submenu, item.text};
}

int item_count(HMENU handle)
{
    auto guard = lock_menus();
    Menu *menu = MenuTable::instance().find(handle);
    return menu ? static_cast<int>(menu->items.size()) : 0;
}

class MenuLoop;
// At most one loop runs per thread. This points at a MenuLoop on the stack of track_popup or
// track_menu_bar, so run clears it before it returns.
thread_local MenuLoop *running_loop = nullptr;

class MenuLoop {
public:
    HMENU innermost_popup() const { return open_.empty() ? nullptr : open_.back().menu; }

    // A null `bar` marks a popup tracked on its own; Escape, Alt, F10 and the side arrows act
    // differently then.
    MenuLoop(HWND owner, UINT flags, HWND bar_window, HMENU bar)
        : owner_(owner), flags_(flags), bar_window_(bar_window), bar_(bar)
    {
    }

    // The chosen command, if any. `start` takes the first step (a popup opened, a bar item made
    // hot) once the owner has heard that the loop begins.
    std::optional<UINT> run(HMENU initialized, const std::function<void(MenuLoop &)> &start)
    {
        // Set before the first notification, so an owner that calls track_popup while handling one
        // is refused, and its end_menu_loop reaches this loop. If it cancels before the first
        // message is fetched, the loop below never starts.
        running_loop = this;
        notify(WM_ENTERMENULOOP, bar_ == nullptr, 0);
        notify(WM_INITMENU, reinterpret_cast<WPARAM>(initialized), 0);
        start(*this);
        MSG message;
        while (!ended_) {
            if (!GetMessageA(&message, nullptr, 0, 0)) {
                // The loop has taken WM_QUIT off the queue. Posting it again with its exit code
                // lets the thread's outer message loop end too; nothing is chosen.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            take(message);
        }
        notify(WM_MENUSELECT, MAKEWPARAM(0, menu_closed), 0);
        close_popups_from(0);
        if (bar_)
            menu_backing().popup_hot_item(bar_, -1);
        notify(WM_EXITMENULOOP, bar_ == nullptr, 0);
        // Cleared only after WM_EXITMENULOOP, so the owner cannot start another menu from that
        // handler.
        running_loop = nullptr;
        return chosen_;
    }

    // The keyboard's way into a menu bar: its first item hot, no popup open.
    void highlight_bar_item(int position)
    {
        bar_hot_ = position;
        menu_backing().popup_hot_item(bar_, position);
        select(bar_, position);
    }

    void open_first_popup(HMENU menu, POINT at) { open_popup(menu, PopupPlace{at, flags_, nullptr, nullptr, 0}); }

    // A bar item with a popup opens it; one with a command of its own is chosen at once.
    void open_bar_popup(int position)
    {
        // The old popups close before bar_hot_ moves. The item is read after the owner has handled
        // WM_MENUSELECT, so a change made there counts. A disabled item stays hot with no popup.
        close_popups_from(0);
        highlight_bar_item(position);
        auto item = item_view(bar_, position);
        if (!item || !item->enabled())
            return;
        if (item->submenu) {
            open_popup(item->submenu, PopupPlace{{}, 0, bar_window_, bar_, static_cast<UINT>(position)});
            return;
        }
        if (item->selectable()) {
            chosen_ = item->id;
            ended_ = true;
        }
    }

    // Only sets the flag: run tests it between messages and then closes the popups and tells the
    // owner.
    void cancel() { ended_ = true; }

private:
    void notify(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // TPM_NONOTIFY silences every message of the loop. track_menu_bar passes no flags, so a
        // window hears about its own bar.
        if (!(flags_ & TPM_NONOTIFY))
            send(owner_, message, wParam, lParam);
    }

    void open_popup(HMENU menu, const PopupPlace &where)
    {
        // Sent before the popup is shown, so the owner can still fill it or gray its items. The
        // low word is the item's position in the parent, 0 for a first popup; FALSE says it is not
        // the window menu.
        notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(where.parent_position, FALSE));
        open_.push_back({menu, no_item});
        menu_backing().popup_opened(menu, owner_, where);
    }

    void close_popups_from(std::size_t level)
    {
        // Innermost first. Each popup leaves open_ before the calls, so tracked_popup no longer
        // names it while the owner handles WM_UNINITMENUPOPUP. With three open, level 1 closes the
        // third, then the second.
        while (open_.size() > level) {
            HMENU menu = open_.back().menu;
            open_.pop_back();
            menu_backing().popup_closed(menu);
            notify(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        }
    }

    // WM_MENUSELECT names a command by its id and a popup by its position.
    void select(HMENU menu, int position, UINT how = 0)
    {
        auto item = item_view(menu, position);
        if (!item)
            return;
        // Only the low 16 bits of an id fit: 0x12345 is reported as 0x2345.
        WORD named = item->submenu ? static_cast<WORD>(position) : static_cast<WORD>(item->id);
        notify(WM_MENUSELECT, MAKEWPARAM(named, item->flags | MF_HILITE | how), reinterpret_cast<LPARAM>(menu));
    }

    std::optional<std::size_t> level_of(HMENU menu) const
    {
        // Input still queued for a popup that has closed finds no level here, and take_input drops
        // it.
        for (std::size_t level = 0; level < open_.size(); ++level)
            if (open_[level].menu == menu)
                return level;
        return std::nullopt;
    }

    // A hot popup item opens its popup beside it; whatever was open below the level closes.
    void make_hot(std::size_t level, int position, UINT how)
    {
        close_popups_from(level + 1);
        // This refers into open_, which grows in open_popup, so it must not be used after that
        // call.
        OpenPopup &popup = open_[level];
        if (popup.hot == position)
            return;
        popup.hot = position;
        HMENU menu = popup.menu;
        // Mouse input comes from the backing itself; only a change made by the keyboard has to be
        // passed on to it.
        if (how == 0)
            menu_backing().popup_hot_item(menu, position);
        select(menu, position, how);
        auto item = item_view(menu, position);
        if (item && item->submenu && item->enabled())
            open_popup(item->submenu, PopupPlace{{}, 0, nullptr, menu, static_cast<UINT>(position)});
    }

    // A disabled item or a separator keeps the menu open, as Windows does.
    void choose(std::size_t level, int position, UINT how)
    {
        auto item = item_view(open_[level].menu, position);
        if (!item || !item->selectable() || !item->enabled())
            return;
        if (item->submenu) {
            make_hot(level, position, how);
            return;
        }
        chosen_ = item->id;
        ended_ = true;
    }

    void take(const MSG &message)
    {
        switch (message.message) {
        case menu_input_message:
            take_input(message);
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Makes the WM_CHAR or WM_SYSCHAR that take_mnemonic gets on a later turn of the loop.
            TranslateMessage(&message);
            take_key(message.wParam);
            return;
        case WM_CHAR:
        case WM_SYSCHAR:
            take_mnemonic(static_cast<char>(message.wParam));
            return;
        case WM_KEYUP:
        // Key releases end here as presses do and are not dispatched to the focused window.
        case WM_SYSKEYUP:
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // The menu's own clicks come as menu input: any click the model hears is outside it.
            ended_ = true;
            return;
        default:
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    void take_input(const MSG &message)
    {
        auto menu = reinterpret_cast<HMENU>(message.wParam);
        // The cast to SHORT keeps the sign: a low word of 0xFFFF becomes -1, which is no_item,
        // instead of position 65535.
        int position = static_cast<SHORT>(LOWORD(message.lParam));
        auto what = static_cast<MenuInput>(HIWORD(message.lParam));
        if (what == MenuInput::cancelled) {
            ended_ = true;
            return;
        }
        if (what == MenuInput::bar_clicked) {
            take_bar_click(message.hwnd, position);
            return;
        }
        auto level = level_of(menu);
        if (!level || position == no_item)
            return;
        if (what == MenuInput::hot)
            make_hot(*level, position, MF_MOUSESELECT);
        else
            choose(*level, position, MF_MOUSESELECT);
    }

    // A click on the open bar item closes the menu; one on another bar item opens that one.
    void take_bar_click(HWND window, int position)
    {
        // A popup tracked on its own has no bar, so a bar click ends it, as does a click on
        // another window's bar. The same item clicked with its popup closed opens it again.
        if (bar_ == nullptr || window != bar_window_ || (position == bar_hot_ && !open_.empty())) {
            ended_ = true;
            return;
        }
        open_bar_popup(position);
    }

    void take_key(WPARAM key)
    {
        switch (key) {
        case VK_ESCAPE:
            // Escape goes back one level. In a bar with one popup open it closes the popup and
            // leaves the bar item hot; the next Escape ends the loop. A lone popup without a bar
            // ends at once.
            if (open_.size() > 1 || (bar_ && open_.size() == 1))
                close_popups_from(open_.size() - 1);
            else
                ended_ = true;
            return;
        case VK_MENU:
        case VK_F10:
            // Alt and F10 leave a menu bar; a popup tracked on its own stays open.
            ended_ = bar_ != nullptr;
            return;
        case VK_UP:
        case VK_DOWN:
            if (open_.empty() && bar_)
                open_bar_popup(bar_hot_);
            else
                move_hot(key == VK_DOWN ? 1 : -1);
            return;
        case VK_RIGHT:
            step_right();
            return;
        case VK_LEFT:
            step_left();
            return;
        case VK_RETURN:
            // With no popup open Enter acts on the hot bar item; in a popup with nothing hot it
            // does nothing.
            if (open_.empty() && bar_)
                open_bar_popup(bar_hot_);
            else if (!open_.empty() && open_.back().hot != no_item)
                choose(open_.size() - 1, open_.back().hot, 0);
            return;
        default:
            return;
        }
    }

    void move_hot(int step)
    {
        if (open_.empty())
            return;
        std::size_t level = open_.size() - 1;
        int count = item_count(open_[level].menu);
        int at = open_[level].hot;
        // At most one full round, so a menu of nothing but separators leaves the hot item as it
        // was.
        for (int tried = 0; tried < count; ++tried) {
            // Adding count keeps the remainder from going negative: with 3 items, Up from 0 gives
            // (0 - 1 + 3) % 3 = 2. With nothing hot, Down starts at the first item and Up at the
            // last.
            at = at == no_item ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
            auto item = item_view(open_[level].menu, at);
            if (item && item->selectable()) {
                select_by_keyboard(level, at);
                return;
            }
        }
    }

    // The keyboard makes an item hot without opening its popup; Right or Enter opens it.
    void select_by_keyboard(std::size_t level, int position)
    {
        close_popups_from(level + 1);
        open_[level].hot = position;
        menu_backing().popup_hot_item(open_[level].menu, position);
        select(open_[level].menu, position);
    }

    void step_right()
    {
        // Right first tries to go deeper from the hot item of the innermost popup. Only when there
        // is no enabled submenu does it move along the bar; without a bar nothing happens.
        if (!open_.empty() && open_.back().hot != no_item) {
            auto item = item_view(open_.back().menu, open_.back().hot);
            if (item && item->submenu && item->enabled()) {
                std::size_t level = open_.size() - 1;
                open_popup(item->submenu,
                           PopupPlace{{}, 0, nullptr, open_[level].menu, static_cast<UINT>(open_[level].hot)});
                return;
            }
        }
        if (bar_)
            step_bar(1);
    }

    void step_left()
    {
        // A nested popup closes and its parent keeps its hot item. From the first level Left moves
        // along the bar, if there is one.
        if (open_.size() > 1) {
            close_popups_from(open_.size() - 1);
            return;
        }
        if (bar_)
            step_bar(-1);
    }

    void step_bar(int step)
    {
        int count = item_count(bar_);
        if (count == 0)
            return;
        // Wraps at both ends: in a bar of 4, a step of 1 from 3 gives 0 and a step of -1 from 0
        // gives 3.
        int next = (bar_hot_ + step + count) % count;
        if (open_.empty())
            highlight_bar_item(next);
        else
            open_bar_popup(next);
    }

    // The one item with the letter is chosen; among several the next one after the hot item
    // becomes hot. In the bar with no popup open the letter opens that bar item.
    void take_mnemonic(char typed)
    {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
        HMENU menu = open_.empty() ? bar_ : open_.back().menu;
        // mnemonic_of returns 0 for text without a mnemonic, so a typed 0 would match all such
        // items.
        if (menu == nullptr || letter == 0)
            return;
        int hot = open_.empty() ? bar_hot_ : open_.back().hot;
        std::vector<int> matches;
        for (int at = 0, count = item_count(menu); at < count; ++at)
            if (auto item = item_view(menu, at); item && item->selectable() && mnemonic_of(item->text) == letter)
                matches.push_back(at);
        if (matches.empty())
            return;
        if (open_.empty()) {
            open_bar_popup(matches.front());
            return;
        }
        std::size_t level = open_.size() - 1;
        if (matches.size() == 1) {
            choose(level, matches.front(), 0);
            return;
        }
        // Matches are in ascending order. With matches 1 and 4, a hot item of 1 moves to 4; from 4
        // none is greater, so the fallback below wraps to 1.
        for (int at : matches)
            if (at > hot) {
                select_by_keyboard(level, at);
                return;
            }
        select_by_keyboard(level, matches.front());
    }

    HWND owner_;
    UINT flags_;
    HWND bar_window_;
    HMENU bar_;
    // Outlives the popups: after Escape closes one, the arrows and Enter go on from this bar item.
    int bar_hot_ = no_item;
    // Outermost first; the last one takes the keyboard.
    std::vector<OpenPopup> open_;
    bool ended_ = false;
    // Stays empty when the menu is dismissed, which keeps that apart from a chosen id of 0.
    std::optional<UINT> chosen_;
};

} // namespace

std::optional<UINT> track_popup(HMENU menu, UINT flags, POINT at, HWND owner)
{
    if (running_loop != nullptr) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return std::nullopt;
    }
    MenuLoop loop(owner, flags, nullptr, nullptr);
    auto chosen = loop.run(menu, [&](MenuLoop &running) { running.open_first_popup(menu, at); });
    // Dismissal becomes 0; none is left to mean that no loop was run.
    return chosen.value_or(0);
}

void track_menu_bar(HWND window, std::optional<UINT> position)
{
    HMENU bar = GetMenu(window);
    // GetMenuItemCount gives -1 on failure, so this covers a bad handle as well as an empty bar.
    if (bar == nullptr || running_loop != nullptr || GetMenuItemCount(bar) <= 0)
        return;
    MenuLoop loop(window, 0, window, bar);
    auto chosen = loop.run(bar, [&](MenuLoop &running) {
        if (position)
            running.open_bar_popup(static_cast<int>(*position));
        else
            running.highlight_bar_item(0);
    });
    // Posted after run has returned, so the window handles the command with the loop over and its
    // popups closed.
    if (chosen)
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(*chosen, 0), 0);
}

HMENU tracked_popup()
{
    return running_loop ? running_loop->innermost_popup() : nullptr;
}

bool end_menu_loop()
{
    if (running_loop == nullptr)
        return false;
    running_loop->cancel();
    return true;
}

} // namespace win32::ui
