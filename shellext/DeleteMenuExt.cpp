/*
 * Turns the shell's selection into a list of names and puts one delete command on the context
 * menu. Initialize must come first: it fills the selection that InvokeCommand later hands to
 * RunDeleteCommand together with the last name read. The object counts its own references from
 * zero and adds itself to the live-object count for as long as it exists. The menu bitmap is
 * shared by all handlers.
 */
#include "DeleteMenuExt.h"

#include "DeleteCommand.h"
#include "LiveObjects.h"
#include "resource.h"

#include <shellapi.h>

namespace {

HBITMAP menu_bitmap = nullptr;

// Both attributes must be set: hidden is 2 and system is 4, so a merely hidden file gives 2, not
// 6, and stays in the selection. A name that cannot be found also counts as ordinary.
BOOL IsHiddenSystemItem(LPCTSTR name)
{
    WIN32_FIND_DATAA found = {};
    HANDLE search = FindFirstFileA(name, &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(search);
    const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (found.dwFileAttributes & hiddenSystem) == hiddenSystem;
}

// GetDriveTypeA names a drive kind for a root path; an ordinary file path is no root and falls to
// the default.
BOOL IsDriveRoot(LPCTSTR name)
{
    switch (GetDriveTypeA(name)) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

CString GetStartMenuPath(HWND hwnd)
{
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(hwnd, CSIDL_STARTMENU, &items)) || items == nullptr)
        return CString();
    char path[MAX_PATH] = {};
    BOOL found = SHGetPathFromIDListA(items, path);
    // The shell allocated the ID list, so its own allocator has to free it, whether or not a path
    // was found.
    IMalloc *shellMalloc = nullptr;
    if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc != nullptr) {
        shellMalloc->Free(items);
        shellMalloc->Release();
    }
    return found ? CString(path) : CString();
}

HBITMAP GetMenuItemBitmap()
{
    // A failed load leaves the handle null, so the next menu tries again.
    if (menu_bitmap == nullptr)
        menu_bitmap = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_MENU_ITEM));
    return menu_bitmap;
}

void FreeMenuItemBitmap()
{
    if (menu_bitmap != nullptr)
        DeleteObject(menu_bitmap);
    menu_bitmap = nullptr;
}

CDeleteMenuExt::CDeleteMenuExt()
{
    AddLiveObject();
}

CDeleteMenuExt::~CDeleteMenuExt()
{
    ReleaseLiveObject();
}

STDMETHODIMP CDeleteMenuExt::QueryInterface(REFIID riid, void **ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // The two bases sit at different addresses, so each answer needs its own cast. IUnknown must
    // give the same pointer every time, as COM compares objects by it.
    if (IsEqualIID(riid, IID_IShellExtInit) || IsEqualIID(riid, IID_IUnknown))
        *ppv = static_cast<IShellExtInit *>(this);
    else if (IsEqualIID(riid, IID_IContextMenu))
        *ppv = static_cast<IContextMenu *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CDeleteMenuExt::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CDeleteMenuExt::Release()
{
    // The count is copied because m_cRef is gone once the object deletes itself.
    LONG left = --m_cRef;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CDeleteMenuExt::Initialize(LPCITEMIDLIST, IDataObject *pDataObj, HKEY)
{
    // A handler the shell initialises again is for the new selection only.
    m_selection.RemoveAll();
    if (pDataObj == nullptr)
        return E_INVALIDARG;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(pDataObj->GetData(&format, &medium)))
        return E_INVALIDARG;
    auto hDrop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    if (hDrop == nullptr) {
        ReleaseStgMedium(&medium);
        return E_INVALIDARG;
    }
    // The names are copied into m_selection here, so the drop handle can be unlocked and the
    // medium released straight afterwards, whatever the result.
    HRESULT result = ReadDroppedNames(hDrop, GetStartMenuPath(nullptr));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return result;
}

// Unreadable names and hidden system items are skipped, but one drive root or the Start Menu
// refuses the whole selection. Three items with one skipped leave two and S_OK; if all are skipped
// the result is E_INVALIDARG.
HRESULT CDeleteMenuExt::ReadDroppedNames(HDROP hDrop, const CString &startMenu)
{
    // The index 0xFFFFFFFF asks for the number of names instead of a name.
    UINT count = DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0);
    if (count == 0)
        return E_INVALIDARG;
    for (UINT index = 0; index < count; ++index) {
        if (DragQueryFileA(hDrop, index, m_szName, MAX_PATH) == 0)
            continue;
        if (IsHiddenSystemItem(m_szName))
            continue;
        if (IsDriveRoot(m_szName))
            return E_INVALIDARG;
        if (!startMenu.IsEmpty() && startMenu.CompareNoCase(m_szName) == 0)
            return E_INVALIDARG;
        m_selection.Add(m_szName);
    }
    return m_selection.GetSize() > 0 ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CDeleteMenuExt::QueryContextMenu(HMENU hMenu, UINT indexMenu, UINT idCmdFirst, UINT, UINT uFlags)
{
    if (uFlags & (CMF_DEFAULTONLY | CMF_VERBSONLY))
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
    CString text;
    text.LoadString(IDS_MENU_TEXT);
    InsertMenuA(hMenu, indexMenu, MF_BYPOSITION | MF_STRING, idCmdFirst, text);
    if (HBITMAP bitmap = GetMenuItemBitmap())
        SetMenuItemBitmaps(hMenu, indexMenu, MF_BYPOSITION, bitmap, nullptr);
    // The low word tells the shell how many command ids were taken: 1 here, so the next handler's
    // ids begin after ours, and 0 above where nothing was inserted.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
}

STDMETHODIMP CDeleteMenuExt::GetCommandString(UINT_PTR idCmd, UINT uType, UINT *, LPSTR, UINT)
{
    if (idCmd != 0)
        return E_INVALIDARG;
    // Help text is asked for with bit 0; the menu has none to give, and leaves the buffer alone.
    return (uType & GCS_HELPTEXTA) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CDeleteMenuExt::InvokeCommand(LPCMINVOKECOMMANDINFO pici)
{
    // A nonzero high word means lpVerb points to a verb's text; the command is taken by its number
    // alone.
    if (pici == nullptr || HIWORD(reinterpret_cast<ULONG_PTR>(pici->lpVerb)) != 0)
        return E_INVALIDARG;
    return RunDeleteCommand(pici->hwnd, m_szName, m_selection);
}
