// A frame's layout: bars that keep their own alignment take the outer strips in the order they
// were made (a status bar along the bottom), then the docked bars by side, top and bottom across
// the whole width before left and right between them, each side in the order its bars were
// docked. The view has what is left.
#include <afxwin.h>
#include <afxext.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<DWORD, 4> side_order{CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

DWORD side_of_dock_bar(UINT nDockBarID)
{
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    default:
        return 0;
    }
}

// Takes the bar's strip off one side of the area.
CRect take_strip(CRect &area, DWORD side, CSize wanted)
{
    CRect strip = area;
    switch (side) {
    case CBRS_ALIGN_TOP:
        strip.bottom = area.top = std::min(area.bottom, area.top + wanted.cy);
        break;
    case CBRS_ALIGN_BOTTOM:
        strip.top = area.bottom = std::max(area.top, area.bottom - wanted.cy);
        break;
    case CBRS_ALIGN_LEFT:
        strip.right = area.left = std::min(area.right, area.left + wanted.cx);
        break;
    default:
        strip.left = area.right = std::max(area.left, area.right - wanted.cx);
        break;
    }
    return strip;
}

void place(CControlBar &bar, CRect &area)
{
    DWORD side = bar.GetBarStyle() & CBRS_ALIGN_ANY;
    if (!(bar.GetStyle() & WS_VISIBLE) || side == 0)
        return;
    bool horizontal = side & CBRS_ORIENT_HORZ;
    CSize wanted = bar.CalcFixedLayout(TRUE, horizontal);
    bar.MoveWindow(take_strip(area, side, wanted));
}

} // namespace

void CFrameWnd::AddControlBar(CControlBar *pBar)
{
    m_bars.push_back({pBar, 0});
}

void CFrameWnd::RemoveControlBar(CControlBar *pBar)
{
    std::erase_if(m_bars, [&](const DockedBar &docked) { return docked.bar == pBar; });
}

CControlBar *CFrameWnd::GetControlBar(UINT nID)
{
    for (const DockedBar &docked : m_bars)
        if (static_cast<UINT>(docked.bar->GetDlgCtrlID()) == nID)
            return docked.bar;
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

// A bar goes to the side asked for when both it and the frame allow it; without a side, to the
// first both allow. A side neither allows leaves the bar as it was.
void CFrameWnd::DockControlBar(CControlBar *pBar, UINT nDockBarID, LPCRECT)
{
    DWORD allowed = pBar->GetDockStyle() & m_dwDockStyle;
    DWORD side = side_of_dock_bar(nDockBarID);
    if (side == 0)
        for (DWORD candidate : side_order)
            if (allowed & candidate) {
                side = candidate;
                break;
            }
    if (side == 0 || !(allowed & side))
        return;
    RemoveControlBar(pBar);
    m_bars.push_back({pBar, side});
    pBar->SetBarStyle((pBar->GetBarStyle() & ~CBRS_ALIGN_ANY) | side);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar *pBar, BOOL bShow, BOOL)
{
    pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

CRect CFrameWnd::PlaceBars(CRect area)
{
    std::vector<DockedBar> bars(m_bars);
    for (const DockedBar &docked : bars)
        if (docked.side == 0)
            place(*docked.bar, area);
    for (DWORD side : side_order)
        for (const DockedBar &docked : bars)
            if (docked.side == side)
                place(*docked.bar, area);
    return area;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(client);
    CRect rest = PlaceBars(client);
    if (CWnd *view = GetDlgItem(AFX_IDW_PANE_FIRST))
        view->MoveWindow(rest);
}
