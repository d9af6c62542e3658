// The main window's toolbar: true-colour button images in normal, hot and disabled image lists,
// and a pressed look by swapping the hot list while the left button is down.
#pragma once

#include <afxext.h>

class CTrueColorToolBar : public CToolBar {
public:
    CTrueColorToolBar();
    ~CTrueColorToolBar() override;

    // Hot and disabled ids may be 0 (none). FALSE when a list could not be made or set.
    BOOL LoadTrueColorImages(int buttonWidth, UINT normalBitmap, UINT hotBitmap, UINT disabledBitmap);

    // The hot list shown while the left button is held down.
    void SetPressedImages(UINT pressedBitmap);

protected:
    BOOL SetImageListFromBitmap(UINT toolbarMessage, UINT bitmapId, int buttonWidth);
    static HIMAGELIST MakeImageList(UINT bitmapId, int buttonWidth);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_ButtonWidth;
    // Built once: the press and the release only choose between them.
    HIMAGELIST m_HotImages;
    HIMAGELIST m_PressedImages;
};
