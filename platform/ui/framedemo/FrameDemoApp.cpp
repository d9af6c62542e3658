// The frame demonstration's start: its settings live in the profile under the platform's key.
#include "FrameDemoApp.h"

#include "FrameDemoIds.h"

namespace framedemo {

BOOL CFrameDemoApp::InitInstance()
{
    SetRegistryKey("Korvana Platform");
    auto *frame = new CDemoFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
        return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    if (m_onReady)
        m_onReady(*frame);
    return TRUE;
}

} // namespace framedemo
