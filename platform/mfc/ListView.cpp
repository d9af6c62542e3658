// CListView: a view whose window is a list control, drawn by the control; its list control
// object borrows the view's handle for as long as the window lives.
#include <afxlistview.h>

#include <utility>

IMPLEMENT_DYNCREATE(CListView, CView)

BEGIN_MESSAGE_MAP(CListView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CListView::PreCreateWindow(CREATESTRUCT &cs)
{
    cs.lpszClass = WC_LISTVIEWA;
    m_pCreating = static_cast<CCreateContext *>(cs.lpCreateParams);
    return CView::PreCreateWindow(cs);
}

void CListView::PreSubclassWindow()
{
    m_listCtrl.m_hWnd = m_hWnd;
    CCreateContext *context = std::exchange(m_pCreating, nullptr);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    CView::PreSubclassWindow();
}

void CListView::OnPaint()
{
    Default();
}

void CListView::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message != WM_DRAWITEM)
        return CView::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *pResult = TRUE;
    return TRUE;
}

void CListView::PostNcDestroy()
{
    m_listCtrl.m_hWnd = nullptr;
    CView::PostNcDestroy();
}
