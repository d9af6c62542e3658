// The main window's calls into the two panes and the window-less unmount of the Unmount Volume
// dialog, in one place.
#pragma once

#include <afxstr.h>

// The right pane re-reads the mount list and redraws.
void RefreshPanes();
// The drive list selected in the tree and the right pane's overview shown.
void ShowDriveOverview();
// The right pane back at its overview, refreshed.
void ShowOverviewView();
// One drive unmounted the way the Unmount command does it; FALSE when it stayed mounted.
BOOL UnmountDriveRoot(LPCSTR driveRoot);
