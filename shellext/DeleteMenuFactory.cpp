/*
 * Makes the COM objects the shell asks for: first a factory for the handler's class, then a menu
 * handler from that factory. Both are born with a count of zero and go through QueryNewObject,
 * which leaves the caller holding the one reference. The factory counts as a live object while it
 * exists.
 */
#include "DeleteMenuFactory.h"

#include "DeleteMenuExt.h"
#include "LiveObjects.h"
#include "MenuHandlerClass.h"

#include <new>

namespace {

// The new object is held for the query, so a query that fails frees it again.
template <typename Object>
HRESULT QueryNewObject(Object *object, REFIID riid, void **ppv)
{
    // The count goes 0, 1, then 2 on a successful query and back to 1 for the caller. On a failed
    // query it goes 0, 1, 0, and Release deletes the object.
    object->AddRef();
    HRESULT result = object->QueryInterface(riid, ppv);
    object->Release();
    return result;
}

} // namespace

CDeleteMenuFactory::CDeleteMenuFactory()
{
    AddLiveObject();
}

CDeleteMenuFactory::~CDeleteMenuFactory()
{
    ReleaseLiveObject();
}

STDMETHODIMP CDeleteMenuFactory::QueryInterface(REFIID riid, void **ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CDeleteMenuFactory::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CDeleteMenuFactory::Release()
{
    LONG left = --m_cRef;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CDeleteMenuFactory::CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // The handler has no outer object to pass its IUnknown calls to, so it cannot be made as part
    // of another.
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    auto *menu = new (std::nothrow) CDeleteMenuExt;
    if (menu == nullptr)
        return E_OUTOFMEMORY;
    return QueryNewObject(static_cast<IContextMenu *>(menu), riid, ppv);
}

STDMETHODIMP CDeleteMenuFactory::LockServer(BOOL)
{
    return S_OK;
}

HRESULT GetDeleteMenuClassObject(REFCLSID rclsid, REFIID riid, void **ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // Any other class id is turned down before a factory is allocated.
    if (!IsEqualCLSID(rclsid, CLSID_DeleteMenuExt))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new (std::nothrow) CDeleteMenuFactory;
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    return QueryNewObject(factory, riid, ppv);
}
