// SHBrowseForFolderA: a dialog of shell32's own template over the shell's namespace. Its list
// shows the way from the root down to the folder chosen, then that folder's own folders one
// step further in; choosing an entry makes it the folder chosen. The caller's callback hears
// of the start and of each change, and may move the choice, set the status line and turn OK
// on or off.
#include "win32/shell32/ItemIdLists.h"
#include "win32/shell32/ShellItems.h"
#include "win32/shell32/ShellModule.h"
#include "win32/shell32/ShellResourceIds.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

using namespace win32::shell;

namespace {

// The state of one dialog, shared by the functions below. It lives on SHBrowseForFolderA's stack,
// and the dialog procedure reaches it through DWLP_USER. Empty `entries` means no choice has been
// shown yet, which `initialise` relies on.
struct FolderBrowser {
    BROWSEINFOA *request = nullptr;
    NamespaceItem root;
    NamespaceItem chosen;
    std::vector<NamespaceItem> entries; // as the list shows them
};

// The namespace's items from the desktop down to `item`.
std::vector<NamespaceItem> way_down_to(const NamespaceItem &item)
{
    // The default item is the desktop, so every way starts there and the drives folder comes
    // second.
    std::vector<NamespaceItem> way{NamespaceItem{}};
    if (item.kind == NamespaceItem::Kind::desktop)
        return way;
    way.push_back({NamespaceItem::Kind::drives, {}});
    if (item.kind == NamespaceItem::Kind::drives)
        return way;
    // For "C:\Folder\File.txt" the backslashes at 2 and 9 give "C:\" and "C:\Folder", and the last
    // round, with none found, gives the whole path. Only the drive's part keeps its backslash.
    for (std::size_t slash = item.path.find('\\'); ; slash = item.path.find('\\', slash + 1)) {
        std::string part = slash == 2 ? item.path.substr(0, 3) : item.path.substr(0, slash);
        // A part of three characters or fewer counts only as the first one after the drives
        // folder, so a doubled backslash after the drive does not add "C:\" twice.
        if (part.size() > 3 || way.size() == 2)
            way.push_back({NamespaceItem::Kind::file_system, part});
        // A backslash at the very end also stops the walk, so "C:\" gives one item and
        // "C:\Folder\" does not repeat its last.
        if (slash == std::string::npos || slash + 1 == item.path.size())
            break;
    }
    return way;
}

bool same_item(const NamespaceItem &a, const NamespaceItem &b)
{
    return a.kind == b.kind && compare_items(a, b) == 0;
}

// The way from the root to `item`; empty when the item lies outside the root.
std::vector<NamespaceItem> way_from_root(const FolderBrowser &browser, const NamespaceItem &item)
{
    std::vector<NamespaceItem> way = way_down_to(item);
    // With the root at "C:\Folder", the way to "C:\Folder\Sub" matches at index 3, after the
    // desktop, the drives and "C:\", and the last two items are returned.
    for (std::size_t i = 0; i < way.size(); ++i)
        if (same_item(way[i], browser.root))
            return {way.begin() + static_cast<std::ptrdiff_t>(i), way.end()};
    return {};
}

// Without a callback the answer is 0. The callback may send the dialog messages before it returns,
// so `choose` can run again inside this call.
int callback(const FolderBrowser &browser, HWND dialog, UINT message, LPARAM value)
{
    if (browser.request->lpfn == nullptr)
        return 0;
    return browser.request->lpfn(dialog, message, value, browser.request->lParam);
}

bool takes(const FolderBrowser &browser, const NamespaceItem &item)
{
    return !(browser.request->ulFlags & BIF_RETURNONLYFSDIRS) || item.kind == NamespaceItem::Kind::file_system;
}

// A line's index in the list box is taken as its index in `entries` when the user picks it, so
// both must be filled in the same order.
void show_entries(FolderBrowser &browser, HWND dialog, const std::vector<NamespaceItem> &way)
{
    browser.entries = way;
    for (const NamespaceItem &child : children_of(browser.chosen, SHCONTF_FOLDERS))
        browser.entries.push_back(child);
    SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < browser.entries.size(); ++i) {
        // With a way of three items the indents are 0, 2 and 4 spaces, and every child gets 6.
        std::string indent(2 * std::min(i, way.size()), ' ');
        std::string shown = indent + display_name_of(browser.entries[i], SHGDN_INFOLDER);
        SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    // The way ends with the chosen folder, so its last index is the line to select. `way` must not
    // be empty. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not start another choice.
    SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_SETCURSEL, way.size() - 1, 0);
}

// Makes `item` the choice and brings the list, the OK button and the callback into line with it.
// An item outside the root changes nothing and the callback is not told. `item` must not refer
// into `browser.entries`, which is replaced before the last use of `item`.
void choose(FolderBrowser &browser, HWND dialog, const NamespaceItem &item)
{
    std::vector<NamespaceItem> way = way_from_root(browser, item);
    if (way.empty())
        return;
    browser.chosen = item;
    show_entries(browser, dialog, way);
    EnableWindow(GetDlgItem(dialog, IDOK), takes(browser, item));
    // The callback gets a pointer into this local list, good only until it returns.
    IdListBytes list = id_list_of_item(item);
    // This comes last, so that a BFFM_ENABLEOK sent by the callback outlasts the button state set
    // above, and a new selection made by it is not overwritten here.
    callback(browser, dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list.data()));
}

std::optional<NamespaceItem> item_named(const NamespaceItem &root, WPARAM by_path, LPARAM value)
{
    // A zero `by_path` means `value` is an id list, otherwise it is ANSI text that `parse_item`
    // reads against the root. A null of either sort gives no item.
    if (!by_path)
        return item_of_id_list(reinterpret_cast<LPCITEMIDLIST>(value));
    auto text = reinterpret_cast<LPCSTR>(value);
    return text == nullptr ? std::nullopt : parse_item(root, text);
}

void initialise(FolderBrowser &browser, HWND dialog)
{
    const BROWSEINFOA &request = *browser.request;
    SetDlgItemTextA(dialog, IDC_BROWSE_TITLE, request.lpszTitle ? request.lpszTitle : "");
    ShowWindow(GetDlgItem(dialog, IDC_BROWSE_STATUS), (request.ulFlags & BIF_STATUSTEXT) ? SW_SHOW : SW_HIDE);
    // Told before the first choice, so a BFFM_SETSELECTIONA from the callback fills `entries` and
    // the root is then not chosen over it.
    callback(browser, dialog, BFFM_INITIALIZED, 0);
    // The callback may have chosen a folder already; else the root is the first choice.
    if (browser.entries.empty())
        choose(browser, dialog, browser.root);
}

void finish(FolderBrowser &browser, HWND dialog)
{
    if (browser.request->pszDisplayName != nullptr) {
        std::string name = display_name_of(browser.chosen, SHGDN_INFOLDER);
        // The caller's buffer is taken to hold MAX_PATH bytes, so a name of 300 bytes is cut to
        // 259 and the zero goes at index 259.
        std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
        std::memcpy(browser.request->pszDisplayName, name.data(), length);
        browser.request->pszDisplayName[length] = '\0';
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK browser_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        // Stored before `initialise`, because messages the callback sends from there come back
        // through this procedure and need the pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        initialise(*reinterpret_cast<FolderBrowser *>(lparam), dialog);
        return TRUE;
    }
    auto *browser = reinterpret_cast<FolderBrowser *>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Dialogs receive some messages before WM_INITDIALOG, when no browser is stored yet.
    if (browser == nullptr)
        return FALSE;
    switch (message) {
    case BFFM_SETSELECTIONA:
        if (auto item = item_named(browser->root, wparam, lparam))
            choose(*browser, dialog, *item);
        return TRUE;
    case BFFM_SETSTATUSTEXTA:
        SetDlgItemTextA(dialog, IDC_BROWSE_STATUS, reinterpret_cast<LPCSTR>(lparam));
        return TRUE;
    case BFFM_ENABLEOK:
        EnableWindow(GetDlgItem(dialog, IDOK), lparam != 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK)
            finish(*browser, dialog);
        else if (LOWORD(wparam) == IDCANCEL)
            EndDialog(dialog, IDCANCEL);
        else if (LOWORD(wparam) == IDC_BROWSE_FOLDERS && HIWORD(wparam) == LBN_SELCHANGE) {
            // With nothing selected LB_GETCURSEL gives LB_ERR, -1, which becomes the largest
            // size_t and fails the bounds check.
            auto index = static_cast<std::size_t>(SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_GETCURSEL, 0, 0));
            // The entry is copied first, since `choose` rebuilds `entries` while it still uses the
            // item.
            if (index < browser->entries.size())
                choose(*browser, dialog, NamespaceItem(browser->entries[index]));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

LPITEMIDLIST WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
    if (lpbi == nullptr)
        return nullptr;
    FolderBrowser browser;
    browser.request = lpbi;
    // Without a root list the default item stays, which is the desktop; a root list that names no
    // item ends the call before a dialog opens.
    if (lpbi->pidlRoot != nullptr) {
        auto root = item_of_id_list(lpbi->pidlRoot);
        if (!root)
            return nullptr;
        browser.root = *root;
    }
    browser.chosen = browser.root;
    // The dialog is modal, so `browser` outlives each use of its address. Both a cancel and a
    // failure to open (-1 or 0) differ from IDOK and give null.
    INT_PTR result = DialogBoxParamA(shell_module(), MAKEINTRESOURCEA(IDD_BROWSE_FOLDER), lpbi->hwndOwner,
                                     browser_procedure, reinterpret_cast<LPARAM>(&browser));
    if (result != IDOK)
        return nullptr;
    // The list is the caller's to free.
    return task_copy_of(id_list_of_item(browser.chosen));
}
