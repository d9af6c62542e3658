// CToolBar: a control bar over ToolbarWindow32, its buttons from a TOOLBAR resource and the
// bitmap of the same id, enabled and checked as the frame's route says when the program is idle.
#include <afxwin.h>
#include <afxext.h>

#include <climits>
#include <cstddef>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The TOOLBAR resource as korv-rc writes it: a header, then one command per button.
#pragma pack(push, 1)
struct ToolbarResource {
    WORD wVersion;
    WORD wWidth;
    WORD wHeight;
    WORD wItemCount;
};
#pragma pack(pop)
static_assert(sizeof(ToolbarResource) == 8 && offsetof(ToolbarResource, wItemCount) == 6);

constexpr WORD toolbar_resource_version = 1;
// A button is this much larger than its picture, for its edges and the pressed shift.
constexpr int button_padding = 7;
constexpr int row_margin = 2;

// What the update route sets on one button.
class CToolCmdUI final : public CCmdUI {
public:
    CToolBarCtrl *m_pCtrl = nullptr;

    void Enable(BOOL bOn) override
    {
        m_pCtrl->EnableButton(static_cast<int>(m_nID), bOn);
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override
    {
        m_pCtrl->CheckButton(static_cast<int>(m_nID), nCheck == 1);
        m_pCtrl->Indeterminate(static_cast<int>(m_nID), nCheck == 2);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR) override {}
};

} // namespace

CToolBar::~CToolBar()
{
    m_ctrl.m_hWnd = nullptr;
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

// The frame places the bar: the control neither sizes nor moves itself.
BOOL CToolBar::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    SetBorders(rcBorders);
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD window = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (m_dwStyle & CBRS_TOOLTIPS)
        window |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, window, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    m_ctrl.m_hWnd = m_hWnd;
    m_ctrl.SetButtonStructSize(sizeof(TBBUTTON));
    JoinFrame(pParentWnd);
    return TRUE;
}

void CToolBar::OnDestroy()
{
    CControlBar::OnDestroy();
    m_ctrl.m_hWnd = nullptr;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    return LoadToolBar(MAKEINTRESOURCEA(nIDResource));
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, lpszResourceName, RT_TOOLBAR);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto *header = static_cast<const ToolbarResource *>(loaded ? ::LockResource(loaded) : nullptr);
    DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (!header || size < sizeof *header || header->wVersion != toolbar_resource_version ||
        size < sizeof *header + header->wItemCount * sizeof(WORD))
        return FALSE;
    const auto *items = reinterpret_cast<const BYTE *>(header + 1);
    std::vector<UINT> ids(header->wItemCount);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<UINT>(items[2 * i] | (items[2 * i + 1] << 8));
    SetSizes(CSize(header->wWidth + button_padding, header->wHeight + button_padding),
             CSize(header->wWidth, header->wHeight));
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    HBITMAP bitmap = ::LoadBitmapA(module, lpszResourceName);
    return bitmap && SetBitmap(bitmap);
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    return bitmap && SetBitmap(bitmap);
}

// The bar owns the bitmap from now on; its pictures are its width over the picture width. A
// bar takes one bitmap: a second is refused.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    if (m_hbmImageWell) {
        ::DeleteObject(hbmImageWell);
        return FALSE;
    }
    BITMAP info{};
    ::GetObjectA(hbmImageWell, sizeof info, &info);
    int image_width = LOWORD(SendMessage(TB_GETBUTTONSIZE)) - button_padding;
    int count = image_width > 0 ? info.bmWidth / image_width : 0;
    m_hbmImageWell = hbmImageWell;
    return m_ctrl.AddBitmap(count, hbmImageWell) >= 0;
}

BOOL CToolBar::SetButtons(const UINT *lpIDArray, int nIDCount)
{
    while (m_ctrl.GetButtonCount() > 0)
        m_ctrl.DeleteButton(0);
    std::vector<TBBUTTON> buttons(static_cast<std::size_t>(nIDCount));
    int image = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        TBBUTTON &button = buttons[i];
        UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        button.idCommand = static_cast<int>(id);
        button.fsState = TBSTATE_ENABLED;
        if (id == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.fsStyle = TBSTYLE_BUTTON;
            button.iBitmap = image++;
        }
    }
    return buttons.empty() || m_ctrl.AddButtons(nIDCount, buttons.data());
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_ctrl.SetBitmapSize(sizeImage);
    m_ctrl.SetButtonSize(sizeButton);
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    return static_cast<int>(m_ctrl.CommandToIndex(nIDFind));
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button{};
    return m_ctrl.GetButton(nIndex, &button) ? static_cast<UINT>(button.idCommand) : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!m_ctrl.GetItemRect(nIndex, lpRect))
        *lpRect = RECT{};
}

// The button's style in the low word, its state in the high word with TBBS_DISABLED set for a
// disabled button.
UINT CToolBar::GetButtonStyle(int nIndex) const
{
    UINT id = 0, style = 0;
    int image = 0;
    GetButtonInfo(nIndex, id, style, image);
    return style;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    UINT id = 0, style = 0;
    int image = 0;
    GetButtonInfo(nIndex, id, style, image);
    SetButtonInfo(nIndex, id, nStyle, image);
}

void CToolBar::GetButtonInfo(int nIndex, UINT &nID, UINT &nStyle, int &iImage) const
{
    TBBUTTON button{};
    if (!m_ctrl.GetButton(nIndex, &button))
        return;
    nID = static_cast<UINT>(button.idCommand);
    nStyle = MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
    iImage = button.iBitmap;
}

// The control changes a button only as a whole: the old one goes and the new takes its place.
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTON button{};
    if (!m_ctrl.GetButton(nIndex, &button))
        return;
    button.idCommand = static_cast<int>(nID);
    button.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    button.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    button.iBitmap = iImage;
    m_ctrl.DeleteButton(nIndex);
    m_ctrl.InsertButton(nIndex, &button);
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

// One row: as wide as its buttons, as high as a button and the row's margins, plus the borders.
CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    int right = 0;
    for (int i = 0; i < m_ctrl.GetButtonCount(); ++i) {
        RECT rect{};
        if (m_ctrl.GetItemRect(i, &rect))
            right = rect.right;
    }
    int button_height = HIWORD(SendMessage(TB_GETBUTTONSIZE));
    CSize size(right + m_cxLeftBorder + m_cxRightBorder, button_height + 2 * row_margin + m_cyTopBorder + m_cyBottomBorder);
    if (bStretch)
        (bHorz ? size.cx : size.cy) = SHRT_MAX;
    return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pCtrl = &m_ctrl;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_ctrl.GetButtonCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON button{};
        m_ctrl.GetButton(static_cast<int>(state.m_nIndex), &button);
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nID = static_cast<UINT>(button.idCommand);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::OnMouseMove(UINT, CPoint point)
{
    Default();
    POINT at = point;
    int hit = m_ctrl.HitTest(&at);
    ShowFlyByPrompt(hit >= 0 ? GetItemID(hit) : 0);
}
