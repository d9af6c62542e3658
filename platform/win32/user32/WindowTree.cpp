// Parents, owners, siblings: the questions asked of the window tree and SetParent.
#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>
#include <string>

using namespace win32::ui;

namespace {

// Under the lock: the window at the end of a GetWindow step among siblings, or null.
HWND sibling_step(Window &window, UINT command)
{
    // The window must have a parent, which GetWindow checks. It stands in that parent's list
    // itself, so front and back have an element to return.
    std::vector<HWND> &siblings = siblings_of(window);
    auto at = std::ranges::find(siblings, window.handle);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return at + 1 != siblings.end() ? *(at + 1) : nullptr;
    // Only GW_HWNDPREV is left to arrive here, since GetWindow passes on just the four sibling
    // commands.
    default:
        return at != siblings.begin() ? *(at - 1) : nullptr;
    }
}

// Under the lock.
bool is_ancestor(HWND ancestor, const Window &window)
{
    auto &model = WindowModel::instance();
    // parent_of_child gives null for a window without WS_CHILD, so the climb ends at the top-level
    // window. The desktop is not reported as an ancestor, nor is the window itself.
    for (auto at = model.find(parent_of_child(window)); at; at = model.find(parent_of_child(*at)))
        if (at->handle == ancestor)
            return true;
    return false;
}

} // namespace

BOOL WINAPI IsWindow(HWND hWnd)
{
    // The station is asked without taking the model's lock, as the model holds no record of such a
    // window. The title is fetched only for the result code.
    if (hWnd != nullptr && process_of_window(hWnd) != GetCurrentProcessId()) {
        // Another process's window is alive as long as the station can name it.
        StationLink *link = station_link();
        std::string title;
        return link && link->text_of_remote(hWnd, title) == ERROR_SUCCESS;
    }
    auto guard = lock_model();
    return WindowModel::instance().find(hWnd) != nullptr;
}

HWND WINAPI GetDesktopWindow()
{
    return WindowModel::instance().desktop();
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return 0;
    // The lookup finds only this process's windows, so the current process id is the right answer.
    if (lpdwProcessId)
        *lpdwProcessId = GetCurrentProcessId();
    return window->thread_id;
}

// A child's parent, a popup's owner; an overlapped window has neither for GetParent.
HWND WINAPI GetParent(HWND hWnd)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return nullptr;
    if (window->style & WS_CHILD)
        return window->parent;
    // WS_CHILD was tested first, so a window with both styles reports its parent and not its
    // owner.
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return nullptr;
    switch (uCmd) {
    case GW_OWNER:
        return window->owner;
    case GW_CHILD:
        return window->children.empty() ? nullptr : window->children.front();
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
        // The desktop has no parent and so no siblings; siblings_of would dereference null for it.
        return window->parent ? sibling_step(*window, uCmd) : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
    auto guard = lock_model();
    auto &model = WindowModel::instance();
    auto window = window_or_fail(hwnd);
    if (!window || window->handle == model.desktop())
        return nullptr;
    switch (gaFlags) {
    case GA_PARENT:
        // For a top-level window this is the desktop, where GetParent would give its owner or
        // null.
        return window->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
        auto root = window;
        // For a button in a dialog owned by a main window, GA_ROOT stops at the dialog, while
        // GA_ROOTOWNER goes on through the owners to the main window.
        while (root->style & WS_CHILD)
            root = model.find(root->parent);
        while (gaFlags == GA_ROOTOWNER && root->owner)
            root = model.find(root->owner);
        return root->handle;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    auto guard = lock_model();
    // Uses find and not window_or_fail, so a dead handle answers FALSE and leaves the last error
    // alone.
    auto window = WindowModel::instance().find(hWnd);
    return window && is_ancestor(hWndParent, *window);
}

// The window moves under its new parent (null: the desktop) on top of its new siblings and
// keeps its place in the old parent's client coordinates, as Windows does.
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent)
{
    HWND old_parent = nullptr;
    HWND child_of = nullptr;
    {
        auto guard = lock_model();
        auto &model = WindowModel::instance();
        auto window = window_or_fail(hWndChild);
        if (!window)
            return nullptr;
        HWND target = hWndNewParent ? hWndNewParent : model.desktop();
        auto parent = window_or_fail(target);
        if (!parent)
            return nullptr;
        // Putting a window under itself or its own descendant would close the parent chain into a
        // loop, and walks such as client_origin_on_screen would not end.
        if (target == hWndChild || is_ancestor(hWndChild, *parent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old_parent = window->parent;
        // This must precede the change of parent: siblings_of goes through window->parent, and
        // restack removes the handle only from the new parent's list.
        std::erase(siblings_of(*window), hWndChild);
        window->parent = target;
        restack(*window, HWND_TOP);
        child_of = parent_of_child(*window);
    }
    // The backing is called after the lock is released, with the values saved above. Its parent is
    // null when the window lacks WS_CHILD, even if the tree gives it one.
    backing().window_reparented(hWndChild, child_of);
    RECT rect{};
    // The stored rectangle has not changed, but it now counts from another parent, so the place on
    // the screen may have. A child at (10, 10) moved from a client origin of (100, 100) to one of
    // (300, 50) goes from (110, 110) to (310, 60).
    GetWindowRect(hWndChild, &rect);
    backing().window_moved(hWndChild, rect);
    return old_parent == WindowModel::instance().desktop() ? GetDesktopWindow() : old_parent;
}
