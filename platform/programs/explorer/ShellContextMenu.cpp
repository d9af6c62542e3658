/*
 * Builds a popup menu out of shell extension handlers and sends the chosen command back to its
 * handler. The constructor offers the selection to each approved class; a handler that adds items
 * keeps a block of command ids, and the blocks follow one another without overlap. Invoking finds
 * the block that holds an id and passes on the offset within it. COM must be initialised on the
 * thread before an object is made and stay so until it is destroyed.
 */
#include "ShellContextMenu.h"
#include "ContextMenuHandlers.h"

#include "win32/shell32/SelectionData.h"

#include <objbase.h>

namespace programs::explorer {

ShellContextMenu::ShellContextMenu(const std::vector<std::string> &paths, const std::string &kind)
    : menu_(CreatePopupMenu())
{
    IDataObject *selection = nullptr;
    // Without a selection object no handler is asked, and the empty menu makes track_and_invoke
    // return 0.
    if (FAILED(win32::shell::create_selection_data(paths, IID_IDataObject, reinterpret_cast<void **>(&selection))))
        return;
    HKEY kind_key = nullptr;
    // If this fails the key stays null, and the handlers are still tried with it.
    RegOpenKeyExA(HKEY_CLASSES_ROOT, kind.c_str(), 0, KEY_READ, &kind_key);
    for (const CLSID &clsid : approved_handlers(kind))
        add_handler(clsid, selection, kind_key);
    if (kind_key)
        RegCloseKey(kind_key);
    selection->Release();
}

ShellContextMenu::~ShellContextMenu()
{
    // Each contribution owns one reference to its handler; these must be released before unused
    // servers can be unloaded.
    for (const Contribution &contribution : contributions_)
        contribution.handler->Release();
    DestroyMenu(menu_);
    // As the shell does now and then: servers whose objects are all gone may be unloaded.
    CoFreeUnusedLibraries();
}

void ShellContextMenu::add_handler(const CLSID &clsid, IDataObject *selection, HKEY kind_key)
{
    IShellExtInit *init = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                reinterpret_cast<void **>(&init))))
        return;
    IContextMenu *handler = nullptr;
    // The folder's own id list is not handed over: the selection carries full paths.
    if (SUCCEEDED(init->Initialize(nullptr, selection, kind_key)))
        init->QueryInterface(IID_IContextMenu, reinterpret_cast<void **>(&handler));
    init->Release();
    if (!handler)
        return;
    UINT position = static_cast<UINT>(GetMenuItemCount(menu_));
    HRESULT added = handler->QueryContextMenu(menu_, position, next_command_, last_command, CMF_NORMAL);
    // On success the code part of the result is the highest id offset used plus one, not the
    // number of items: offsets 0 and 2 give 3.
    UINT used = SUCCEEDED(added) ? static_cast<UINT>(HRESULT_CODE(added)) : 0;
    if (used == 0) {
        handler->Release();
        return;
    }
    contributions_.push_back({handler, next_command_, used});
    // With the first id at 1, a handler that used 3 takes ids 1 to 3, and the next one starts at
    // 4.
    next_command_ += used;
}

UINT ShellContextMenu::track_and_invoke(HWND owner, POINT screen)
{
    if (GetMenuItemCount(menu_) <= 0)
        return 0;
    // TPM_RETURNCMD hands the id back directly instead of posting WM_COMMAND to the owner. As 0
    // means nothing was chosen, the ids start at 1.
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr));
    if (chosen != 0)
        invoke(chosen, owner);
    return chosen;
}

bool ShellContextMenu::invoke(UINT command, HWND owner)
{
    for (const Contribution &contribution : contributions_) {
        if (command < contribution.first || command >= contribution.first + contribution.count)
            continue;
        CMINVOKECOMMANDINFO info{};
        info.cbSize = sizeof info;
        info.hwnd = owner;
        // The handler knows its items by offset, not by menu id: command 5 in a block that starts
        // at 4 becomes offset 1.
        info.lpVerb = MAKEINTRESOURCEA(command - contribution.first);
        info.nShow = SW_SHOWNORMAL;
        contribution.handler->InvokeCommand(&info);
        return true;
    }
    return false;
}

} // namespace programs::explorer
