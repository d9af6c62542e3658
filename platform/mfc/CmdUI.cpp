// CCmdUI: what an update handler says of an item, applied to a menu's item or to a control.
// The item that opens a popup is asked too, but the route never changes it: a popup is there
// to open whatever its commands say.
#include <afxwin.h>

namespace {

// The item's type and state bits as the menu keeps them.
MENUITEMINFOA item_info(const CMenu &menu, UINT position)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    ::GetMenuItemInfoA(menu.m_hMenu, position, TRUE, &info);
    return info;
}

// A plain check or a radio dot beside the item, or neither.
void set_check_mark(const CMenu &menu, UINT position, bool checked, bool radio)
{
    MENUITEMINFOA info = item_info(menu, position);
    info.fType = radio ? info.fType | MFT_RADIOCHECK : info.fType & ~static_cast<UINT>(MFT_RADIOCHECK);
    info.fState = checked ? info.fState | MFS_CHECKED : info.fState & ~static_cast<UINT>(MFS_CHECKED);
    ::SetMenuItemInfoA(menu.m_hMenu, position, TRUE, &info);
}

} // namespace

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    } else if (m_pOther) {
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            set_check_mark(*m_pMenu, m_nIndex, nCheck != 0, false);
    } else if (m_pOther) {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            set_check_mark(*m_pMenu, m_nIndex, bOn != FALSE, true);
    } else {
        SetCheck(bOn ? 1 : 0);
    }
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<LPSTR>(lpszText);
        ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    } else if (m_pOther) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget *pTarget, BOOL bDisableIfNoHndler)
{
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // Without an update handler a command is there to choose exactly when something handles it.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        int probe = 0;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &probe));
    }
    return handled && !m_bContinueRouting;
}
