// CStatusBar: a control bar over msctls_statusbar32 with one pane per indicator. The message
// pane (ID_SEPARATOR) stretches; an indicator's pane is as wide as its string and shows it
// while its command is enabled.
#include <afxwin.h>
#include <afxext.h>

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Room beside a pane's text for its edges.
constexpr int pane_padding = 8;
constexpr UINT style_bits_of_control = SBPS_NOBORDERS | SBPS_POPOUT | SBPS_OWNERDRAW;

class CStatusCmdUI final : public CCmdUI {
public:
    CStatusBar *m_pBar = nullptr;

    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override { m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};

} // namespace

CStatusBar::~CStatusBar()
{
    m_ctrl.m_hWnd = nullptr;
}

BOOL CStatusBar::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

// The control keeps its own height and the parent's width; the frame moves it into place. A
// frame a person can resize gets a size grip in the bar's corner.
BOOL CStatusBar::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD window = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER;
    if (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME))
        window |= SBARS_SIZEGRIP;
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, window, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    m_ctrl.m_hWnd = m_hWnd;
    JoinFrame(pParentWnd);
    return TRUE;
}

void CStatusBar::OnDestroy()
{
    CControlBar::OnDestroy();
    m_ctrl.m_hWnd = nullptr;
}

int CStatusBar::TextWidth(const CString &text) const
{
    HDC measuring = ::CreateCompatibleDC(nullptr);
    HFONT font = m_ctrl.GetFont();
    HGDIOBJ before = ::SelectObject(measuring, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32A(measuring, text, text.GetLength(), &size);
    ::SelectObject(measuring, before);
    ::DeleteDC(measuring);
    return size.cx;
}

BOOL CStatusBar::SetIndicators(const UINT *lpIDArray, int nIDCount)
{
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        Pane pane{id, SBPS_NORMAL, 0, CString()};
        if (id == ID_SEPARATOR) {
            // The first gap is the message pane, which takes what the others leave.
            pane.nStyle = i == 0 ? (SBPS_NOBORDERS | SBPS_STRETCH) : SBPS_NORMAL;
        } else if (!pane.strText.LoadString(id)) {
            return FALSE;
        }
        pane.cxText = TextWidth(pane.strText);
        m_panes.push_back(pane);
    }
    UpdateAllPanes();
    for (int i = 0; i < static_cast<int>(m_panes.size()); ++i)
        ShowPane(i);
    return TRUE;
}

// The stretching pane (the first if none stretches) takes the room the fixed ones leave.
void CStatusBar::UpdateAllPanes()
{
    if (m_panes.empty() || !m_hWnd)
        return;
    CRect client;
    GetClientRect(client);
    int fixed = 0;
    for (const Pane &pane : m_panes)
        if (!(pane.nStyle & SBPS_STRETCH))
            fixed += pane.cxText + pane_padding;
    // The control keeps a scroll bar's width for its size grip.
    int grip = (GetStyle() & SBARS_SIZEGRIP) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    int stretch = std::max(0, client.Width() - fixed - grip);
    std::vector<int> rights;
    int right = 0;
    for (const Pane &pane : m_panes) {
        right += (pane.nStyle & SBPS_STRETCH) ? stretch : pane.cxText + pane_padding;
        rights.push_back(right);
    }
    rights.back() = -1;
    m_ctrl.SetParts(static_cast<int>(rights.size()), rights.data());
}

// A disabled pane shows nothing, as an indicator whose key is off.
void CStatusBar::ShowPane(int nIndex)
{
    const Pane &pane = m_panes[static_cast<std::size_t>(nIndex)];
    CString shown = (pane.nStyle & SBPS_DISABLED) ? CString() : pane.strText;
    m_ctrl.SetText(shown, nIndex, static_cast<int>(pane.nStyle & style_bits_of_control));
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size()) ? m_panes[static_cast<std::size_t>(nIndex)].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!m_ctrl.GetRect(nIndex, lpRect))
        *lpRect = RECT{};
}

// The message pane's text is the window's, which the frame sets for its prompts.
CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return CString();
    if (m_panes[static_cast<std::size_t>(nIndex)].nStyle & SBPS_DISABLED)
        return m_panes[static_cast<std::size_t>(nIndex)].strText;
    return m_ctrl.GetText(nIndex);
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return FALSE;
    m_panes[static_cast<std::size_t>(nIndex)].strText = lpszNewText ? lpszNewText : "";
    ShowPane(nIndex);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT &nID, UINT &nStyle, int &cxWidth) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return;
    const Pane &pane = m_panes[static_cast<std::size_t>(nIndex)];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return;
    Pane &pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    UpdateAllPanes();
    ShowPane(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size()) ? m_panes[static_cast<std::size_t>(nIndex)].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()) || m_panes[static_cast<std::size_t>(nIndex)].nStyle == nStyle)
        return;
    m_panes[static_cast<std::size_t>(nIndex)].nStyle = nStyle;
    UpdateAllPanes();
    ShowPane(nIndex);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CRect now;
    GetWindowRect(now);
    CSize size(now.Width(), now.Height() + m_cyTopBorder + m_cyBottomBorder);
    if (bStretch)
        (bHorz ? size.cx : size.cy) = SHRT_MAX;
    return size;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    UpdateAllPanes();
}

// Indicator panes follow their commands; the message pane has none.
void CStatusBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler)
{
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
