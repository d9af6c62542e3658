// Before a popup of the frame's menu opens, each of its commands asks the route whether it is
// enabled or checked; with m_bAutoMenuEnable, one nobody handles is greyed.
#include <afxwin.h>

namespace {

class CMenuItemUI final : public CCmdUI {
public:
    HMENU m_hMenu = nullptr;

    void Enable(BOOL bOn) override
    {
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override
    {
        ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override
    {
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STRING;
        item.dwTypeData = const_cast<LPSTR>(lpszText);
        ::SetMenuItemInfoA(m_hMenu, m_nIndex, TRUE, &item);
    }
};

} // namespace

void CFrameWnd::OnInitMenuPopup(CMenu *pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu)
        return;
    CMenuItemUI state;
    state.m_hMenu = pPopupMenu->m_hMenu;
    state.m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(state.m_hMenu));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = ::GetMenuItemID(state.m_hMenu, static_cast<int>(state.m_nIndex));
        // Separators (0) and popups (-1) carry no command.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;
        state.DoUpdate(this, m_bAutoMenuEnable);
    }
}
