// A folder window of the Explorer stand-in: the folder's files and folders in a report list
// view, and on a right-click the context menu the registered handlers build for the selection.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace programs::explorer {

class FolderWindow {
public:
    // The window class Explorer's folder windows have, by which tools find them.
    static constexpr const char *class_name = "CabinetWClass";
    static constexpr int list_id = 1;

    // A visible window titled with the folder's path ("C:\"); null when it cannot be made.
    static std::unique_ptr<FolderWindow> open(HINSTANCE instance, const std::string &folder);
    ~FolderWindow();
    FolderWindow(const FolderWindow &) = delete;
    FolderWindow &operator=(const FolderWindow &) = delete;

    HWND window() const { return window_; }
    HWND list() const { return list_; }
    // The full paths of the selected items, in the list's order.
    std::vector<std::string> selection() const;
    // Shows the selection's context menu at a point of the screen and invokes what is chosen.
    void show_context_menu(POINT screen);

private:
    explicit FolderWindow(std::string folder) : folder_(std::move(folder)) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void fill_list();
    void fit_list() const;
    bool selection_has_folder() const;

    std::string folder_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    std::vector<bool> folders_; // by row: whether the item is a folder
};

} // namespace programs::explorer
