/*
 * Signs the window up for drive notifications when the view starts and passes each one to the
 * application object.
 */
#include "app/VelmorerView.h"

#include "app/PaneCalls.h"
#include "app/Velmorer.h"

IMPLEMENT_DYNCREATE(CVelmorerView, CView)

CVelmorerView::CVelmorerView() {}

CVelmorerView::~CVelmorerView() {}

void CVelmorerView::OnDraw(CDC *) {}

void CVelmorerView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // The window handle exists by now; in the constructor it is still NULL.
    GetVelmorerApp()->RegisterMediaNotify(m_hWnd);
    ShowOverviewView();
}

LRESULT CVelmorerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP_MEDIANOTIFY)
        return GetVelmorerApp()->OnShellMediaEvent(message, wParam, lParam);
    return CView::WindowProc(message, wParam, lParam);
}
