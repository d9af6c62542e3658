// Lumivex.dll's exports: the entry points the loader, COM and regsvr32 call.
#include "DeleteExtApp.h"
#include "DeleteMenuExt.h"
#include "DeleteMenuFactory.h"
#include "LiveObjects.h"
#include "Registration.h"

extern "C" {

// Thread notifications match neither branch and simply return TRUE; the menu bitmap is freed only
// when the library leaves the process.
__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        theApp.AttachModule(module);
    else if (reason == DLL_PROCESS_DETACH)
        FreeMenuItemBitmap();
    // The loader looks at this result for a process attach, where FALSE would make the load fail.
    return TRUE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv)
{
    return GetDeleteMenuClassObject(rclsid, riid, ppv);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // COM may unload the library after S_OK, so code still in use by an object, window or worker
    // has to hold this answer at S_FALSE.
    return CanUnloadModule();
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterDeleteMenu(theApp.m_hInstance);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterDeleteMenu();
}

} // extern "C"
