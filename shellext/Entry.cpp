// Lumivex.dll's exports: the entry points the loader, COM and regsvr32 call.
#include "DeleteExtApp.h"
#include "Registration.h"

extern "C" {

__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        theApp.AttachModule(module);
    return TRUE;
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
