/*
 * Gives MFC the library's own instance, so LoadString finds its texts.
 */
#include "DeleteExtApp.h"

CDeleteExtApp theApp;

void CDeleteExtApp::AttachModule(HINSTANCE module)
{
    m_hInstance = module;
    AfxSetResourceHandle(module);
}
