// What a control shows a person, read through its own messages as a program reads it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ui::driver {

struct ControlState {
    HWND window = nullptr;
    int id = 0;
    std::string class_name;
    std::string text;
    bool enabled = false;
    bool visible = false; // by its own style and its parents'
    bool focused = false;
    std::optional<int> check;      // a button that can be checked: BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    std::vector<std::string> items; // a list box's or combo box's
    std::optional<int> selection;   // the selected item of a list or combo box, none when none is
    RECT screen{};                  // where it lies on the screen
};

// From any thread: the control's window thread answers what is sent to it.
ControlState read_control(HWND control);
// One line: id, class, text in quotes, what else the control shows, and last where it lies on
// the screen ("at LEFT,TOP WIDTHxHEIGHT"), for a script that clicks it with a real pointer.
std::string describe(const ControlState &state);

} // namespace ui::driver
