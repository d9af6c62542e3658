// The context-menu handler: the shell hands it the selected items, it adds the secure-delete
// command to the menu and, when that is chosen, asks and starts the deletion.
#pragma once

#include <afxcoll.h>
#include <afxwin.h>
#include <shlobj.h>
#include <shobjidl.h>

class CDeleteMenuExt final : public IContextMenu, public IShellExtInit {
public:
    CDeleteMenuExt();

    // IUnknown, answered for both interfaces; IShellExtInit stands for IUnknown.
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IShellExtInit: the items the menu is for; a drive root or the Start Menu refuses the menu.
    STDMETHODIMP Initialize(LPCITEMIDLIST pidlFolder, IDataObject *pDataObj, HKEY hkeyProgID) override;

    // IContextMenu
    STDMETHODIMP QueryContextMenu(HMENU hMenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT uFlags) override;
    STDMETHODIMP InvokeCommand(LPCMINVOKECOMMANDINFO pici) override;
    STDMETHODIMP GetCommandString(UINT_PTR idCmd, UINT uType, UINT *pReserved, LPSTR pszName, UINT cchMax) override;

    const CStringArray &GetSelection() const { return m_selection; }

private:
    ~CDeleteMenuExt();

    HRESULT ReadDroppedNames(HDROP hDrop, const CString &startMenu);

    char m_szName[MAX_PATH] = {};
    CStringArray m_selection;
    LONG m_cRef = 0;
};

// The per-user Start Menu folder, empty when the shell cannot say.
CString GetStartMenuPath(HWND hwnd);

// The menu item's bitmap, loaded once for the library's lifetime.
HBITMAP GetMenuItemBitmap();
void FreeMenuItemBitmap();
