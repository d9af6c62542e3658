// Object creation by class: the in-process classes the layer builds in, then the classes of the
// in-process servers the registry names.
#include "win32/ole32/Apartment.h"
#include "win32/ole32/InProcServers.h"
#include "win32/shell32/ShellLink.h"

#include <shobjidl.h>

#include <array>

namespace {

using Factory = HRESULT (*)(REFIID riid, void **object);

struct BuiltinClass {
    const CLSID &clsid;
    Factory create;
};

const std::array<BuiltinClass, 1> builtin_classes = {{
    {CLSID_ShellLink, win32::shell::create_shell_link},
}};

Factory factory_of(REFCLSID clsid)
{
    for (const BuiltinClass &c : builtin_classes)
        if (c.clsid == clsid)
            return c.create;
    return nullptr;
}

} // namespace

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID *ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!win32::com::thread_is_initialized())
        return CO_E_NOTINITIALIZED;
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    // Built-in classes and registered servers alike are in-process servers only.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (Factory create = factory_of(rclsid))
        return create(riid, ppv);
    IClassFactory *factory = nullptr;
    HRESULT found = win32::com::registered_class_object(rclsid, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (FAILED(found))
        return found;
    HRESULT made = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    return made;
}

// Only registered servers hand out class objects: the built-in classes are made directly.
HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID *ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!win32::com::thread_is_initialized())
        return CO_E_NOTINITIALIZED;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    return win32::com::registered_class_object(rclsid, riid, ppv);
}
