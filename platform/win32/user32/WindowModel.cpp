/*
 * Keeps the process's table of windows and window classes and answers the tree and geometry
 * questions that the window calls share. The serial part of a handle keys the table, and the
 * desktop made in the constructor is the root, known by its null parent. Client areas are not
 * stored: they are worked out from a window's rectangle, styles and menu at each question. Nothing
 * here takes the model's lock, so a caller that touches windows or classes holds it from the
 * lookup until it is done with the record.
 */
#include "win32/user32/WindowModel.h"

#include "win32/user32/StationDelivery.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/SystemMetrics.h"
#include "win32/user32/controls/SystemClasses.h"

#include <algorithm>
#include <cctype>

namespace win32::ui {
namespace {

bool same_class_name(const std::string &a, const std::string &b)
{
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// The frame a style draws around the client area, on each side and above it.
struct Frame {
    LONG side = 0;
    LONG top = 0;
};

// The side frames exclude one another, tested from WS_THICKFRAME down, while a client edge adds to
// whichever was chosen. WS_CAPTION includes WS_DLGFRAME, so a captioned window without
// WS_THICKFRAME gets the SM_CXDLGFRAME side and not the SM_CXBORDER one. The top starts as a copy
// of the finished side.
Frame frame_of(DWORD style, DWORD ex_style)
{
    Frame frame;
    if (style & WS_THICKFRAME)
        frame.side = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
        frame.side = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame.side = GetSystemMetrics(SM_CXBORDER);
    if (ex_style & WS_EX_CLIENTEDGE)
        frame.side += GetSystemMetrics(SM_CXEDGE);
    frame.top = frame.side;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a mere non-zero test
    // would give a caption to a window that only has a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        frame.top += GetSystemMetrics(SM_CYCAPTION);
    return frame;
}

// A top-level window's menu bar lies between its caption and its client area, one row high.
Frame frame_of(const Window &window)
{
    Frame frame = frame_of(window.style, window.ex_style);
    if (window.menu && !(window.style & WS_CHILD))
        frame.top += GetSystemMetrics(SM_CYMENU);
    return frame;
}

// The station can hand this process its messages from the start, before any window is made.
[[maybe_unused]] const bool delivery_installed = (install_window_delivery(), true);

} // namespace

WindowModel &WindowModel::instance()
{
    static WindowModel model;
    return model;
}

WindowModel::WindowModel()
{
    auto desktop = std::make_shared<Window>();
    // The desktop is the first to draw a serial, so it gets 1, and windows added later count on
    // from there.
    desktop->handle = make_window_handle(process_id_, next_serial_++);
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->rect = {0, 0, screen_width, screen_height};
    desktop->life = Life::alive;
    windows_[serial_of_window(desktop->handle)] = desktop;
    desktop_ = desktop;
    // The model is passed in because calling instance() from here would enter the static's
    // initialization again before it has finished.
    register_system_classes(*this);
}

std::shared_ptr<Window> WindowModel::find(HWND handle) const
{
    // The process is compared first because serials are counted per process: a foreign handle
    // could carry the same serial as a window in this table.
    if (handle == nullptr || process_of_window(handle) != process_id_)
        return nullptr;
    auto found = windows_.find(serial_of_window(handle));
    // Windows still being created or destroyed are found; only a gone one is hidden, even while
    // its entry remains.
    if (found == windows_.end() || found->second->life == Life::gone)
        return nullptr;
    return found->second;
}

// The record gets its handle here, but it is not linked into its parent's children; restack does
// that.
std::shared_ptr<Window> WindowModel::add(std::shared_ptr<Window> window)
{
    window->handle = make_window_handle(process_id_, next_serial_++);
    windows_[serial_of_window(window->handle)] = window;
    return window;
}

// Drops only the table's reference, so a caller holding the shared pointer keeps the record. The
// parent's list of children is left as it was.
void WindowModel::remove(HWND handle)
{
    windows_.erase(serial_of_window(handle));
}

std::vector<std::shared_ptr<Window>> WindowModel::windows_of_thread(DWORD thread_id) const
{
    std::vector<std::shared_ptr<Window>> found;
    // The map is unordered, so callers can't rely on creation order or z-order in the result.
    for (const auto &[serial, window] : windows_)
        if (window->thread_id == thread_id && window->life != Life::gone)
            found.push_back(window);
    return found;
}

std::shared_ptr<WindowClass> WindowModel::find_class(const std::string &name) const
{
    for (const auto &window_class : classes_)
        if (same_class_name(window_class->name, name))
            return window_class;
    return nullptr;
}

DWORD WindowModel::register_class(std::shared_ptr<WindowClass> window_class)
{
    // A duplicate, compared without regard to case, is refused before an atom is drawn or the
    // record is changed.
    if (find_class(window_class->name))
        return ERROR_CLASS_ALREADY_EXISTS;
    window_class->atom = next_atom_++;
    classes_.push_back(std::move(window_class));
    return ERROR_SUCCESS;
}

DWORD WindowModel::unregister_class(const std::string &name)
{
    auto found = std::ranges::find_if(classes_, [&](const auto &c) { return same_class_name(c->name, name); });
    if (found == classes_.end())
        return ERROR_CLASS_DOES_NOT_EXIST;
    if ((*found)->windows > 0)
        return ERROR_CLASS_HAS_WINDOWS;
    classes_.erase(found);
    return ERROR_SUCCESS;
}

std::shared_ptr<Window> window_or_fail(HWND handle)
{
    auto window = WindowModel::instance().find(handle);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

bool is_foreign(HWND handle)
{
    return handle != nullptr && process_of_window(handle) != WindowModel::instance().process_id();
}

// Adds up frames and offsets through the parents. A frameless child at (10, 20) in a top-level
// window at (100, 100) with side 4 and top 23 gets (104, 123) from its parent and ends at (114,
// 143).
POINT client_origin_on_screen(const Window &window)
{
    Frame frame = frame_of(window);
    POINT origin{window.rect.left + frame.side, window.rect.top + frame.top};
    // A parent that has no parent itself is the desktop; the rectangle of a window directly under
    // it is already in screen coordinates.
    if (auto parent = WindowModel::instance().find(window.parent); parent && parent->parent != nullptr) {
        POINT above = client_origin_on_screen(*parent);
        origin.x += above.x;
        origin.y += above.y;
    }
    return origin;
}

RECT screen_rect_of(const Window &window)
{
    RECT rect = window.rect;
    auto parent = WindowModel::instance().find(window.parent);
    if (!parent || !parent->parent)
        return rect;
    POINT origin = client_origin_on_screen(*parent);
    return {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

RECT client_rect_of(const Window &window)
{
    Frame frame = frame_of(window);
    // The bottom border is as thick as a side, so with side 4 and top 23 a 200 by 100 window has a
    // client area of 192 by 73. A window smaller than its frame gets 0, not a negative size.
    LONG width = std::max<LONG>(0, window.rect.right - window.rect.left - 2 * frame.side);
    LONG height = std::max<LONG>(0, window.rect.bottom - window.rect.top - frame.top - frame.side);
    return {0, 0, width, height};
}

bool shown_with_parents(const Window &window)
{
    // The raw pointer stays valid after the temporary shared pointer is gone because the table
    // holds the record and the lock keeps it there. The desktop's own style is not tested.
    for (const Window *at = &window; at && at->parent; at = WindowModel::instance().find(at->parent).get())
        if (!(at->style & WS_VISIBLE))
            return false;
    return true;
}

bool enabled_with_parents(const Window &window)
{
    for (const Window *at = &window; at && at->parent; at = WindowModel::instance().find(at->parent).get())
        if (at->style & WS_DISABLED)
            return false;
    return true;
}

std::vector<HWND> &siblings_of(Window &window)
{
    // The result of find is used unchecked, so the window must have a living parent; the desktop
    // must not be passed.
    return WindowModel::instance().find(window.parent)->children;
}

} // namespace win32::ui

namespace win32::ui {
namespace {

bool is_topmost(HWND handle)
{
    auto window = WindowModel::instance().find(handle);
    return window && (window->ex_style & WS_EX_TOPMOST);
}

} // namespace

// The siblings form two bands, topmost windows first. With T1, T2, A, B and B asked to go below
// T1, B is not topmost, so it stops at the start of its own band: T1, T2, B, A, and T2 is
// returned.
HWND restack(Window &window, HWND insert_after)
{
    std::vector<HWND> &siblings = siblings_of(window);
    // The window must leave the list before the band edges are found, since erasing would
    // invalidate those iterators.
    std::erase(siblings, window.handle);
    bool top_level = window.parent == WindowModel::instance().desktop();
    if (top_level && insert_after == HWND_TOPMOST)
        window.ex_style |= WS_EX_TOPMOST;
    else if (top_level && insert_after == HWND_NOTOPMOST)
        window.ex_style &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    bool topmost = window.ex_style & WS_EX_TOPMOST;
    auto topmost_end = std::ranges::find_if(siblings, [](HWND h) { return !is_topmost(h); });
    auto band_begin = topmost ? siblings.begin() : topmost_end;
    auto band_end = topmost ? topmost_end : siblings.end();
    auto place = band_begin;
    if (insert_after == HWND_BOTTOM) {
        place = band_end;
    } else if (insert_after != HWND_TOP && insert_after != HWND_TOPMOST && insert_after != HWND_NOTOPMOST) {
        // Below a window of the other band: the nearest edge of its own.
        auto after = std::ranges::find(siblings, insert_after);
        // A handle that is not among the siblings matches neither case and leaves the window at
        // the top of its band.
        if (after >= band_begin && after < band_end)
            place = after + 1;
        else if (after != siblings.end() && after >= band_end)
            place = band_end;
    }
    auto placed = siblings.insert(place, window.handle);
    return placed == siblings.begin() ? nullptr : *(placed - 1);
}

HWND parent_of_child(const Window &window)
{
    return (window.style & WS_CHILD) ? window.parent : nullptr;
}

} // namespace win32::ui

using namespace win32::ui;

// The model draws no menu bar, so bMenu adds nothing.
// With bMenu the menu bar's row lies above the client area too, as it does for a window that
// has one.
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Frame frame = frame_of(dwStyle, dwExStyle);
    // This frame_of sees only styles and knows no window, so the menu row has to be added here.
    if (bMenu)
        frame.top += GetSystemMetrics(SM_CYMENU);
    *lpRect = {lpRect->left - frame.side, lpRect->top - frame.top, lpRect->right + frame.side,
               lpRect->bottom + frame.side};
    return TRUE;
}
