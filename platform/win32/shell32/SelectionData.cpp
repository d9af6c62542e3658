/*
 * Offers a fixed list of paths as a COM data object with one format, CF_HDROP in global memory.
 * `create_selection_data` makes the object and hands out the interface asked for; `GetData` checks
 * the request through `QueryGetData` and then builds a block from the paths. The object counts its
 * references and deletes itself at the last release.
 */
#include "win32/shell32/SelectionData.h"
#include "win32/shell32/DroppedFiles.h"

#include <windows.h>

#include <atomic>

namespace win32::shell {
namespace {

bool is_drop_format(const FORMATETC &format)
{
    // `tymed` is a set of bits, so a caller that accepts several media passes as long as global
    // memory is among them.
    return format.cfFormat == CF_HDROP && (format.tymed & TYMED_HGLOBAL) && format.dwAspect == DVASPECT_CONTENT &&
           format.ptd == nullptr;
}

class SelectionData final : public IDataObject {
public:
    explicit SelectionData(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void **ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = (riid == IID_IUnknown || riid == IID_IDataObject) ? static_cast<IDataObject *>(this) : nullptr;
        if (!*ppvObject)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is taken from the decrement itself, since the object may be gone by the time
        // the result is returned.
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        if (format == nullptr || medium == nullptr)
            return E_INVALIDARG;
        *medium = STGMEDIUM{};
        // The medium is already cleared, so a refused request leaves it empty. Its
        // `pUnkForRelease` stays null, which makes ReleaseStgMedium free the block itself.
        if (HRESULT offered = QueryGetData(format); offered != S_OK)
            return offered;
        medium->hGlobal = drop_files_block(paths_);
        if (!medium->hGlobal)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *format) override
    {
        if (format == nullptr)
            return E_INVALIDARG;
        // Another format gives DV_E_FORMATETC; CF_HDROP with the wrong medium, aspect or device
        // gives DV_E_TYMED.
        if (format->cfFormat != CF_HDROP)
            return DV_E_FORMATETC;
        return is_drop_format(*format) ? S_OK : DV_E_TYMED;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) override
    {
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    // The selection is what the person chose: nobody adds to it.
    STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC **out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Private, so the object can only be on the heap and end through `Release`.
    ~SelectionData() = default;

    std::vector<std::string> paths_;
    std::atomic<ULONG> references_{0};
};

} // namespace

HRESULT create_selection_data(std::vector<std::string> paths, REFIID riid, void **object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    auto *data = new (std::nothrow) SelectionData(std::move(paths));
    if (!data)
        return E_OUTOFMEMORY;
    // A reference held across the query: if the interface is unknown, `Release` deletes the
    // object; otherwise the caller's reference is the one left.
    data->AddRef();
    HRESULT found = data->QueryInterface(riid, object);
    data->Release();
    return found;
}

} // namespace win32::shell
