// A menu item picked by its path of texts, through the input the menu backing hands in.
#include "ui/driver/Driver.h"
#include "ui/driver/MenuTexts.h"

#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBacking.h"

#include <optional>
#include <string>

namespace ui::driver {
namespace {

std::vector<std::string_view> path_parts(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

} // namespace

bool Driver::pick_menu(HWND window, std::string_view path) const
{
    std::vector<std::string_view> parts = path_parts(path);
    HMENU menu = GetMenu(window);
    auto position = menu ? item_position(menu, parts.front()) : std::nullopt;
    if (!position || !win32::ui::deliver_menu_bar_click(window, *position) || !settle(window))
        return false;
    for (std::size_t level = 1; level < parts.size(); ++level) {
        menu = GetSubMenu(menu, static_cast<int>(*position));
        position = menu ? item_position(menu, parts[level]) : std::nullopt;
        if (!position) {
            dismiss_menu(window);
            return false;
        }
        // The menu's input goes to the queue of the thread that shows the menu.
        DWORD thread = GetWindowThreadProcessId(window, nullptr);
        bool handed = win32::ui::on_window_thread(window, [&] {
            return static_cast<LRESULT>(win32::ui::deliver_menu_input(menu, *position, win32::ui::MenuInput::chosen));
        }) != 0;
        if (!handed || !settle_on(thread, window))
            return false;
    }
    return true;
}

// A path that names no item closes the menu, as a person's click away from it would.
void Driver::dismiss_menu(HWND window) const
{
    HMENU bar = GetMenu(window);
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    win32::ui::on_window_thread(window, [&] {
        return static_cast<LRESULT>(win32::ui::deliver_menu_input(bar, 0, win32::ui::MenuInput::cancelled));
    });
    settle_on(thread, window);
}

} // namespace ui::driver
