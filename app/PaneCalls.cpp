#include "app/PaneCalls.h"

#include "app/Velmorer.h"

// Until the panes and the Unmount Volume dialog join the program, the pane calls have nothing to
// redraw and an unmount goes to the driver client directly.
void RefreshPanes() {}

void ShowDriveOverview() {}

void ShowOverviewView() {}

BOOL UnmountDriveRoot(LPCSTR driveRoot)
{
    return GetVelmorerApp()->GetDriverClient().Unmount(driveRoot, FALSE, NULL);
}
