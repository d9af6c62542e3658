// IShellFolder over one folder of the namespace (the desktop, the drives folder or a folder of
// the file system) and IEnumIDList over the items it listed. Each id names its item whole (see
// ItemIdLists.h), so a folder answers for any item it is given, as the desktop does for the
// full lists the programs hand it.
#pragma once

#include "win32/shell32/ItemIdLists.h"

#include <shobjidl.h>

#include <atomic>
#include <vector>

namespace win32::shell {

// An object of one interface, counted; it goes with its last reference.
template <typename Interface, const IID &interface_id>
class CountedObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = (riid == IID_IUnknown || riid == interface_id) ? static_cast<Interface *>(this) : nullptr;
        if (*ppvObject == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~CountedObject() = default;

private:
    std::atomic<ULONG> references_{1};
};

class ShellFolder final : public CountedObject<IShellFolder, IID_IShellFolder> {
public:
    explicit ShellFolder(NamespaceItem self) : self_(std::move(self)) {}

    STDMETHODIMP ParseDisplayName(HWND hwnd, IBindCtx *pbc, LPWSTR pszDisplayName, ULONG *pchEaten,
                                  LPITEMIDLIST *ppidl, ULONG *pdwAttributes) override;
    STDMETHODIMP EnumObjects(HWND hwnd, SHCONTF grfFlags, IEnumIDList **ppenumIDList) override;
    STDMETHODIMP BindToObject(LPCITEMIDLIST pidl, IBindCtx *pbc, REFIID riid, void **ppv) override;
    STDMETHODIMP BindToStorage(LPCITEMIDLIST pidl, IBindCtx *pbc, REFIID riid, void **ppv) override;
    STDMETHODIMP CompareIDs(LPARAM lParam, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) override;
    STDMETHODIMP CreateViewObject(HWND hwndOwner, REFIID riid, void **ppv) override;
    STDMETHODIMP GetAttributesOf(UINT cidl, LPCITEMIDLIST *apidl, SFGAOF *rgfInOut) override;
    STDMETHODIMP GetUIObjectOf(HWND hwndOwner, UINT cidl, LPCITEMIDLIST *apidl, REFIID riid, UINT *rgfReserved,
                               void **ppv) override;
    STDMETHODIMP GetDisplayNameOf(LPCITEMIDLIST pidl, SHGDNF uFlags, STRRET *pName) override;
    STDMETHODIMP SetNameOf(HWND hwnd, LPCITEMIDLIST pidl, LPCWSTR pszName, SHGDNF uFlags,
                           LPITEMIDLIST *ppidlOut) override;

private:
    NamespaceItem self_;
};

class IdListEnumerator final : public CountedObject<IEnumIDList, IID_IEnumIDList> {
public:
    explicit IdListEnumerator(std::vector<NamespaceItem> items) : items_(std::move(items)) {}

    STDMETHODIMP Next(ULONG celt, LPITEMIDLIST *rgelt, ULONG *pceltFetched) override;
    STDMETHODIMP Skip(ULONG celt) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumIDList **ppenum) override;

private:
    std::vector<NamespaceItem> items_;
    std::size_t next_ = 0;
};

// The folder of `item`, asked for one of its interfaces; E_FAIL for an item that is no folder.
HRESULT bind_to_folder(const NamespaceItem &item, REFIID riid, void **ppv);

} // namespace win32::shell
