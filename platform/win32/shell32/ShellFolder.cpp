/*
 * Lets programs walk the shell's namespace through COM: id lists come in, are decoded to items,
 * and the item functions answer for them. SHGetDesktopFolder hands out the first folder, and
 * BindToObject leads from there to others through bind_to_folder. EnumObjects gives an enumerator
 * with its own copy of the children, which later changes on the disk don't touch. A folder uses
 * its own item only for parsing, listing and a request for attributes that names no items;
 * elsewhere the id alone decides.
 */
#include "win32/shell32/ShellFolder.h"

#include "host/common/Utf16.h"
#include "win32/shell32/ShellItems.h"

#include <objbase.h>

#include <cstring>
#include <memory>

namespace win32::shell {
namespace {

// A COM object's first reference handed over as the interface asked for, or none at all.
template <typename Object>
HRESULT hand_over(std::unique_ptr<Object> object, REFIID riid, void **ppv)
{
    // On success the count goes from 1 to 2 and back to 1, the caller's. When the interface is
    // refused it goes from 1 to 0 and the object deletes itself, so the unique_ptr must let go
    // first.
    HRESULT result = object->QueryInterface(riid, ppv);
    object.release()->Release();
    return result;
}

std::string utf8_of_wide(LPCWSTR text)
{
    std::u16string wide;
    for (; text != nullptr && *text != 0; ++text)
        wide += *text;
    return host::utf8_of(wide);
}

// The caller owns the string and frees it with CoTaskMemFree, hence the copy. The extra unit is
// for the terminator: "Temp" takes (4 + 1) * 2 = 10 bytes.
HRESULT wide_name(const std::string &name, STRRET *out)
{
    std::u16string wide = host::utf16_of(name);
    auto *copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    out->uType = STRRET_WSTR;
    out->pOleStr = copy;
    return S_OK;
}

// What CompareIDs gives: the order in the code of an HRESULT that succeeded.
HRESULT order_result(int order)
{
    // An order of -1 becomes 0xFFFF and then 0x0000FFFF, a success whose low word the caller reads
    // back as the short -1. Without the USHORT step the sign would spread to 0xFFFFFFFF, a
    // failure.
    return static_cast<HRESULT>(static_cast<USHORT>(static_cast<short>(order)));
}

} // namespace

HRESULT bind_to_folder(const NamespaceItem &item, REFIID riid, void **ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!is_folder(item))
        return E_FAIL;
    return hand_over(std::make_unique<ShellFolder>(item), riid, ppv);
}

STDMETHODIMP ShellFolder::ParseDisplayName(HWND, IBindCtx *, LPWSTR pszDisplayName, ULONG *pchEaten,
                                           LPITEMIDLIST *ppidl, ULONG *pdwAttributes)
{
    if (ppidl == nullptr || pszDisplayName == nullptr)
        return E_INVALIDARG;
    *ppidl = nullptr;
    std::string name = utf8_of_wide(pszDisplayName);
    auto item = parse_item(self_, name);
    if (!item)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // The name is parsed whole or not at all, so the count eaten is its full length, in UTF-16
    // units and not in UTF-8 bytes.
    if (pchEaten)
        *pchEaten = static_cast<ULONG>(host::utf16_of(name).size());
    // On entry this holds the attributes the caller asks about; those the item lacks are cleared.
    if (pdwAttributes)
        *pdwAttributes &= attributes_of(*item);
    *ppidl = task_copy_of(id_list_of_item(*item));
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP ShellFolder::EnumObjects(HWND, SHCONTF grfFlags, IEnumIDList **ppenumIDList)
{
    // A folder with no matching children still gives an enumerator, whose first Next for an item
    // returns S_FALSE. The enumerator's first reference passes to the caller.
    if (ppenumIDList == nullptr)
        return E_INVALIDARG;
    *ppenumIDList = std::make_unique<IdListEnumerator>(children_of(self_, grfFlags)).release();
    return S_OK;
}

STDMETHODIMP ShellFolder::BindToObject(LPCITEMIDLIST pidl, IBindCtx *, REFIID riid, void **ppv)
{
    auto item = item_of_id_list(pidl);
    if (!item) {
        if (ppv)
            *ppv = nullptr;
        return E_INVALIDARG;
    }
    return bind_to_folder(*item, riid, ppv);
}

STDMETHODIMP ShellFolder::BindToStorage(LPCITEMIDLIST, IBindCtx *, REFIID, void **ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ShellFolder::CompareIDs(LPARAM, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2)
{
    auto first = item_of_id_list(pidl1);
    auto second = item_of_id_list(pidl2);
    if (!first || !second)
        return E_INVALIDARG;
    return order_result(compare_items(*first, *second));
}

STDMETHODIMP ShellFolder::CreateViewObject(HWND, REFIID, void **ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}

// The attributes all the items share, of those asked for.
STDMETHODIMP ShellFolder::GetAttributesOf(UINT cidl, LPCITEMIDLIST *apidl, SFGAOF *rgfInOut)
{
    if (rgfInOut == nullptr || (cidl > 0 && apidl == nullptr))
        return E_INVALIDARG;
    // With no items the question is about this folder itself. Otherwise all bits start set and
    // each item clears those it lacks; an id that can't be decoded ends the call before the
    // caller's flags are changed.
    SFGAOF shared = cidl == 0 ? attributes_of(self_) : ~SFGAOF{0};
    for (UINT i = 0; i < cidl; ++i) {
        auto item = item_of_id_list(apidl[i]);
        if (!item)
            return E_INVALIDARG;
        shared &= attributes_of(*item);
    }
    *rgfInOut &= shared;
    return S_OK;
}

STDMETHODIMP ShellFolder::GetUIObjectOf(HWND, UINT, LPCITEMIDLIST *, REFIID, UINT *, void **ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ShellFolder::GetDisplayNameOf(LPCITEMIDLIST pidl, SHGDNF uFlags, STRRET *pName)
{
    if (pName == nullptr)
        return E_INVALIDARG;
    auto item = item_of_id_list(pidl);
    if (!item)
        return E_INVALIDARG;
    return wide_name(display_name_of(*item, uFlags), pName);
}

STDMETHODIMP ShellFolder::SetNameOf(HWND, LPCITEMIDLIST pidl, LPCWSTR pszName, SHGDNF, LPITEMIDLIST *ppidlOut)
{
    if (ppidlOut)
        *ppidlOut = nullptr;
    auto item = item_of_id_list(pidl);
    if (!item || pszName == nullptr)
        return E_INVALIDARG;
    auto renamed = rename_item(*item, utf8_of_wide(pszName));
    // rename_item gives no reason of its own, so the last error is read at once, before another
    // call can replace it.
    if (!renamed)
        return HRESULT_FROM_WIN32(GetLastError());
    if (ppidlOut)
        *ppidlOut = task_copy_of(id_list_of_item(*renamed));
    return S_OK;
}

STDMETHODIMP IdListEnumerator::Next(ULONG celt, LPITEMIDLIST *rgelt, ULONG *pceltFetched)
{
    // The fetched count may be left out only when at most one item is asked for, since S_OK or
    // S_FALSE then tells it.
    if (rgelt == nullptr || (celt > 1 && pceltFetched == nullptr))
        return E_INVALIDARG;
    ULONG fetched = 0;
    // With five items and celt 3, the first call gives 3 and S_OK, the second 2 and S_FALSE.
    for (; fetched < celt && next_ < items_.size(); ++fetched, ++next_)
        rgelt[fetched] = task_copy_of(id_list_of_item(items_[next_]));
    if (pceltFetched)
        *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

STDMETHODIMP IdListEnumerator::Skip(ULONG celt)
{
    // next_ never passes the end, so this can't wrap. With five items and next_ at 3, Skip(4)
    // moves by 2 and returns S_FALSE.
    std::size_t left = items_.size() - next_;
    next_ += std::min<std::size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
}

STDMETHODIMP IdListEnumerator::Reset()
{
    next_ = 0;
    return S_OK;
}

STDMETHODIMP IdListEnumerator::Clone(IEnumIDList **ppenum)
{
    if (ppenum == nullptr)
        return E_INVALIDARG;
    auto copy = std::make_unique<IdListEnumerator>(items_).release();
    // The copy starts at the same position, then moves on independently.
    copy->next_ = next_;
    *ppenum = copy;
    return S_OK;
}

} // namespace win32::shell

HRESULT WINAPI SHGetDesktopFolder(IShellFolder **ppshf)
{
    if (ppshf == nullptr)
        return E_INVALIDARG;
    return win32::shell::bind_to_folder(win32::shell::NamespaceItem{}, IID_IShellFolder, reinterpret_cast<void **>(ppshf));
}
