// CreateWindowExA and DestroyWindow: a window's life from WM_NCCREATE to WM_NCDESTROY.
#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBacking.h"
#include "win32/user32/StationReports.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>
#include <utility>

using namespace win32::ui;

namespace {

constexpr int default_left = 32;
constexpr int default_top = 32;

struct Placement {
    int x, y, width, height;
};

// CW_USEDEFAULT places a top-level window near the corner with three quarters of the screen;
// a child gets nothing for it.
Placement placement_of(bool child, int x, int y, int width, int height)
{
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : default_left;
        y = child ? 0 : default_top;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = child ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
    return {x, y, std::max(0, width), std::max(0, height)};
}

// Under the lock: the new window's record, linked among its siblings: a top-level window on top
// of them, a child below them, so a dialog's controls lie in the order they were made (the
// order its keyboard walks). Its text is set by WM_NCCREATE, as the default procedure does.
std::shared_ptr<Window> make_window(std::shared_ptr<WindowClass> window_class, DWORD ex_style, DWORD style,
                                    const Placement &at, HWND parent, HWND owner, HMENU menu, HINSTANCE instance)
{
    auto window = std::make_shared<Window>();
    window->thread_id = GetCurrentThreadId();
    window->procedure = window_class->procedure;
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->ex_style = ex_style;
    window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->menu = (style & WS_CHILD) ? nullptr : menu;
    window->instance = instance;
    window->parent = parent;
    window->owner = owner;
    window->rect = {at.x, at.y, at.x + at.width, at.y + at.height};
    window->restored = window->rect;
    window->extra.assign(static_cast<std::size_t>(window_class->window_extra), 0);
    ++window_class->windows;
    window->window_class = std::move(window_class);
    WindowModel::instance().add(window);
    restack(*window, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
    return window;
}

// Under no lock: a top-level window made with no menu of its own takes its class's, loaded from
// the module it is made for, before it hears WM_NCCREATE (its frame counts the bar's row).
void take_class_menu(HWND handle, LPCSTR menu_name, HINSTANCE instance)
{
    HMENU menu = menu_name ? LoadMenuA(instance, menu_name) : nullptr;
    if (!menu)
        return;
    auto guard = lock_model();
    if (auto window = WindowModel::instance().find(handle))
        window->menu = menu;
}

BackedWindow backed_view(const Window &window)
{
    return {window.handle, parent_of_child(window), window.owner,    window.window_class->name,
            window.text,   window.style,            window.ex_style, screen_rect_of(window)};
}

// WM_PARENTNOTIFY goes up the chain of parents as long as each child asks for it.
void notify_parents(HWND child, UINT event)
{
    std::vector<std::pair<HWND, WPARAM>> parents;
    {
        auto guard = lock_model();
        auto &model = WindowModel::instance();
        for (auto at = model.find(child); at && (at->style & WS_CHILD) && !(at->ex_style & WS_EX_NOPARENTNOTIFY);
             at = model.find(at->parent))
            parents.emplace_back(at->parent, MAKEWPARAM(event, static_cast<WORD>(model.find(child)->id)));
    }
    for (auto &[parent, wparam] : parents)
        send(parent, WM_PARENTNOTIFY, wparam, reinterpret_cast<LPARAM>(child));
}

// Under the lock: the window and everything below it, parents before their children.
void collect_tree(HWND handle, std::vector<HWND> &tree)
{
    auto window = WindowModel::instance().find(handle);
    if (!window)
        return;
    tree.push_back(handle);
    for (HWND child : window->children)
        collect_tree(child, tree);
}

// The model forgets the window: from here its handle names nothing.
void forget(HWND handle)
{
    bool top_level = false;
    DWORD thread = 0;
    {
        auto guard = lock_model();
        auto &model = WindowModel::instance();
        auto window = model.find(handle);
        if (!window)
            return;
        top_level = window->parent == model.desktop();
        thread = window->thread_id;
        if (auto parent = model.find(window->parent))
            std::erase(parent->children, handle);
        --window->window_class->windows;
        window->life = Life::gone;
        model.remove(handle);
    }
    if (auto queue = ThreadQueue::of_thread(thread)) {
        queue->forget_window(handle);
        if (queue->focus == handle)
            queue->focus = nullptr;
        if (queue->active == handle)
            queue->active = nullptr;
    }
    backing().window_destroyed(handle);
    if (top_level)
        report_destroyed(handle);
}

// WM_NCDESTROY goes to the children before their parent, the last message each one gets.
// A window's menu bar goes with it, as Windows destroys the menu a window holds.
void destroy_menu_bar(HWND handle)
{
    HMENU menu = nullptr;
    {
        auto guard = lock_model();
        if (auto window = WindowModel::instance().find(handle))
            menu = std::exchange(window->menu, nullptr);
    }
    if (menu == nullptr)
        return;
    menu_backing().menu_bar_set(handle, nullptr);
    DestroyMenu(menu);
}

void send_final_messages(HWND handle)
{
    std::vector<HWND> children;
    {
        auto guard = lock_model();
        if (auto window = WindowModel::instance().find(handle))
            children = window->children;
    }
    for (HWND child : children)
        send_final_messages(child);
    send(handle, WM_NCDESTROY);
    destroy_menu_bar(handle);
    forget(handle);
}

std::vector<HWND> owned_windows_of(HWND owner)
{
    auto guard = lock_model();
    auto &model = WindowModel::instance();
    std::vector<HWND> owned;
    for (HWND top : model.desktop_window().children)
        if (auto window = model.find(top); window && window->owner == owner)
            owned.push_back(top);
    return owned;
}

// Focus and activation leave a tree that goes: the focus to the parent of the window that goes
// (a child) or to nobody, the activation to the owner.
void move_focus_out_of(HWND handle, const std::vector<HWND> &tree)
{
    auto queue = ThreadQueue::current();
    HWND parent = nullptr;
    HWND owner = nullptr;
    {
        auto guard = lock_model();
        auto window = WindowModel::instance().find(handle);
        parent = parent_of_child(*window);
        owner = window->owner;
    }
    if (std::ranges::find(tree, queue->focus) != tree.end())
        SetFocus(parent);
    if (std::ranges::find(tree, queue->active) != tree.end())
        SetActiveWindow(owner);
}

// The window's thread checks, under the lock, that the window may go and marks it going.
DWORD start_destroying(HWND handle, std::vector<HWND> &tree)
{
    auto guard = lock_model();
    auto &model = WindowModel::instance();
    if (handle == model.desktop())
        return ERROR_ACCESS_DENIED;
    auto window = model.find(handle);
    if (!window)
        return is_foreign(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE;
    if (window->thread_id != GetCurrentThreadId())
        return ERROR_ACCESS_DENIED;
    if (window->life == Life::destroying)
        return ERROR_SUCCESS;
    collect_tree(handle, tree);
    return ERROR_SUCCESS;
}

void mark_destroying(const std::vector<HWND> &tree)
{
    auto guard = lock_model();
    for (HWND handle : tree)
        if (auto window = WindowModel::instance().find(handle))
            window->life = Life::destroying;
}

} // namespace

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    std::vector<HWND> tree;
    DWORD error = start_destroying(hWnd, tree);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    // Already going: the first DestroyWindow finishes the work.
    if (tree.empty())
        return TRUE;
    notify_parents(hWnd, WM_DESTROY);
    for (HWND owned : owned_windows_of(hWnd))
        DestroyWindow(owned);
    if (IsWindowVisible(hWnd))
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    move_focus_out_of(hWnd, tree);
    mark_destroying(tree);
    for (HWND handle : tree)
        send(handle, WM_DESTROY);
    send_final_messages(hWnd);
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    ThreadQueue::current();
    bool child = dwStyle & WS_CHILD;
    Placement at = placement_of(child, X, Y, nWidth, nHeight);
    HWND handle = nullptr;
    LPCSTR class_menu_name = nullptr;
    {
        auto guard = lock_model();
        auto &model = WindowModel::instance();
        auto window_class = lpClassName && reinterpret_cast<std::uintptr_t>(lpClassName) > 0xFFFF
                                ? model.find_class(lpClassName)
                                : nullptr;
        if (!window_class) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto parent = hWndParent ? window_or_fail(hWndParent) : nullptr;
        if (hWndParent && !parent)
            return nullptr;
        if (child && !parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        // An owner is always a top-level window: a child named as one stands for its root.
        HWND owner = nullptr;
        if (!child && parent) {
            auto root = parent;
            while (root->style & WS_CHILD)
                root = model.find(root->parent);
            owner = root->handle;
        }
        HWND placed_in = child ? parent->handle : model.desktop();
        if (!child && !hMenu)
            class_menu_name = window_class->menu_name;
        auto window = make_window(window_class, dwExStyle, dwStyle, at, placed_in, owner, hMenu, hInstance);
        handle = window->handle;
    }
    take_class_menu(handle, class_menu_name, hInstance);
    CREATESTRUCTA create{lpParam, hInstance, hMenu, hWndParent, at.height, at.width, at.y, at.x,
                         static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    if (!send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        send(handle, WM_NCDESTROY);
        forget(handle);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    {
        auto guard = lock_model();
        auto window = WindowModel::instance().find(handle);
        window->life = Life::alive;
        BackedWindow view = backed_view(*window);
        HMENU bar = window->menu;
        guard.unlock();
        backing().window_created(view);
        if (bar)
            menu_backing().menu_bar_set(handle, bar);
    }
    report_created(handle);
    if (send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT client{};
    GetClientRect(handle, &client);
    send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    POINT origin{0, 0};
    ClientToScreen(handle, &origin);
    if (child)
        ScreenToClient(hWndParent, &origin);
    send(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    notify_parents(handle, WM_CREATE);
    if ((dwStyle & WS_VISIBLE) && IsWindow(handle))
        ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}
