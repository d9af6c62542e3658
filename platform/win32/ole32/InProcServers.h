// The in-process servers of a process: libraries named by HKCR\CLSID\{...}\InProcServer32,
// loaded on the first request for one of their classes and kept until CoFreeUnusedLibraries
// finds that they can go.
#pragma once

#include <objbase.h>

namespace win32::com {

// The class object of a registered class, from its server's DllGetClassObject:
// REGDB_E_CLASSNOTREG for a class with no server, CO_E_DLLNOTFOUND for a server that does not
// load, CO_E_ERRORINDLL for one without the entry point.
HRESULT registered_class_object(REFCLSID clsid, REFIID riid, void **object);

} // namespace win32::com
