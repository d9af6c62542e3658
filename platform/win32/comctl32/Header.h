// SysHeader32's state: its items by index, the order they stand in from left to right, and
// what the mouse is doing to them. Shared by the files of the control.
#pragma once

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

namespace comctl {

// A header is as tall as a row of the dialog font with its edges.
constexpr int header_height = 20;
// How near a divider the mouse may be to take hold of it.
constexpr int divider_reach = 4;

struct HeaderItem {
    std::string text;
    int width = 0;
    int format = HDF_LEFT | HDF_STRING;
    LPARAM data = 0;
    int image = I_IMAGENONE;
    HBITMAP bitmap = nullptr;
};

enum class HeaderGrip { none, pressed, tracking, dragging };

struct HeaderState {
    std::vector<HeaderItem> items;
    std::vector<int> order; // the index of the item at each place, left to right
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    HeaderGrip grip = HeaderGrip::none;
    int held = -1;     // the item pressed, tracked or dragged
    int press_x = 0;   // where the press was
    int held_width = 0; // the tracked item's width when the press came
    bool redraw = true;

    bool holds(INT_PTR index) const { return index >= 0 && static_cast<std::size_t>(index) < items.size(); }
    // The item's place from the left.
    int place_of(int index) const;
    RECT rect_of(int index) const;
};

struct HeaderHit {
    UINT flags = HHT_NOWHERE;
    int item = -1;
};
HeaderHit hit_test(const HeaderState &state, POINT point, const RECT &client);

// Sends a header notification to the parent; the parent's answer (nonzero refuses what may be
// refused).
LRESULT notify_header(HWND header, UINT code, int item, const HDITEMA *changed);
void header_changed(HWND header, const HeaderState &state);
// The width change a person or a program makes, which the parent may refuse.
bool change_width(HWND header, HeaderState &state, int index, int width);
void move_to_place(HeaderState &state, int index, int place);

LRESULT header_mouse(HWND header, HeaderState &state, UINT message, LPARAM point);
LRESULT paint_header(HWND header, HeaderState &state, HDC given);

} // namespace comctl
