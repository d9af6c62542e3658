// A menu backing that writes down what the menu loop showed and acts as a person would when a
// popup opens: the test says what to do then.
#pragma once

#include "win32/user32/MenuBacking.h"

#include <functional>
#include <string>
#include <vector>

namespace user32_test {

class TestMenuBacking final : public win32::ui::MenuBacking {
public:
    struct Told {
        std::string what;
        HMENU menu;
        int position;
    };
    using OnOpen = std::function<void(HMENU, const win32::ui::PopupPlace &)>;

    TestMenuBacking() { win32::ui::set_menu_backing(this); }
    ~TestMenuBacking() override { win32::ui::set_menu_backing(nullptr); }

    void menu_changed(HMENU menu) override { told.push_back({"changed", menu, -1}); }
    void menu_bar_set(HWND, HMENU menu) override { told.push_back({"bar set", menu, -1}); }
    void popup_opened(HMENU menu, HWND, const win32::ui::PopupPlace &where) override
    {
        told.push_back({"opened", menu, -1});
        places.push_back(where);
        if (on_open)
            on_open(menu, where);
    }
    void popup_closed(HMENU menu) override { told.push_back({"closed", menu, -1}); }
    void popup_hot_item(HMENU menu, int position) override { told.push_back({"hot", menu, position}); }

    std::vector<HMENU> opened() const
    {
        std::vector<HMENU> menus;
        for (const Told &step : told)
            if (step.what == "opened")
                menus.push_back(step.menu);
        return menus;
    }

    OnOpen on_open;
    std::vector<Told> told;
    std::vector<win32::ui::PopupPlace> places;
};

// The commands posted to the window and still waiting, taken.
inline std::vector<WPARAM> posted_commands(HWND window)
{
    std::vector<WPARAM> commands;
    MSG message;
    while (PeekMessageA(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        commands.push_back(message.wParam);
    return commands;
}

// What a person does, as the backing reports it.
inline void pick(HMENU menu, UINT position)
{
    win32::ui::deliver_menu_input(menu, position, win32::ui::MenuInput::chosen);
}

inline void hover(HMENU menu, UINT position)
{
    win32::ui::deliver_menu_input(menu, position, win32::ui::MenuInput::hot);
}

inline void dismiss(HMENU menu)
{
    win32::ui::deliver_menu_input(menu, 0, win32::ui::MenuInput::cancelled);
}

} // namespace user32_test
