// A popup about to open asks the command route of its window how each item should look.
#include <afxwin.h>

#include <algorithm>

namespace {

// Commands from the system menu's range are the window manager's, never the route's to disable.
constexpr UINT first_system_command = 0xF000;
constexpr UINT separator_id = 0;
constexpr UINT popup_id = static_cast<UINT>(-1);

} // namespace

void CWnd::OnInitMenuPopup(CMenu *pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == separator_id)
            continue;
        if (state.m_nID == popup_id) {
            // A popup's item speaks for the first command inside it and is never disabled.
            state.m_pSubMenu = pPopupMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            state.m_nID = state.m_pSubMenu ? state.m_pSubMenu->GetMenuItemID(0) : separator_id;
            if (state.m_nID != separator_id && state.m_nID != popup_id)
                state.DoUpdate(this, FALSE);
            state.m_pSubMenu = nullptr;
        } else {
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < first_system_command);
        }
        // A handler may have taken items out of the menu: the walk goes on after the item it
        // was at, wherever that now is.
        auto count = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= std::min(state.m_nIndex, state.m_nIndexMax - count);
            while (state.m_nIndex < count &&
                   pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}
