// What the mount, unmount and rename dialogs ask of the main window after they changed the
// drives: the panes' refresh, the overview, the status line. The application object answers
// them for its frame and panes; a dialog given none asks nothing.
#pragma once

#include <windef.h>

class CVolumeViewCalls {
public:
    virtual ~CVolumeViewCalls() = default;
    // The right pane's RefreshView.
    virtual void RefreshView() = 0;
    // The tree's "Drive List" item and the right pane's overview (view 0).
    virtual void ShowDriveListOverview() = 0;
    // The main window's status line.
    virtual void SetStatusText(LPCSTR text) = 0;
};
