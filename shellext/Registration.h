// What DllRegisterServer and DllUnregisterServer write and remove.
#pragma once

#include <windows.h>

// The handler's class, its server, and its place in the menus of files and folders; on the NT
// family also its approval. SELFREG_E_CLASS as soon as a key cannot be created.
HRESULT RegisterDeleteMenu(HINSTANCE module);

// The four keys under HKEY_CLASSES_ROOT; SELFREG_E_CLASS at the first that cannot be deleted.
HRESULT UnregisterDeleteMenu();
