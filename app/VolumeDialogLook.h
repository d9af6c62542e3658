// The look the Mount and Unmount Volume dialogs share: the bold Tahoma title, blue buttons and
// list over a transparent background, and the background picture in the top left corner.
#pragma once

#include <afxwin.h>

#include <initializer_list>

class CVolumeDialogLook {
public:
    // Loads the background picture and gives the title static its font; from OnInitDialog.
    void Apply(CDialog &dialog);
    // OnCtlColor's answer: `blueIds` in blue, the title, `blackIds` and the statics without an id
    // in black, all over a hollow brush; any other control keeps `defaultBrush`.
    HBRUSH ControlColor(CDC *pDC, CWnd *pWnd, HBRUSH defaultBrush, std::initializer_list<int> blueIds,
                        std::initializer_list<int> blackIds) const;
    // The button face under the picture; TRUE, the background is painted.
    BOOL EraseBackground(CWnd &dialog, CDC *pDC);

private:
    CBitmap m_Background;
    CFont m_TitleFont;
};
