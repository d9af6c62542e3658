// What every control bar does: join the frame that lays it out, keep its borders and docking
// sides, and show its commands' prompts as the mouse passes.
#include <afxwin.h>
#include <afxext.h>

#include <climits>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_DESTROY()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    LeaveFrame();
}

void CControlBar::JoinFrame(CWnd *pParentWnd)
{
    m_pDockSite = dynamic_cast<CFrameWnd *>(pParentWnd);
    if (m_pDockSite)
        m_pDockSite->AddControlBar(this);
}

void CControlBar::LeaveFrame()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
}

void CControlBar::OnDestroy()
{
    LeaveFrame();
    CWnd::OnDestroy();
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size(m_cxLeftBorder + m_cxRightBorder, m_cyTopBorder + m_cyBottomBorder);
    CRect now;
    GetWindowRect(now);
    if (bHorz)
        size.cy += now.Height();
    else
        size.cx += now.Width();
    if (bStretch)
        (bHorz ? size.cx : size.cy) = SHRT_MAX;
    return size;
}

// A bar outside a frame updates itself when its parent asks.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (auto *target = dynamic_cast<CFrameWnd *>(GetParent()))
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

void CControlBar::ShowFlyByPrompt(UINT nID)
{
    if (!(m_dwStyle & CBRS_FLYBY) || nID == m_nFlyByID || !m_pDockSite)
        return;
    m_nFlyByID = nID;
    m_pDockSite->SetMessageText(nID ? nID : static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
}
