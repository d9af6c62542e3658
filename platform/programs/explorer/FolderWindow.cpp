/*
 * Shows a folder as a report list that fills a top-level window, and opens the shell's menu for
 * the selected rows. Creating the window drives the setup: the window procedure stores the
 * object's pointer in the window's user data, then builds and fills the list when WM_CREATE
 * arrives. Later messages reach the object through that pointer until WM_DESTROY clears it. Rows
 * of the list and entries of folders_ match by index, so sorting, inserting or removing rows must
 * change both.
 */
#include "FolderWindow.h"
#include "ContextMenuHandlers.h"
#include "FolderItems.h"
#include "ShellContextMenu.h"

#include <commctrl.h>

#include <string>

namespace programs::explorer {
namespace {

constexpr int window_width = 560;
constexpr int window_height = 380;
constexpr int name_column_width = 260;
constexpr int size_column_width = 100;
constexpr int type_column_width = 140;
constexpr int text_capacity = MAX_PATH;

void register_class(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSA folder_class{};
    // A class that is already registered is left alone, so opening a second window in the process
    // does not register it again.
    if (GetClassInfoA(instance, FolderWindow::class_name, &folder_class))
        return;
    folder_class.lpfnWndProc = procedure;
    folder_class.hInstance = instance;
    folder_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Windows takes a system colour here as its index plus one, which keeps index 0 distinct from
    // a null brush.
    folder_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    folder_class.lpszClassName = FolderWindow::class_name;
    RegisterClassA(&folder_class);
}

void add_column(HWND list, int index, const char *heading, int width)
{
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPSTR>(heading);
    column.cx = width;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// The text is taken by value because the item structure wants a writable pointer; the copy lives
// until the synchronous send returns.
void set_cell(HWND list, int row, int column, std::string text)
{
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text.data();
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string size_text(const FolderItem &item)
{
    if (item.folder)
        return {};
    // Rounds up to whole kilobytes: 0 bytes give 0, 1 byte gives 1, 1024 give 1 and 1025 give 2.
    ULONGLONG kilobytes = (item.size + 1023) / 1024;
    return std::to_string(kilobytes) + " KB";
}

// The zeroed item asks for subitem 0, the name column. The buffer is as large as the name field of
// the find data, so a listed name fits whole.
std::string row_text(HWND list, int row)
{
    char text[text_capacity] = {};
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = text_capacity;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// The search starts after the given row, so -1 begins at the first one; the result is -1 when no
// selected row is left.
int next_selected(HWND list, int after)
{
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

} // namespace

// The object is made before the window because its address travels with the creation call, during
// which messages already use it. The caller owns the result and must keep it while the window
// lives; on failure the object is freed here.
std::unique_ptr<FolderWindow> FolderWindow::open(HINSTANCE instance, const std::string &folder)
{
    register_class(instance, procedure);
    std::unique_ptr<FolderWindow> opened(new FolderWindow(folder));
    HWND window = CreateWindowExA(0, class_name, folder.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, window_width, window_height, nullptr, nullptr, instance,
                                  opened.get());
    if (!window)
        return nullptr;
    return opened;
}

FolderWindow::~FolderWindow()
{
    // WM_DESTROY clears window_, so a window the user has already closed is not destroyed twice.
    // Otherwise the call below sends WM_DESTROY while the object's members still exist.
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
}

LRESULT CALLBACK FolderWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is where the pointer given to CreateWindowExA can first be picked up. The message still
    // goes on to DefWindowProcA through the switch, which creation needs in order to continue.
    if (message == WM_NCCREATE) {
        auto *created = reinterpret_cast<CREATESTRUCTA *>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto *folder = reinterpret_cast<FolderWindow *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE or after WM_DESTROY find no object and get the default
    // handling.
    if (!folder)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // CreateWindowExA has not returned yet, so the handle is stored here for fit_list, which
        // runs a few lines below.
        folder->window_ = window;
        folder->list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                        0, 0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(list_id)),
                                        nullptr, nullptr);
        // Returning -1 makes the window's creation fail, and open then returns null.
        if (!folder->list_)
            return -1;
        folder->fill_list();
        folder->fit_list();
        return 0;
    case WM_SIZE:
        folder->fit_list();
        return 0;
    case WM_CONTEXTMENU:
        // The coordinates are cast to signed 16-bit values because points left of or above the
        // main screen are negative. The keyboard's marker also relies on it: 0xFFFF becomes -1.
        if (reinterpret_cast<HWND>(wParam) == folder->list_)
            folder->show_context_menu({static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_DESTROY:
        folder->window_ = nullptr;
        folder->list_ = nullptr;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        // Ends the message loop of the thread that owns the window.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void FolderWindow::fill_list()
{
    add_column(list_, 0, "Name", name_column_width);
    add_column(list_, 1, "Size", size_column_width);
    add_column(list_, 2, "Type", type_column_width);
    int row = 0;
    for (FolderItem &found : items_of(folder_)) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = found.name.data();
        SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        set_cell(list_, row, 1, size_text(found));
        set_cell(list_, row, 2, found.folder ? "File Folder" : "File");
        folders_.push_back(found.folder);
        ++row;
    }
}

void FolderWindow::fit_list() const
{
    RECT client{};
    GetClientRect(window_, &client);
    MoveWindow(list_, 0, 0, client.right, client.bottom, TRUE);
}

std::vector<std::string> FolderWindow::selection() const
{
    std::vector<std::string> paths;
    for (int row = next_selected(list_, -1); row >= 0; row = next_selected(list_, row))
        paths.push_back(path_in(folder_, row_text(list_, row)));
    return paths;
}

bool FolderWindow::selection_has_folder() const
{
    for (int row = next_selected(list_, -1); row >= 0; row = next_selected(list_, row))
        if (static_cast<std::size_t>(row) < folders_.size() && folders_[static_cast<std::size_t>(row)])
            return true;
    return false;
}

void FolderWindow::show_context_menu(POINT screen)
{
    std::vector<std::string> paths = selection();
    if (paths.empty())
        return;
    // A menu asked for from the keyboard opens at the list's corner.
    if (screen.x == -1 && screen.y == -1) {
        screen = {0, 0};
        ClientToScreen(list_, &screen);
    }
    // One folder in the selection makes the whole selection a folder selection, so a mix of files
    // and folders gets only the folder handlers. The menu object lives to the end of this
    // function, which keeps the handlers alive while the command runs.
    ShellContextMenu menu(paths, selection_has_folder() ? folder_kind : file_kind);
    menu.track_and_invoke(window_, screen);
}

} // namespace programs::explorer
