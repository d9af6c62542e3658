// The context menu of a selection: every approved handler of the items' kind is made, handed the
// selection and asked for its items; the menu is tracked and the chosen command is invoked on
// the handler that added it. Handlers are released, and their servers may go, when it ends.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <string>
#include <vector>

namespace programs::explorer {

class ShellContextMenu {
public:
    // A handler that cannot be made or refuses the selection adds nothing.
    ShellContextMenu(const std::vector<std::string> &paths, const std::string &kind);
    ~ShellContextMenu();
    ShellContextMenu(const ShellContextMenu &) = delete;
    ShellContextMenu &operator=(const ShellContextMenu &) = delete;

    HMENU menu() const { return menu_; }
    // Shows the menu at a point of the screen for `owner` and invokes what is chosen; the
    // command chosen, 0 when the menu was dismissed or holds nothing.
    UINT track_and_invoke(HWND owner, POINT screen);
    // Invokes a command of the menu on its handler; false for a command no handler added.
    bool invoke(UINT command, HWND owner);

private:
    struct Contribution {
        IContextMenu *handler;
        UINT first;
        UINT count;
    };

    void add_handler(const CLSID &clsid, IDataObject *selection, HKEY kind_key);

    HMENU menu_;
    UINT next_command_ = first_command;
    std::vector<Contribution> contributions_;

    static constexpr UINT first_command = 1;
    static constexpr UINT last_command = 0x7FFF;
};

} // namespace programs::explorer
