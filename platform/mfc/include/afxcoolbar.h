// The docking-bar kit: a control bar with a title and a gripper that hosts one child dialog,
// docked to the left or the top of its frame. A person resizes it by dragging its inner edge;
// it keeps the size it was given as the frame around it changes.
#pragma once

#include "afxext.h"

class CCoolBar : public CControlBar {
    DECLARE_DYNAMIC(CCoolBar)
public:
    // sizeDefault.cx is the width docked left, sizeDefault.cy the height docked top. The style's
    // alignment is CBRS_ALIGN_LEFT or CBRS_ALIGN_TOP; any other is refused.
    BOOL Create(LPCTSTR lpszTitle, CWnd *pParentWnd, CSize sizeDefault, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_LEFT);
    // The dialog of a child template (WS_CHILD) fills the bar below its title.
    BOOL SetChildDialog(CDialog *pDialog, UINT nIDTemplate);
    CDialog *GetChildDialog() const { return m_pDialog; }
    const CString &GetTitle() const { return m_strTitle; }
    // The bar's extent across its side: its width docked left, its height docked top.
    int GetExtent() const;
    void SetExtent(int nExtent);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // The child dialog's controls are enabled as their commands' handlers say.
    void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler) override;

    // The strip along the inner edge that resizes the bar, and the title's strip, in client
    // coordinates.
    CRect GetEdgeRect() const;
    CRect GetCaptionRect() const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool IsVertical() const { return (m_dwStyle & CBRS_ALIGN_LEFT) != 0; }
    void TrackEdge(CPoint start);
    void PlaceChild();

    CString m_strTitle;
    CSize m_sizeDefault;
    int m_cxVert = 0; // width docked left
    int m_cyHorz = 0; // height docked top
    CDialog *m_pDialog = nullptr;
};
