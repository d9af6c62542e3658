// A view that is a list control: the frame's pane is a SysListView32, and the view's list
// control object speaks to that same window.
#pragma once

#include "afxcmn.h"
#include "afxdocview.h"

class CListView : public CView {
    DECLARE_DYNCREATE(CListView)
public:
    // The view's own window as a list control.
    CListCtrl &GetListCtrl() const { return m_listCtrl; }

    // The control paints itself.
    void OnDraw(CDC *) override {}
    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    // The rows of an owner-drawn view (LVS_OWNERDRAWFIXED), as its frame is asked to draw them.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    void PostNcDestroy() override;

protected:
    // The control's window is made by its own class and taken over once it exists, after its
    // WM_CREATE: the view joins its document here instead.
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Not the window's permanent object (the view is): it only carries the handle.
    mutable CListCtrl m_listCtrl;
    // The frame's creation context while the window is being made.
    CCreateContext *m_pCreating = nullptr;
};
