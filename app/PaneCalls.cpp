/*
 * Reaches both panes through the application object, so callers need no pane pointers of their
 * own.
 */
#include "app/PaneCalls.h"

#include "app/DlgLeft.h"
#include "app/DlgRight.h"
#include "app/DlgUnmountVol.h"
#include "app/Velmorer.h"

// Before the main window exists ("/winstart" scans drives first) there is no pane to redraw.
void RefreshPanes()
{
    CDlgRight *right = GetVelmorerApp()->m_pDlgRight;
    if (right != NULL && ::IsWindow(right->m_hWnd))
        right->RefreshView();
}

void ShowDriveOverview()
{
    // The tree is optional here: without its window the right pane is still switched to the
    // overview.
    CVelmorerApp *app = GetVelmorerApp();
    if (app->m_pDlgLeft != NULL && ::IsWindow(app->m_pDlgLeft->m_hWnd))
        app->m_pDlgLeft->SelectDriveList();
    ShowOverviewView();
}

void ShowOverviewView()
{
    CDlgRight *right = GetVelmorerApp()->m_pDlgRight;
    if (right == NULL)
        return;
    // The view has to be set before the refresh, which would otherwise redraw the previous one.
    right->RightPaneView = VIEW_OVERVIEW;
    RefreshPanes();
}

BOOL UnmountDriveRoot(LPCSTR driveRoot)
{
    CDlgUnmountVol unmounter(GetVelmorerApp()->GetDriverClient());
    return unmounter.UnmountEntry(-1, driveRoot);
}
