// Object creation by class: the in-process classes the layer builds in.
#include "win32/ole32/Apartment.h"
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
    // Built-in classes are in-process servers only.
    Factory create = (dwClsContext & CLSCTX_INPROC_SERVER) ? factory_of(rclsid) : nullptr;
    if (create == nullptr)
        return REGDB_E_CLASSNOTREG;
    return create(riid, ppv);
}
