// Lumivex's application object: it keeps the module's instance handle, through which the
// registration finds the library's path and the code finds its resources.
#pragma once

#include <afxwin.h>

class CDeleteExtApp : public CWinApp {
public:
    // Called as the library loads; its resources become the ones MFC loads from.
    void AttachModule(HINSTANCE module);
};

extern CDeleteExtApp theApp;
