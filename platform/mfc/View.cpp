// A view: a child of its frame that draws its document. Views live on the heap and delete
// themselves when their window goes, leaving their document.
#include <afxwin.h>

#include "FrameHelpers.h"

// Ties a child window to a document and a frame. Creation adds the view to the document named in
// the create context, and painting prepares the device context before OnDraw uses it. Leaving
// takes two steps: OnDestroy clears the frame's active view while the window still exists, and
// PostNcDestroy leaves the document and frees the object after the last message.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

BOOL CView::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = mfc::frame_or_view_class(0);
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // This is the lpParam given to Create, so it must be a CCreateContext or null; with null the
    // view joins no document here.
    auto *context = static_cast<CCreateContext *>(lpCreateStruct->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd *frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    delete this;
}

CFrameWnd *CView::GetParentFrame() const
{
    // The climb passes over windows without a permanent object and those whose object is no frame.
    for (HWND at = ::GetParent(m_hWnd); at; at = ::GetParent(at))
        if (auto *frame = dynamic_cast<CFrameWnd *>(CWnd::FromHandlePermanent(at)))
            return frame;
    return nullptr;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC *) {}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView *, LPARAM, CObject *)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView *pActivateView, CView *)
{
    if (bActivate && pActivateView == this && m_hWnd)
        SetFocus();
}

// A view's commands, then its document's.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
