// A dialog whose background is a bitmap tiled from the top-left corner; static texts and buttons
// lie on it without a background of their own, edit fields and lists keep theirs.
#pragma once

#include <afxwin.h>

class CCustomDialog : public CDialog {
public:
    CCustomDialog(UINT bitmapId, UINT templateId, CWnd *pParent = NULL);
    ~CCustomDialog() override;

    CSize GetBitmapSize() const { return m_BitmapSize; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    UINT m_BitmapId;
    CBitmap m_Bitmap;
    CSize m_BitmapSize;
    CBrush m_HollowBrush;
};
