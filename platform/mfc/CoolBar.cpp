/*
 * Docks a child dialog in a frame as a resizable bar with a painted caption and a draggable edge.
 * The bar remembers one extent for standing upright and one for lying flat; CalcFixedLayout
 * reports the one asked for to the layout, and the WM_SIZE that follows a resize refits the
 * dialog. A press on the edge starts a modal drag, which feeds new extents through SetExtent and
 * so back into the frame's layout. Create must come before SetChildDialog, because the bar's
 * window becomes the dialog's parent.
 */
#include <afxwin.h>
#include <afxcoolbar.h>

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CCoolBar, CControlBar)

BEGIN_MESSAGE_MAP(CCoolBar, CControlBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int caption_height = 18;
constexpr int edge_width = 5;
constexpr int gripper_gap = 4;
// The least a bar keeps, and the least it leaves its frame's view.
constexpr int smallest_extent = caption_height + 2 * edge_width;

POINT screen_point(HWND window, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::MapWindowPoints(window, nullptr, &point, 1);
    return point;
}

} // namespace

BOOL CCoolBar::Create(LPCTSTR lpszTitle, CWnd *pParentWnd, CSize sizeDefault, UINT nID, DWORD dwStyle)
{
    DWORD side = dwStyle & CBRS_ALIGN_ANY;
    if (side != CBRS_ALIGN_LEFT && side != CBRS_ALIGN_TOP)
        return FALSE;
    m_strTitle = lpszTitle ? lpszTitle : "";
    m_sizeDefault = sizeDefault;
    m_cxVert = sizeDefault.cx;
    m_cyHorz = sizeDefault.cy;
    m_dwStyle = dwStyle & CBRS_ALL;
    if (!CWnd::CreateEx(0, nullptr, m_strTitle, (dwStyle & ~CBRS_ALL) | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd,
                        nID))
        return FALSE;
    JoinFrame(pParentWnd);
    return TRUE;
}

BOOL CCoolBar::SetChildDialog(CDialog *pDialog, UINT nIDTemplate)
{
    if (!pDialog || !pDialog->Create(nIDTemplate, this))
        return FALSE;
    // A template without WS_CHILD makes a top-level window, which cannot sit inside the bar, so it
    // is destroyed and m_pDialog stays as it was.
    if (!(pDialog->GetStyle() & WS_CHILD)) {
        pDialog->DestroyWindow();
        return FALSE;
    }
    m_pDialog = pDialog;
    PlaceChild();
    m_pDialog->ShowWindow(SW_SHOW);
    return TRUE;
}

int CCoolBar::GetExtent() const
{
    return IsVertical() ? m_cxVert : m_cyHorz;
}

void CCoolBar::SetExtent(int nExtent)
{
    (IsVertical() ? m_cxVert : m_cyHorz) = std::max(nExtent, smallest_extent);
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

CSize CCoolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The extent across the bar is the one the user can drag; the length along it is either
    // SHRT_MAX, to fill the side, or the default.
    if (bHorz)
        return CSize(bStretch ? SHRT_MAX : m_sizeDefault.cx, m_cyHorz);
    return CSize(m_cxVert, bStretch ? SHRT_MAX : m_sizeDefault.cy);
}

void CCoolBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL)
{
    if (!m_pDialog)
        return;
    CCmdUI state;
    for (HWND control = ::GetWindow(m_pDialog->m_hWnd, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(control));
        state.m_pOther = CWnd::FromHandle(control);
        // Ids 0 and -1 mark controls, such as plain labels, that stand for no command. FALSE
        // leaves a control as it is when no handler exists for it.
        if (state.m_nID != 0 && state.m_nID != static_cast<UINT>(-1))
            state.DoUpdate(pTarget, FALSE);
    }
}

CRect CCoolBar::GetEdgeRect() const
{
    CRect client;
    ::GetClientRect(m_hWnd, client);
    // The max keeps the strip inside a client area narrower than itself: a width of 200 gives 195
    // to 200, a width of 3 gives 0 to 3.
    if (IsVertical())
        client.left = std::max(client.left, client.right - edge_width);
    else
        client.top = std::max(client.top, client.bottom - edge_width);
    return client;
}

CRect CCoolBar::GetCaptionRect() const
{
    CRect client;
    ::GetClientRect(m_hWnd, client);
    if (IsVertical())
        client.right = std::max(client.left, client.right - edge_width);
    client.bottom = std::min(client.bottom, client.top + caption_height);
    return client;
}

void CCoolBar::PlaceChild()
{
    if (!m_pDialog || !m_pDialog->m_hWnd)
        return;
    CRect client;
    GetClientRect(client);
    CRect edge = GetEdgeRect();
    CRect rest(client.left, client.top + caption_height, IsVertical() ? edge.left : client.right,
               IsVertical() ? client.bottom : edge.top);
    rest.bottom = std::max(rest.top, rest.bottom);
    rest.right = std::max(rest.left, rest.right);
    m_pDialog->MoveWindow(rest);
}

void CCoolBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    PlaceChild();
}

BOOL CCoolBar::OnEraseBkgnd(CDC *pDC)
{
    CRect client;
    GetClientRect(client);
    ::FillRect(pDC->m_hDC, client, ::GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

// The title at the caption's left, the gripper's two raised lines after it, the edge raised.
void CCoolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect caption = GetCaptionRect();
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    HGDIOBJ before = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    CRect text(caption.left + gripper_gap, caption.top, caption.right, caption.bottom);
    ::DrawTextA(dc.m_hDC, m_strTitle, m_strTitle.GetLength(), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
    // The measuring call shrinks the rectangle to the text, so the caption's height is restored
    // for DT_VCENTER to centre on.
    text.bottom = caption.bottom;
    text.top = caption.top;
    ::DrawTextA(dc.m_hDC, m_strTitle, m_strTitle.GetLength(), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc.m_hDC, before);
    int middle = (caption.top + caption.bottom) / 2;
    // For a caption from 0 to 18 the middle is 9 and the lines start at 7 and 10. A title that
    // leaves no room for the gripper drops it.
    for (int line : {middle - 2, middle + 1}) {
        CRect grip(text.right + gripper_gap, line, caption.right - gripper_gap, line + 3);
        if (grip.right > grip.left)
            ::DrawEdge(dc.m_hDC, grip, BDR_RAISEDINNER, BF_RECT);
    }
    CRect edge = GetEdgeRect();
    ::DrawEdge(dc.m_hDC, edge, EDGE_RAISED, IsVertical() ? (BF_LEFT | BF_RIGHT) : (BF_TOP | BF_BOTTOM));
}

void CCoolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (GetEdgeRect().PtInRect(point))
        TrackEdge(point);
    else
        CControlBar::OnLButtonDown(nFlags, point);
}

// The drag runs its own loop until the button comes up, reading the mouse over whichever window
// of the thread it crosses; Escape or a cancel puts the old size back.
void CCoolBar::TrackEdge(CPoint start)
{
    int before = GetExtent();
    POINT origin = start;
    ::MapWindowPoints(m_hWnd, nullptr, &origin, 1);
    CRect frame_client;
    if (m_pDockSite)
        m_pDockSite->GetClientRect(frame_client);
    // A client height of 400 gives 400 - 28 = 372. With no frame, or one too small, the result is
    // not above smallest_extent and the drag has no upper limit.
    int largest = (IsVertical() ? frame_client.Width() : frame_client.Height()) - smallest_extent;
    MSG msg;
    // WM_QUIT ends this loop and is posted again below, so the program's own loop sees it too.
    while (::GetMessageA(&msg, nullptr, 0, 0)) {
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // Mouse positions are relative to the window that got the message, so they are
            // compared in screen coordinates.
            POINT at = screen_point(msg.hwnd, msg.lParam);
            int moved = IsVertical() ? at.x - origin.x : at.y - origin.y;
            // The move is measured from the press, not from the last step, so clamped steps do not
            // add up: 100 at the press and 40 further on gives 140.
            SetExtent(largest > smallest_extent ? std::min(before + moved, largest) : before + moved);
            if (msg.message == WM_LBUTTONUP)
                return;
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                SetExtent(before);
                return;
            }
            break;
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            SetExtent(before);
            return;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    ::PostQuitMessage(static_cast<int>(msg.wParam));
}
