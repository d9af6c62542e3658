// The base handlers: a derived class's handler that calls them gives the message to the
// window's original procedure, as if it had not been in the map.
#include <afxwin.h>

// Answers messages by calling Default, which hands on the message kept in the thread's state
// rather than the handler's arguments. A derived handler that passes changed arguments to its base
// therefore changes nothing, and a call outside message handling has no message of its own to pass
// on. The handlers for control colours, owner drawing and measuring differ: they offer the message
// to the control through ReflectToChild and use Default when it declines.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}

void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC *) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
// A parent's handler that calls the base offers the control its own answer first.
HBRUSH CWnd::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    LRESULT brush = 0;
    // The handle test keeps a window from reflecting to itself. nCtlColor counts from
    // WM_CTLCOLORMSGBOX, so the sum restores the message: WM_CTLCOLORSTATIC lies 6 above it,
    // arrives as 6 and goes out as itself.
    if (pWnd && pWnd->m_hWnd != m_hWnd &&
        ReflectToChild(pWnd->m_hWnd, WM_CTLCOLORMSGBOX + nCtlColor, reinterpret_cast<WPARAM>(pDC ? pDC->m_hDC : nullptr),
                       reinterpret_cast<LPARAM>(pWnd->m_hWnd), &brush))
        return reinterpret_cast<HBRUSH>(brush);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    LRESULT answer = 0;
    if (lpDrawItemStruct->hwndItem != m_hWnd &&
        ReflectToChild(lpDrawItemStruct->hwndItem, WM_DRAWITEM, static_cast<WPARAM>(nIDCtl),
                       reinterpret_cast<LPARAM>(lpDrawItemStruct), &answer))
        return;
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    LRESULT answer = 0;
    // The structure carries no window handle, so the control is looked up by id. A menu's request
    // belongs to no control, and a lookup could hit an unrelated child, so it goes to Default.
    HWND control = lpMeasureItemStruct->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(m_hWnd, nIDCtl);
    if (control && ReflectToChild(control, WM_MEASUREITEM, static_cast<WPARAM>(nIDCtl),
                                  reinterpret_cast<LPARAM>(lpMeasureItemStruct), &answer))
        return;
    Default();
}
void CWnd::OnContextMenu(CWnd *, CPoint) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnSetFocus(CWnd *) { Default(); }
void CWnd::OnKillFocus(CWnd *) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnActivate(UINT, CWnd *, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO *) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnSetCursor(CWnd *, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar *) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar *) { Default(); }
