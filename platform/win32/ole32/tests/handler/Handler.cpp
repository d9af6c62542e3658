// A context-menu handler for the platform's tests: an in-process server with the four entry
// points, a class factory, and one object answering IShellExtInit and IContextMenu. It adds one
// item with a bitmap and, when that item is invoked, records the selection in HKCU so that a test
// in any process can see what it was invoked on. A live-object count says when it may go.
#include "HandlerIds.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

const CLSID handler_clsid = {0x6A3C2F4E, 0x8B1D, 0x4C7A, {0x9E, 0x52, 0x1F, 0x0B, 0x7D, 0x3A, 0x5C, 0x91}};
constexpr const char *approved_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr const char *file_handler_key = "*\\shellex\\ContextMenuHandlers\\" HANDLER_NAME;
constexpr const char *folder_handler_key = "Folder\\shellex\\ContextMenuHandlers\\" HANDLER_NAME;
constexpr const char *class_key = "CLSID\\" HANDLER_CLSID_TEXT;
constexpr const char *server_key = "CLSID\\" HANDLER_CLSID_TEXT "\\InProcServer32";

// Counts menu handlers and class factories alike, since both derive from Counted; DllCanUnloadNow
// reads it. It is atomic because objects may be made and released on different threads.
std::atomic<LONG> live_objects{0};
// The handle the loader gave: the module's file and resources are found through it.
HINSTANCE instance = nullptr;

HMODULE this_module()
{
    return instance;
}

// Creates the key when it is missing and opens it when it exists, so registering twice or
// recording again replaces the value. A null name writes the key's default value.
bool write_text(HKEY root, const char *key, const char *name, const std::string &text)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes its terminator, so an empty text is stored as one byte.
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(opened);
    return true;
}

// What each object of the handler keeps: its references, born with its creator's, and its place
// among the live objects from its making to its end.
template <class Self>
class Counted {
protected:
    Counted() { ++live_objects; }
    ~Counted() { --live_objects; }
    ULONG add_reference() { return ++references_; }
    // The last reference ends the object.
    ULONG release_reference()
    {
        // The new count is kept in a local because `this` is gone after the delete. Self's
        // destructor runs before this base's, so live_objects falls only once the object has freed
        // what it holds. Both that destructor and the private base are out of reach from here
        // unless Self names Counted<Self> as a friend.
        ULONG left = --references_;
        if (left == 0)
            delete static_cast<Self *>(this);
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

// A new object given out as the interface asked for; the creator's reference it is born with is
// given back here, so a failed query frees it at once.
template <class Object>
HRESULT hand_out(REFIID riid, void **ppv)
{
    // On success the count goes 1, then 2 in the query, then 1 after the release, and that one
    // belongs to the caller. On a refused interface it goes from 1 to 0 and the object is deleted.
    auto *object = new (std::nothrow) Object;
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT found = object->QueryInterface(riid, ppv);
    object->Release();
    return found;
}

// One object serves a whole menu: Initialize fills the selection, QueryContextMenu adds the item,
// and InvokeCommand writes out the selection that Initialize stored.
class MenuHandler final : public IShellExtInit, public IContextMenu, private Counted<MenuHandler> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        // Both bases carry an IUnknown, so a direct cast to it would be ambiguous. Going through
        // IShellExtInit gives the same pointer each time, as COM requires for comparing
        // identities.
        if (riid == IID_IUnknown || riid == IID_IShellExtInit)
            *ppv = static_cast<IShellExtInit *>(this);
        else if (riid == IID_IContextMenu)
            *ppv = static_cast<IContextMenu *>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return add_reference(); }
    STDMETHODIMP_(ULONG) Release() override { return release_reference(); }

    STDMETHODIMP Initialize(LPCITEMIDLIST, IDataObject *data, HKEY) override
    {
        // Cleared before anything can fail, so a second call never leaves paths of the first one
        // to be recorded.
        selection_.clear();
        if (data == nullptr)
            return E_INVALIDARG;
        // Asks for the selection as a list of file names in global memory, the form DragQueryFileA
        // reads.
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (FAILED(data->GetData(&format, &medium)))
            return E_INVALIDARG;
        auto names = reinterpret_cast<HDROP>(medium.hGlobal);
        // The index 0xFFFFFFFF asks for the number of names instead of a name.
        UINT count = DragQueryFileA(names, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[MAX_PATH] = {};
            // A result of 0 means no name was copied, and such an entry is left out of the
            // selection.
            if (DragQueryFileA(names, i, name, MAX_PATH) != 0)
                selection_.emplace_back(name);
        }
        // The names were copied into strings above, so nothing refers to the medium's memory any
        // more when it is released here.
        ReleaseStgMedium(&medium);
        return selection_.empty() ? E_INVALIDARG : S_OK;
    }

    STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT first, UINT, UINT flags) override
    {
        // With these flags the caller wants only default or verb items, so nothing is inserted and
        // a count of 0 is returned.
        if (flags & (CMF_DEFAULTONLY | CMF_VERBSONLY))
            return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
        char text[64] = {};
        LoadStringA(this_module(), IDS_HANDLER_ITEM, text, sizeof text);
        // The item takes the id `first`, which makes its command offset 0, the one value
        // InvokeCommand and GetCommandString accept.
        InsertMenuA(menu, index, MF_BYPOSITION | MF_STRING, first, text);
        // Loaded at the first query and used again by later ones. A menu does not destroy the
        // bitmaps set on its items, so this object keeps ownership until its destructor. When
        // loading fails the item simply stays without a picture.
        if (!bitmap_)
            bitmap_ = LoadBitmapA(this_module(), MAKEINTRESOURCEA(IDB_HANDLER_ITEM));
        if (bitmap_)
            SetMenuItemBitmaps(menu, index, MF_BYPOSITION, bitmap_, nullptr);
        // The code part of a successful result is the highest command offset used plus one: with
        // the single offset 0 that is 0 + 1 = 1. The caller uses it to place the ids of whatever
        // it adds next.
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
    }

    STDMETHODIMP InvokeCommand(LPCMINVOKECOMMANDINFO info) override
    {
        // lpVerb holds either a string or, when its high word is zero, a command offset. Verb
        // strings are refused, and so is any offset but 0, as there is only one item.
        if (info == nullptr || HIWORD(reinterpret_cast<ULONG_PTR>(info->lpVerb)) != 0 ||
            LOWORD(reinterpret_cast<ULONG_PTR>(info->lpVerb)) != 0)
            return E_INVALIDARG;
        std::string record;
        // The separator goes before each path but the first, so C:\a and C:\b are recorded as
        // C:\a|C:\b.
        for (const std::string &path : selection_)
            record += (record.empty() ? "" : "|") + path;
        write_text(HKEY_CURRENT_USER, HANDLER_RECORD_KEY, HANDLER_RECORD_VALUE, record);
        return S_OK;
    }

    STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT *, LPSTR name, UINT size) override
    {
        // Help text in its ANSI form is the only kind given; requests for a verb name or for wide
        // text get E_INVALIDARG.
        if (command != 0 || type != GCS_HELPTEXTA || name == nullptr || size == 0)
            return E_INVALIDARG;
        // A text longer than the buffer is cut to size - 1 characters and still terminated, which
        // is why a size of 0 is refused above.
        std::snprintf(name, size, "%s", "Records the selection");
        return S_OK;
    }

private:
    // Lets the base delete the object through the private destructor, so outside code can end it
    // only through Release.
    friend class Counted<MenuHandler>;
    ~MenuHandler()
    {
        if (bitmap_)
            DeleteObject(bitmap_);
    }

    std::vector<std::string> selection_;
    HBITMAP bitmap_ = nullptr;
};

// Makes one new MenuHandler for each CreateInstance call. The factory is counted as a live object
// itself, so a client that holds only the factory also keeps DllCanUnloadNow at S_FALSE.
class HandlerFactory final : public IClassFactory, private Counted<HandlerFactory> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = (riid == IID_IUnknown || riid == IID_IClassFactory) ? static_cast<IClassFactory *>(this) : nullptr;
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return add_reference(); }
    STDMETHODIMP_(ULONG) Release() override { return release_reference(); }

    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        // An outer object would need a separate inner IUnknown, which MenuHandler does not have,
        // so aggregation is refused.
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return hand_out<MenuHandler>(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    friend class Counted<HandlerFactory>;
    ~HandlerFactory() = default;

};

} // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    // The handle is kept at process attach, before any other entry point can run, because loading
    // the text and bitmap and finding the module's path all need it.
    if (reason == DLL_PROCESS_ATTACH)
        instance = module;
    return TRUE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != handler_clsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return hand_out<HandlerFactory>(riid, ppv);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return live_objects == 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(this_module(), path, sizeof path);
    // Joined by &&, the writes run in order and stop at the first key that cannot be opened, which
    // gives SELFREG_E_CLASS. The server key holds the module's path, the two handler keys tie the
    // class id to files and folders, and under the Approved key the class id is the value's name
    // rather than its data.
    bool written = write_text(HKEY_CLASSES_ROOT, class_key, nullptr, HANDLER_NAME) &&
                   write_text(HKEY_CLASSES_ROOT, server_key, nullptr, path) &&
                   write_text(HKEY_CLASSES_ROOT, server_key, "ThreadingModel", "Apartment") &&
                   write_text(HKEY_CLASSES_ROOT, file_handler_key, nullptr, HANDLER_CLSID_TEXT) &&
                   write_text(HKEY_CLASSES_ROOT, folder_handler_key, nullptr, HANDLER_CLSID_TEXT) &&
                   write_text(HKEY_LOCAL_MACHINE, approved_key, HANDLER_CLSID_TEXT, HANDLER_NAME);
    return written ? S_OK : SELFREG_E_CLASS;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // The server key comes before the class key because it lies inside it, and RegDeleteKeyA does
    // not delete a key that still has subkeys.
    for (const char *key : {server_key, class_key, file_handler_key, folder_handler_key})
        if (RegDeleteKeyA(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    HKEY approved = nullptr;
    // The Approved key is shared by other shell extensions, so only this handler's value is
    // deleted and the key stays. Failing to open it does not change the result.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, approved_key, 0, KEY_WRITE, &approved) == ERROR_SUCCESS) {
        RegDeleteValueA(approved, HANDLER_CLSID_TEXT);
        RegCloseKey(approved);
    }
    return S_OK;
}

} // extern "C"
