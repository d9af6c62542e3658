// What a frame shows in its message bar: the idle message, a menu item's prompt while the item
// is hot, a button's prompt as the mouse passes over it; and the tips of its bars' buttons.
#include <afxwin.h>
#include <afxext.h>

#include "FrameHelpers.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_MENUSELECT()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
AFX_ENTRY(WM_NOTIFY, TTN_NEEDTEXTA, 0, 0xFFFF, nullptr,
          return self->OnToolTipText(call.nID, reinterpret_cast<NMHDR *>(call.lParam), &call.lResult))
END_MESSAGE_MAP()

namespace {

// WM_MENUSELECT's flags when the menu closes.
constexpr UINT menu_closed = 0xFFFF;

CString loaded(UINT nID)
{
    CString text;
    text.LoadString(nID);
    return text;
}

} // namespace

void CFrameWnd::GetMessageString(UINT nID, CString &rMessage) const
{
    AfxExtractSubString(rMessage, loaded(nID), 0);
}

CWnd *CFrameWnd::GetMessageBar()
{
    return GetDlgItem(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, nID);
}

// The text in lParam, else the prompt of the command in wParam.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CWnd *bar = GetMessageBar();
    if (!bar)
        return 0;
    CString prompt;
    if (lParam)
        prompt = reinterpret_cast<LPCTSTR>(lParam);
    else if (wParam)
        GetMessageString(static_cast<UINT>(wParam), prompt);
    bar->SetWindowText(prompt);
    return 0;
}

// While a menu is open the status bar shows one prompt across its width, and its panes again
// once the menu closes.
void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    if (nFlags == menu_closed && hSysMenu == nullptr) {
        EndMenuPrompt();
        return;
    }
    ShowMenuPrompt((nFlags & (MF_POPUP | MF_SEPARATOR)) ? 0 : nItemID);
}

void CFrameWnd::ShowMenuPrompt(UINT nID)
{
    CWnd *bar = GetMessageBar();
    if (!bar)
        return;
    CString prompt;
    if (nID)
        GetMessageString(nID, prompt);
    bar->SendMessage(SB_SIMPLE, TRUE);
    bar->SendMessage(SB_SETTEXT, SB_SIMPLEID | SBT_NOBORDERS, reinterpret_cast<LPARAM>(prompt.GetString()));
}

void CFrameWnd::EndMenuPrompt()
{
    if (CWnd *bar = GetMessageBar())
        bar->SendMessage(SB_SIMPLE, FALSE);
    SetMessageText(AFX_IDS_IDLEMESSAGE);
}

// The tip is the part of the command's string after its prompt.
BOOL CFrameWnd::OnToolTipText(UINT, NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *tip = reinterpret_cast<TOOLTIPTEXTA *>(pNMHDR);
    UINT_PTR id = pNMHDR->idFrom;
    if (tip->uFlags & TTF_IDISHWND)
        id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    if (id == 0)
        return FALSE;
    CString text;
    AfxExtractSubString(text, loaded(static_cast<UINT>(id)), 1);
    std::strncpy(tip->szText, text, sizeof tip->szText - 1);
    tip->szText[sizeof tip->szText - 1] = '\0';
    tip->lpszText = tip->szText;
    *pResult = 0;
    return TRUE;
}

// The bars ask the route, when the program is idle, which of their commands are enabled.
LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    for (const DockedBar &docked : std::vector<DockedBar>(m_bars))
        if (docked.bar->GetStyle() & WS_VISIBLE)
            docked.bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI *pCmdUI)
{
    int key = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
    pCmdUI->Enable(::GetKeyState(key) & 1);
}
