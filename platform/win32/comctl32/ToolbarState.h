// What a toolbar keeps: its buttons in order, their sizes, the bitmaps and image lists their
// pictures come from. Positions are not kept: each is worked out from the buttons before it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

namespace win32::ui {

// Pictures added by TB_ADDBITMAP: one strip of images side by side, numbered from `first`.
struct ImageStrip {
    HBITMAP bitmap = nullptr;
    int first = 0;
    int count = 0;
    bool owned = false; // loaded from a module by the toolbar itself
};

struct ToolbarImages {
    std::vector<ImageStrip> strips;
    SIZE image_size{16, 15};
    HIMAGELIST normal = nullptr;
    HIMAGELIST hot = nullptr;
    HIMAGELIST disabled = nullptr;
};

struct ToolbarState {
    std::vector<TBBUTTON> buttons;
    SIZE button_size{24, 22};
    ToolbarImages images;
    DWORD extended_style = 0;
    UINT button_struct_size = sizeof(TBBUTTON);
    HWND notify_window = nullptr; // TB_SETPARENT's; the parent when null
    std::optional<std::size_t> pressed; // the button the mouse went down on
    // The texts TB_SETBUTTONINFO gave; a button's iString points at its own.
    std::list<std::string> texts;
};

// Room above and below the row of buttons.
constexpr int toolbar_margin = 2;
constexpr int default_separator_width = 8;
constexpr int dropdown_arrow_width = 14;

bool is_separator(const TBBUTTON &button);
bool has_split_arrow(const ToolbarState &state, const TBBUTTON &button);
// Where a button lies in the toolbar's client area; nothing for a hidden one.
std::optional<RECT> button_rect(const ToolbarState &state, std::size_t index);
// The button under a client point, separators included.
std::optional<std::size_t> button_at(const ToolbarState &state, POINT point);
std::optional<std::size_t> index_of_command(const ToolbarState &state, int command);
// The height a toolbar with one row of these buttons needs.
int toolbar_height(const ToolbarState &state);

// Draws image `image` of the toolbar's pictures with its top-left corner at `at`; greyed when
// the button is disabled.
void draw_button_image(HDC dc, const ToolbarImages &images, int image, POINT at, bool enabled);
void free_images(ToolbarImages &images);

void paint_toolbar(HWND toolbar, ToolbarState &state, HDC dc);

// TB_GETBUTTONINFO: the button's index, -1 for none. TB_SETBUTTONINFO: TRUE when changed.
LRESULT get_button_info(const ToolbarState &state, WPARAM which, LPARAM info);
LRESULT set_button_info(HWND toolbar, ToolbarState &state, WPARAM which, LPARAM info);

} // namespace win32::ui
